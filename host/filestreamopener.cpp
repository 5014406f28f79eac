// Binary file streams for the sandbox, with their debug lines.
#include "host/filestreamopener.h"

#include "base/debuglog.h"
#include "platform/linuxfilestreams.h"

// The path arrives already resolved by the caller. A null stream is passed back after a log line,
// so the caller chooses the error to report.
std::unique_ptr<std::istream> FileStreamOpener::GetInputStream(std::string path) {
    debugOutput("FileStreamOpener::GetInputStream, path: " + path);
    std::unique_ptr<std::istream> stream = platform::openRegularFileForInput(path);
    if (!stream) debugOutput("File not found: " + path);
    return stream;
}

std::unique_ptr<std::ostream> FileStreamOpener::GetOutputStream(std::string path) {
    debugOutput("FileStreamOpener::GetOutputStream, path: " + path);
    // The same "File not found" line is logged for any null result here.
    std::unique_ptr<std::ostream> stream = platform::openRegularFileForOutput(path);
    if (!stream) debugOutput("File not found: " + path);
    return stream;
}

// The tool search over the environment and the file system.
#include "appbuild/toolsearch.h"

#include <QFileInfo>

#include "appbuild/ilogger.h"
#include "base/pathhelpers.h"
#include "base/qt/qtstrings.h"
#include "platform/linuxfiles.h"

namespace {

constexpr char pathListSeparator = ':';

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

std::string checkFileExists(const std::string& folder, const std::string& file, ILogger& logger,
                            bool verbose) {
    std::string path = withTrailingBackslash(folder) + file;
    // Paths are the file system's bytes; the log's lines are Latin-1 text.
    if (verbose) logger.info("Checking for: " + platform::fromOsName(path));
    // A match without the execute bit would only fail later, when the build runs it. The kind
    // comes from the file system, not from opening it: a FIFO would hold the dialog.
    if (platform::isRegularFile(path) && QFileInfo(fromStdStringPath(path)).isExecutable()) {
        logger.info("Found at: " + platform::fromOsName(path));
        return path;
    }
    if (verbose) logger.info("Not found");
    return std::string();
}

std::string findInPath(const std::string& file, ILogger& logger) {
    logger.info("Searching PATH environment variable for: " + file);
    const std::string path = environmentVariable("PATH");
    size_t start = 0;
    while (!path.empty() && start <= path.size()) {
        size_t end = path.find(pathListSeparator, start);
        if (end == std::string::npos) end = path.size();
        std::string folder = trimmed(path.substr(start, end - start));
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        std::string found = checkFileExists(folder, file, logger, false);
        if (!found.empty()) return found;
    }
    logger.info("File " + file + " not found in path");
    return std::string();
}

std::string findTool(const std::string& file, const std::string& variable,
                     const std::string& subFolder, ILogger& logger) {
    logger.info("Looking for: " + file);
    const std::string value = environmentVariable(variable);
    if (!value.empty()) {
        logger.info("Found " + variable + " environment variable, value: " + platform::fromOsName(value));
        std::string found = checkFileExists(withTrailingBackslash(value) + subFolder, file, logger, true);
        if (!found.empty()) return found;
    }
    std::string found = findInPath(file, logger);
    if (!found.empty()) return found;
    logger.error("Could not find: " + file);
    return std::string();
}

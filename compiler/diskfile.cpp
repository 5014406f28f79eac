// Reading a source file from disk.
#include "compiler/diskfile.h"

#include "compiler/sourcetext.h"

// An empty path gives nullptr without reading. Any status but Read also gives nullptr, so the file
// is decoded to Latin-1 and split only once it is read.
DiskFile* DiskFile::open(const std::string& name, const std::string& path) {
    if (path.empty()) return nullptr;
    SourceFileRead read = readSourceFile(path);
    if (read.status != SourceFileRead::Read) return nullptr;
    return new DiskFile(name, splitSourceLines(decodeSourceText(read.bytes)));
}

// Past the last line, it returns an empty string and leaves number unchanged.
std::string DiskFile::getNextLine() {
    if (eof()) return std::string();
    return lines[size_t(number++)];
}

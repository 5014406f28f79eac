// Reading a source file from disk.
#include "compiler/diskfile.h"

#include <cstdio>

#include "compiler/sourcetext.h"
#include "platform/linuxfiles.h"

DiskFile* DiskFile::open(const std::string& name, const std::string& path) {
    if (path.empty() || !platform::isRegularFile(path)) return nullptr;
    FILE* f = std::fopen(platform::osName(path).c_str(), "rb");
    if (!f) return nullptr;
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return nullptr;
    return new DiskFile(name, splitSourceLines(decodeSourceText(bytes)));
}

std::string DiskFile::getNextLine() {
    if (eof()) return std::string();
    return lines[size_t(number++)];
}

// A source file read from disk: decoded and split into lines when it is opened.
#pragma once

#include <string>
#include <vector>

#include "compiler/isourcefile.h"

class DiskFile final : public ISourceFile {
public:
    // The file at path (relative paths against the current folder), named by name; nullptr
    // when it is not a source file that can be read (see readSourceFile).
    static DiskFile* open(const std::string& name, const std::string& path);

    std::string getNextLine() override;
    std::string filename() const override { return name; }
    int32_t lineNumber() const override { return number; }
    bool eof() const override { return size_t(number) >= lines.size(); }
    void release() override { delete this; }

private:
    DiskFile(std::string name, std::vector<std::string> lines)
        : name(std::move(name)), lines(std::move(lines)) {}
    ~DiskFile() = default;

    std::string name;
    std::vector<std::string> lines;
    int32_t number = 0;
};

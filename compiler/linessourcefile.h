// A source file whose lines are already in memory: a program handed over as text. Reading
// starts at line first, and line numbers stay those of the whole text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/isourcefile.h"

class LinesSourceFile final : public ISourceFile {
public:
    LinesSourceFile(std::string name, std::vector<std::string> lines, int32_t first = 0)
        : name(std::move(name)), lines(std::move(lines)), number(first) {}
    // Each line is read once: it is handed over, not copied.
    std::string getNextLine() override { return eof() ? std::string() : std::move(lines[size_t(number++)]); }
    std::string filename() const override { return name; }
    int32_t lineNumber() const override { return number; }
    bool eof() const override { return size_t(number) >= lines.size(); }
    void release() override { delete this; }

private:
    ~LinesSourceFile() = default;
    std::string name;
    std::vector<std::string> lines;
    int32_t number;
};

// Conversion between lines of the merged program and (file, line) pairs; the compiler's
// preprocessor fills it, the breakpoint list and the IDE ask it. Lines are 0-based.
#pragma once

#include <cstdint>
#include <string>

class ILineNumberMapping {
public:
    // The source line that merged line mainLine came from when it came from filename, else -1
    // (also -1 outside the merged program).
    virtual int32_t sourceLineInFile(const std::string& filename, int32_t mainLine) const = 0;
    // The file and source line of a merged line; mainLine equal to the line count is taken as
    // the last line; outside the program the file is "?" and the line -1.
    virtual void sourceFromMain(std::string& filename, int32_t& line, int32_t mainLine) const = 0;
    // The merged line of a source line, -1 when that line produced none.
    virtual int32_t mainFromSource(const std::string& filename, int32_t sourceLine) const = 0;

protected:
    ~ILineNumberMapping() = default;  // never deleted through the interface
};

// The breakpoint list: (file key, line) pairs in the order they were set, which the machine
// reads through IVMDebugger and patches into the code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/ilinenumbermapping.h"
#include "vm/ivmdebugger.h"

struct Breakpoint {
    std::string file;  // file key (relativeToCurrentDirectory), compared byte for byte
    int32_t line;      // 0-based line in that file
};

class Debugger : public IVMDebugger {
public:
    // The mapping (the preprocessor's) outlives the list.
    explicit Debugger(const ILineNumberMapping& mapping) : mapping(mapping) {}

    // Keys are taken as given: callers make them with relativeToCurrentDirectory.
    void addBreakpoint(const std::string& file, int32_t line);
    void removeBreakpoint(const std::string& file, int32_t line);
    void toggleBreakpoint(const std::string& file, int32_t line);
    bool isBreakpoint(const std::string& file, int32_t line) const;
    // The pair's position in the list, or breakpoints().end().
    std::vector<Breakpoint>::const_iterator findBreakpoint(const std::string& file, int32_t line) const;
    void clearBreakpoints() { list.clear(); }
    const std::vector<Breakpoint>& breakpoints() const { return list; }

    int32_t breakpointCount() const override { return int32_t(list.size()); }
    int32_t breakpointLine(int32_t index) const override;

private:
    const ILineNumberMapping& mapping;
    std::vector<Breakpoint> list;
};

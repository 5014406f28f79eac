// What the machine asks of the breakpoint list: how many breakpoints there are, and the
// line of the merged program each one stands on.
#pragma once

#include <cstdint>

class IVMDebugger {
public:
    virtual int32_t breakpointCount() const = 0;
    // The merged-program line of breakpoint index, -1 when its file and line are not part of
    // the compiled program.
    virtual int32_t breakpointLine(int32_t index) const = 0;

protected:
    ~IVMDebugger() = default;  // never deleted through the interface
};

// The compiler's table of standard (built-in) functions, as the "program.vm" writer reads it:
// names to indexes and the specifications by index. Empty in this system.
#pragma once

#include "vm/compfuncspec.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IStandardFunctionTable {
public:
    virtual const std::multimap<std::string, int32_t>& standardFunctionIndex() const = 0;
    virtual const std::vector<compFuncSpec>& standardFunctionSpecs() const = 0;

protected:
    ~IStandardFunctionTable() = default;
};

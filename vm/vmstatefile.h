// "program.vm": the program stream followed by the names and signatures of every standard
// and library function the code calls, so that a player can link the calls again.
#pragma once

#include "vm/compfuncspec.h"
#include "vm/istandardfunctiontable.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

class VelVM;

struct compNamedFuncSpec {
    int32_t index = 0;
    std::string name;
    std::vector<vmValType> params;
    bool hasReturnValue = false;
    vmValType returnType;
    bool used = false;
};

// Indexed by function index; entries no name refers to stay blank and unused.
std::vector<compNamedFuncSpec> buildNamedFuncSpecTable(const std::multimap<std::string, int32_t>& names,
                                                       const std::vector<compFuncSpec>& specs);

// The body of "program.vm".
void writeVMState(std::ostream& out, const VelVM& machine, const IStandardFunctionTable& standard);

// Throws std::runtime_error "Error creating VM state file." or "Error writing VM state file.";
// a partly written file is left in place. The path is in the file system's encoding.
void writeVMStateFile(const std::string& path, const VelVM& machine, const IStandardFunctionTable& standard);

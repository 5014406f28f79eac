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

// Writes the file over as platform/linuxfilewrite.h does: a failure leaves the old file as it
// was and throws std::runtime_error "Error creating VM state file." (refused, or the new file
// could not be made) or "Error writing VM state file.", each followed by " ", the path, ": "
// and the reason ("Not a regular file", "No space left on device"). The path is in the file
// system's encoding; the text is Latin-1.
void writeVMStateFile(const std::string& path, const VelVM& machine, const IStandardFunctionTable& standard);

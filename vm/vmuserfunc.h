// User functions, their prototypes, call frames and code blocks: the records the compiler
// creates and the call opcodes use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vm/vmvaltype.h"

// The signature and locals of a function or sub; the parameters are the first locals.
struct vmUserFuncPrototype {
    std::vector<vmValType> localTypes;
    std::map<std::string, int32_t> localNames;  // lower-cased name -> local index
    int32_t paramCount = 0;
    bool hasReturnValue = false;
    vmValType returnType;  // UNDEFINED until set
};

struct vmUserFunc {
    int32_t prototypeIndex = -1;
    bool implemented = false;
    int32_t programOffset = -1;  // first instruction; -1 while not implemented
};

// At most this many frames exist: deeper calls fail with "Stack overflow".
constexpr int32_t VM_MAX_FRAMES = 10000;

struct vmUserFuncStackFrame {
    int32_t userFuncIndex = -1;  // -1 for gosub and code-block frames
    int32_t returnAddress = -1;
    int32_t prevStackTop = 0;
    int32_t prevTempBase = 0;
    int32_t prevCurrentFrame = -1;
    std::vector<int32_t> localVarAddresses;  // 0 = not allocated yet
};

struct vmCodeBlock {
    std::string name;            // normalised; empty for a block without a name
    int32_t programOffset = -1;  // first instruction of its main code, -1 when none
    std::vector<int32_t> runtimeFunctions;          // runtime function -> user function, -1 = none
    std::map<std::string, int32_t> functionNames;   // lower-cased name -> user function
};

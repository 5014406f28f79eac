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

    // Appends a local and maps its name to the new index.
    int32_t newLocalVar(const std::string& name, const vmValType& type);
    // A local that is also the next parameter.
    int32_t newParameter(const std::string& name, const vmValType& type);
    int32_t getLocalVar(const std::string& name) const;  // -1 when none
    std::string localName(int32_t index) const;          // "???" when none
    // Same result and parameter types (by reference too); names are not compared. A function
    // pointer of one prototype may hold a function of the other.
    bool matches(const vmUserFuncPrototype& other) const;
    // As matches, and each parameter has the same name at the same index: a definition
    // agrees with its earlier declaration.
    bool matchesWithNames(const vmUserFuncPrototype& other) const;
    void clear();  // back to a new prototype
};

struct vmUserFunc {
    int32_t prototypeIndex = -1;
    bool implemented = false;
    int32_t programOffset = -1;  // first instruction; -1 while not implemented
};

// At most this many frames exist: deeper calls fail with "Stack overflow". The machine never
// recurses in C++ per call, so the bound is about BASIC programs running away, not the host.
constexpr int32_t VM_MAX_FRAMES = 10000;

struct vmUserFuncStackFrame {
    int32_t userFuncIndex = -1;  // -1 for gosub and code-block frames
    int32_t returnAddress = -1;
    // The caller's stackTop. A gosub frame copies the enclosing function's, so that the
    // function's locals stay in scope for the pointer check inside the gosub.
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

    // Block names are file paths: lower-cased, with every backslash made a forward slash.
    static std::string normalisedName(const std::string& text);
    void setName(const std::string& text) { name = normalisedName(text); }
    bool hasName(const std::string& text) const { return name == normalisedName(text); }
    // Entry i of runtimeFunctions, the table grown with -1 entries to hold it first.
    int32_t& functionIndexSlot(int32_t i) {
        if (runtimeFunctions.size() <= size_t(i)) runtimeFunctions.resize(size_t(i) + 1, -1);
        return runtimeFunctions[size_t(i)];
    }
};

// The names the tokenizer classifies, as the compiler's tables and the function libraries
// know them. Names arrive lower-cased (unless the compiler is case-sensitive).
#pragma once

#include <string>

#include "vm/compconstant.h"

class ITokenVocabulary {
public:
    virtual ~ITokenVocabulary() = default;
    virtual bool isReservedWord(const std::string& name) const = 0;
    virtual bool isStandardFunction(const std::string& name) const = 0;
    virtual bool isLibraryFunction(const std::string& name) const = 0;
    // In the current code block's names or the global ones.
    virtual bool isUserFunction(const std::string& name) const = 0;
    virtual bool isRuntimeFunction(const std::string& name) const = 0;
    virtual bool findLibraryConstant(const std::string& name, compConstant& constant) const = 0;
    virtual bool findProgramConstant(const std::string& name, compConstant& constant) const = 0;
};

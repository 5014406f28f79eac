// The compiler's standard functions as the "program.vm" writer asks for them: the IDE and the
// app builders write a compiled program with the compiler that compiled it.
#pragma once

#include "compiler/velbasiccompiler.h"
#include "vm/istandardfunctiontable.h"

class CompilerStandardFunctions final : public IStandardFunctionTable {
public:
    explicit CompilerStandardFunctions(const VelBasicCompiler& compiler) : compiler(compiler) {}
    const std::multimap<std::string, int32_t>& standardFunctionIndex() const override {
        return compiler.standardFunctionIndex;
    }
    const std::vector<compFuncSpec>& standardFunctionSpecs() const override {
        return compiler.standardFunctionSpecs;
    }

private:
    const VelBasicCompiler& compiler;
};

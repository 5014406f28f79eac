// The machine and compiler of a test program.
#include "tests/appbuild/kit/compiledprogram.h"

#include <gtest/gtest.h>
#include <sstream>

#include "compiler/compilerstandardfunctions.h"
#include "compiler/sourcetext.h"
#include "vm/vmstatefile.h"

namespace {

// The IDE's machine sizes and language mode.
constexpr int32_t dataSize = 100000000, stackSize = 250000;
constexpr int32_t defaultSyntax = 2;

}  // namespace

// The machine comes before the libraries, since the language library reads it; programs are
// only compiled here, so the file and sound libraries need no sandbox.
CompiledProgram::CompiledProgram() : manager(std::make_unique<PluginManager>(false)) {
    vm = std::make_unique<VelVM>(manager.get(), nullptr, dataSize, stackSize);
    libraries = makeRunnerLibraries({*vm, nullptr, nullptr});
    for (auto& library : libraries) EXPECT_TRUE(manager->addLibrary(library.get())) << manager->errorText;
    compiler = std::make_unique<VelBasicCompiler>(*vm, *manager, false);
}

// The compiler and machine go before the manager unloads the libraries, which outlive it.
CompiledProgram::~CompiledProgram() {
    compiler.reset();
    vm.reset();
    manager.reset();
}

bool CompiledProgram::compile(const std::string& source) {
    compiler->parser.lines = splitSourceLines(source);
    compiler->defaultSyntax = defaultSyntax;
    compiler->error = false;
    return compiler->compile();
}

QByteArray CompiledProgram::programVm() const {
    std::ostringstream out;
    writeVMState(out, *vm, CompilerStandardFunctions(*compiler));
    std::string bytes = out.str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

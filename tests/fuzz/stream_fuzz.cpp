// Fuzz target: the program stream ("program.vm") written for whatever one source text
// compiles to.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "compiler/compilerstandardfunctions.h"
#include "tests/fuzz/fuzzhost.h"
#include "vm/vmstatefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzHost host;
    if (host.compile(std::string(reinterpret_cast<const char*>(data), size))) {
        std::ostringstream out;
        writeVMState(out, host.machine(), CompilerStandardFunctions(host.basicCompiler()));
    }
    return 0;
}

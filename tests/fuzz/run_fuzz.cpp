// Fuzz target: one source text compiled and run for a small number of instructions; a
// program that opens "data.bin" reads its own text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzzhost.h"

namespace {
// Enough for loops and recursion to fill memory, few enough for thousands of inputs a second.
constexpr uint64_t STEPS = 20000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzHost host;
    host.files->files["data.bin"] = text;
    if (host.compile(text)) host.run(STEPS);
    return 0;
}

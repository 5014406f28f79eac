// Fuzz target: one source text through the tokenizer, the preprocessor and the compiler.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzzhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzHost host;
    host.compile(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

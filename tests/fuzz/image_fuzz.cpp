// Fuzz targets: one file's bytes through the PNG decoder (FUZZ_PNG) or the JPEG decoder,
// upright or flipped by the length of the input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/imageloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    const bool flip = size % 2 != 0;
#ifdef FUZZ_PNG
    loadPngImage(stream, flip);
#else
    loadJpegImage(stream, flip);
#endif
    return 0;
}

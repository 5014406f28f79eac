// Build tool: writes the built-in character set as "charset.png" (or the path given).
#include <png.h>

#include <cstdio>
#include <vector>

#include "host/charset/charsetglyphs.h"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "charset.png";
    std::vector<unsigned char> pixels = drawCharsetSheet();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = charsetSheetSide;
    image.height = charsetSheetSide;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path, image.message);
        return 1;
    }
    return 0;
}

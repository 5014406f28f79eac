// vornic-fuzz-seeds FOLDER: writes the image decoders' seed files, made by the decoder tests'
// own fixtures, into FOLDER/png and FOLDER/jpeg.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/imagefixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// count samples that step through every byte value.
Bytes ramp(int count) {
    // The byte cast keeps i * 37 modulo 256, and because 37 is odd the first 256 samples are all
    // different; sample 7 is 259, stored as 3.
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(Bytes::value_type(i * 37));
    return out;
}

// Returns false when the file could not be opened or the write failed, since the stream's state
// covers both.
bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count other than one folder exits with 64 before any folder is created.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vornic-fuzz-seeds FOLDER\n");
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "png");
    std::filesystem::create_directories(folder / "jpeg");

    std::vector<std::pair<std::string, PngFixture>> pngs = {
        {"rgb", pngFixture(PNG_COLOR_TYPE_RGB, 8, ramp(3 * 2 * 3))},
        {"rgba", pngFixture(PNG_COLOR_TYPE_RGBA, 8, ramp(3 * 2 * 4))},
        {"grey", pngFixture(PNG_COLOR_TYPE_GRAY, 8, ramp(3 * 2 * 1))},
        {"grey-1-bit", pngFixture(PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x40})},
        {"rgba-16-bit", pngFixture(PNG_COLOR_TYPE_RGBA, 16, ramp(3 * 2 * 8))},
        {"grey-alpha", pngFixture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, ramp(3 * 2 * 2))},
    };
    // Indices 0 to 2 use all three palette entries, while only two alpha values are given.
    PngFixture palette = pngFixture(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 2, 1, 0});
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    palette.paletteAlpha = {255, 128};
    pngs.push_back({"palette-transparency", palette});
    PngFixture keyed = pngFixture(PNG_COLOR_TYPE_GRAY, 8, ramp(3 * 2 * 1));
    keyed.colourTransparency = true;
    // 37 is the ramp's second sample (0, 37, 74, ...), so exactly one of the six grey pixels
    // matches the transparent key.
    keyed.transparentColour.gray = 37;
    pngs.push_back({"grey-transparency", keyed});
    // At 9 by 9, each of the seven Adam7 passes holds pixels.
    PngFixture interlaced = pngFixture(PNG_COLOR_TYPE_RGB, 8, ramp(9 * 9 * 3), 9, 9);
    interlaced.interlaced = true;
    pngs.push_back({"interlaced", interlaced});

    bool ok = true;
    // write is called before the && so every file is still attempted after an earlier one fails,
    // and ok stays false once any write fails.
    for (const auto& [name, fixture] : pngs) ok = write(folder / "png" / (name + ".png"), encodePng(fixture)) && ok;
    // 17 by 9 is not a whole number of 8 by 8 blocks in either direction, so each seed ends in
    // partial blocks.
    for (int components : {1, 3, 4})
        ok = write(folder / "jpeg" / ("components-" + std::to_string(components) + ".jpg"),
                   encodeJpeg(17, 9, components, ramp(17 * 9 * components))) &&
             ok;
    return ok ? 0 : 1;
}

// Tiny PNG and JPEG files made in memory for the decoder tests.
#pragma once

#include <png.h>

#include <string>
#include <vector>

struct PngFixture {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<unsigned char> rows;          // packed rows as the file stores them
    std::vector<png_color> palette;           // palette images
    std::vector<unsigned char> paletteAlpha;  // a transparency chunk for a palette
    bool colourTransparency = false;          // a transparency chunk naming transparentColour
    png_color_16 transparentColour{};
    bool interlaced = false;
};

// A PNG of one kind holding rows, 3 by 2 pixels unless told otherwise.
PngFixture pngFixture(int colourType, int bitDepth, std::vector<unsigned char> rows, int width = 3, int height = 2);

std::string encodePng(const PngFixture& fixture);

// Grey, RGB or CMYK by the component count; quality 100 and no chroma subsampling, so flat
// areas decode close to their colour.
std::string encodeJpeg(int width, int height, int components, const std::vector<unsigned char>& pixels);

// Offset of the first two-byte marker 0xFF code at or after from, or npos.
size_t findJpegMarker(const std::string& file, unsigned char code, size_t from = 0);

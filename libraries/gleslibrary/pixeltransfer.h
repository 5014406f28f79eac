// How many bytes GL reads or writes for a rectangle of pixels in client memory, from the
// format, the type and the pack or unpack state; no GL call is made here.
#pragma once

#include <cstdint>

// GL's pixel storage for one direction (GL_PACK_* or GL_UNPACK_*).
struct PixelStorage {
    int alignment = 4;
    int rowLength = 0;   // 0: rows are as long as the rectangle is wide
    int skipPixels = 0;
    int skipRows = 0;
};

// Components per pixel as GL counts them for a format: 1 for alpha, luminance, red, depth and
// stencil, 2 for luminance-alpha and red-green, 3 for RGB, 4 for RGBA and any other format.
int pixelComponents(int format);

// The bytes from the start of the client buffer to the end of the last row, every row padded
// to the alignment, for width x height pixels of GL_UNSIGNED_BYTE components or of one of the
// packed 16-bit types (one element a pixel). width and height are at least 1.
int64_t pixelTransferBytes(int format, int type, int width, int height, const PixelStorage& storage);

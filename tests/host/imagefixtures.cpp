// Tiny PNG and JPEG files made in memory for the decoder tests.
#include "imagefixtures.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    // png_get_io_ptr returns the std::string registered by png_set_write_fn, so each block of
    // encoded bytes is appended to it.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Output goes to memory, so there is nothing to flush, but libpng is given a flush callback
// anyway.
void flushNothing(png_structp) {}

}  // namespace

// Palette, transparency and interlacing keep their defaults; callers set them on the result.
PngFixture pngFixture(int colourType, int bitDepth, std::vector<unsigned char> rows, int width, int height) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colourType = colourType;
    f.bitDepth = bitDepth;
    f.rows = std::move(rows);
    return f;
}

std::string encodePng(const PngFixture& f) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports write errors by longjmp back to this point. Both structs are then freed and
    // the failure is thrown instead of returning a partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG fixture could not be written");
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.bitDepth, f.colourType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // These chunks must be set on info before png_write_info writes the header.
    if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), int(f.paletteAlpha.size()), nullptr);
    // For grey and RGB images: a transparency chunk with no alpha array, naming a single key
    // colour.
    if (f.colourTransparency) png_set_tRNS(png, info, nullptr, 0, &f.transparentColour);
    png_write_info(png, info);
    // The row length is derived from the buffer, so rows must hold height rows of equal size. For
    // example, 3 by 2 RGB at 8 bits gives 18 bytes, 9 per row. A 3-wide 2-bit palette image gives
    // 2 bytes, 1 per row.
    size_t rowBytes = f.rows.size() / size_t(f.height);
    std::vector<png_bytep> rowPointers;
    for (int r = 0; r < f.height; ++r)
        rowPointers.push_back(const_cast<png_bytep>(f.rows.data() + size_t(r) * rowBytes));
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string encodeJpeg(int width, int height, int components, const std::vector<unsigned char>& pixels) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates buffer and sets size at finish. The bytes are copied into the string
    // below and then freed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    // One component is grey, four is CMYK, and any other count is RGB.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Set after jpeg_set_defaults, which would otherwise overwrite them. 1 by 1 sampling on every
    // component means no chroma subsampling.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // pixels must hold height × width × components bytes in tightly packed rows.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

size_t findJpegMarker(const std::string& file, unsigned char code, size_t from) {
    // Stops one byte before the end so file[i + 1] stays in range; an empty file gives npos.
    // Segment lengths are not parsed, so a matching byte pair inside a payload would also be
    // found.
    for (size_t i = from; i + 1 < file.size(); ++i)
        if (static_cast<unsigned char>(file[i]) == 0xFF && static_cast<unsigned char>(file[i + 1]) == code)
            return i;
    return std::string::npos;
}

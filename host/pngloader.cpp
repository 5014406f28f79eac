// PNG decoding on libpng. Its errors leave through longjmp, so the decoding function holds
// no C++ object with a destructor: everything it makes lives in a plain record.
#include "base/debuglog.h"
#include "base/numbertext.h"
#include "host/image.h"
#include "host/imageloader.h"

#include <png.h>

#include <new>

namespace {

// Everything decodePng allocates is kept here, so loadPngImage can free it even after libpng jumps
// out of decodePng.
struct PngDecoding {
    std::istream* stream = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* pixels = nullptr;  // new[]; handed to the image on success
    png_bytep* rows = nullptr;        // new[]
    int width = 0;
    int height = 0;
    int format = 0;
};

// libpng's errors are not reported; the image is simply null.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are ignored; only errors end decoding.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, png_size_t length) {
    bool complete = false;
    // Exceptions are caught here, and a short read or an exception becomes png_error, which jumps
    // back to decodePng's setjmp.
    try {
        auto* stream = static_cast<std::istream*>(png_get_io_ptr(png));
        stream->read(reinterpret_cast<char*>(data), std::streamsize(length));
        complete = size_t(stream->gcount()) == length;
    } catch (...) {
    }
    if (!complete) png_error(png, "stream ended");
}

void logTooLarge(png_uint_32 width, png_uint_32 height) {
    debugOutput("Image too large to decode: " + intToString(int(width)) + " x " +
                intToString(int(height)));
}

bool decodePng(PngDecoding& d, bool flip) {
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!d.png) return false;
    d.info = png_create_info_struct(d.png);
    if (!d.info) return false;
    // Every later libpng error returns here with false. The pointers already stored in d are freed
    // by loadPngImage.
    if (setjmp(png_jmpbuf(d.png))) return false;

    png_set_read_fn(d.png, d.stream, pngRead);
    // loadPngImage has already read and checked the 8 signature bytes.
    png_set_sig_bytes(d.png, 8);
    png_read_info(d.png, d.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    bool transparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(d.png);
    if (bitDepth < 8) png_set_packing(d.png);
    if (bitDepth == 16) png_set_strip_16(d.png);
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        // Grey depths of 1, 2 or 4 bits are widened to one byte a pixel.
        png_set_expand_gray_1_2_4_to_8(d.png);
        // Grey stays one byte a pixel; grey with transparency becomes RGBA.
        if (transparency) png_set_gray_to_rgb(d.png);
        d.format = transparency ? IMAGE_FORMAT_RGBA : IMAGE_FORMAT_GREY;
        break;
    case PNG_COLOR_TYPE_RGB:
        d.format = transparency ? IMAGE_FORMAT_RGBA : IMAGE_FORMAT_RGB;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(d.png);
        d.format = transparency ? IMAGE_FORMAT_RGBA : IMAGE_FORMAT_RGB;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        d.format = IMAGE_FORMAT_RGBA;
        break;
    // Grey with alpha, the only PNG colour type without a case, gives no image.
    default:
        return false;
    }
    png_set_interlace_handling(d.png);
    // The info is updated so that the row size below reflects the conversions set above.
    png_read_update_info(d.png, d.info);

    size_t rowBytes = png_get_rowbytes(d.png, d.info);
    size_t bytes = imageByteCount(d.format, width, height);
    // imageByteCount returning 0 is taken as an image too large to allocate.
    if (bytes == 0) {
        logTooLarge(width, height);
        return false;
    }
    // The row size must match the chosen format, for example 300 bytes for an RGB image 100 pixels
    // wide. Otherwise the conversions did not give the expected channels.
    if (rowBytes == 0 || rowBytes != size_t(width) * imageBytesPerPixel(d.format)) return false;
    d.pixels = new (std::nothrow) unsigned char[bytes];
    // nothrow new reports a failed allocation as null, so the failure returns false.
    d.rows = new (std::nothrow) png_bytep[height];
    if (!d.pixels || !d.rows) return false;
    for (png_uint_32 r = 0; r < height; ++r)
        d.rows[r] = d.pixels + size_t(flip ? height - 1 - r : r) * rowBytes;
    png_read_image(d.png, d.rows);
    d.width = int(width);
    d.height = int(height);
    return true;
}

}  // namespace

std::unique_ptr<IImage> loadPngImage(std::istream& stream, bool flip) {
    png_byte signature[8];
    // A stream shorter than 8 bytes, or one with a wrong signature, gives a null image.
    if (!stream.read(reinterpret_cast<char*>(signature), 8)) return nullptr;
    if (png_sig_cmp(signature, 0, 8) != 0) return nullptr;

    PngDecoding d;
    d.stream = &stream;
    bool decoded = decodePng(d, flip);
    // Cleanup runs whether decoding finished or jumped out.
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    delete[] d.rows;
    // The pixels go into a unique_ptr, so they are freed on failure and handed to the Image on
    // success.
    std::unique_ptr<unsigned char[]> pixels(d.pixels);
    if (!decoded) return nullptr;
    return std::make_unique<Image>(d.format, d.width, d.height, std::move(pixels));
}

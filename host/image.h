// An image that owns its pixel bytes.
#pragma once

#include "host/iimage.h"

#include <cstddef>
#include <memory>

// Largest image the decoders accept, in pixels: the widest texture GL drivers commonly take,
// squared. Anything bigger is refused before memory is asked for.
constexpr size_t MAX_IMAGE_PIXELS = size_t(16384) * 16384;

class Image final : public IImage {
public:
    // Zero-filled pixels.
    Image(int format, int width, int height);
    // Takes over pixels, which must hold width x height pixels of the format.
    Image(int format, int width, int height, std::unique_ptr<unsigned char[]> pixels);

    const unsigned char* pixels() const override { return pixelBytes.get(); }
    unsigned char* pixels() { return pixelBytes.get(); }
    int width() const override { return imageWidth; }
    int height() const override { return imageHeight; }
    int format() const override { return imageFormat; }

private:
    int imageFormat;
    int imageWidth;
    int imageHeight;
    std::unique_ptr<unsigned char[]> pixelBytes;
};

// Bytes of an image of this size and format; 0 when it is empty, of no known format or
// larger than MAX_IMAGE_PIXELS.
size_t imageByteCount(int format, long long width, long long height);

// An image that owns its pixel bytes.
#include "host/image.h"

// The trailing () sets every byte to zero. The size comes from imageByteCount, so an empty,
// unknown-format or oversized request asks for no bytes.
Image::Image(int format, int width, int height)
    : imageFormat(format), imageWidth(width), imageHeight(height),
      pixelBytes(new unsigned char[imageByteCount(format, width, height)]()) {}

Image::Image(int format, int width, int height, std::unique_ptr<unsigned char[]> pixels)
    : imageFormat(format), imageWidth(width), imageHeight(height), pixelBytes(std::move(pixels)) {}

size_t imageByteCount(int format, long long width, long long height) {
    if (width <= 0 || height <= 0) return 0;
    // Dividing instead of multiplying keeps the test itself from overflowing: 20000 x 20000 fails,
    // since 20000 > 268435456 / 20000 = 13421.
    if (size_t(width) > MAX_IMAGE_PIXELS / size_t(height)) return 0;
    return size_t(width) * size_t(height) * size_t(imageBytesPerPixel(format));
}

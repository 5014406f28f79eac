// Colour keys, blank frames, power-of-two resizing and frame strips.
#include "host/imageoperations.h"

#include "host/image.h"

#include <algorithm>
#include <cstring>

namespace {

// Non-positive sides count as no pixels, so the loops below run zero times instead of wrapping a
// negative product.
size_t pixelCount(const IImage& image) {
    if (image.width() <= 0 || image.height() <= 0) return 0;
    return size_t(image.width()) * size_t(image.height());
}

}  // namespace

std::unique_ptr<IImage> imageApplyColourKey(std::unique_ptr<IImage> image, int keyColour) {
    if (!image) return image;
    int format = image->format();
    if (format != IMAGE_FORMAT_RGB && format != IMAGE_FORMAT_RGBA) return image;
    int bytesPerPixel = imageBytesPerPixel(format);
    auto keyed = std::make_unique<Image>(IMAGE_FORMAT_RGBA, image->width(), image->height());
    const unsigned char* in = image->pixels();
    unsigned char* out = keyed->pixels();
    // Input and output advance in step: the input by 3 or 4 bytes by format, the output always by
    // 4.
    for (size_t i = pixelCount(*image); i > 0; --i, in += bytesPerPixel, out += 4) {
        // Red goes in the low byte: pure red (255, 0, 0) packs to 255, so a key of 255 matches it.
        // Alpha takes no part in the match.
        int colour = in[0] | in[1] << 8 | in[2] << 16;
        if (colour == keyColour) {
            std::memset(out, 0, 4);
        } else {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = format == IMAGE_FORMAT_RGBA ? in[3] : 255;
        }
    }
    return keyed;
}

// Grey and RGB images give false, having no alpha bytes to test.
bool imageAlphaAllZero(const IImage& image) {
    if (image.format() != IMAGE_FORMAT_RGBA) return false;
    const unsigned char* pixel = image.pixels();
    for (size_t i = pixelCount(image); i > 0; --i, pixel += 4)
        if (pixel[3] != 0) return false;
    return true;
}

namespace {

// The smallest power of two not below side: 1 for any side up to 1, 64 for 33 to 64.
long long nextPowerOfTwo(long long side) {
    long long p = 1;
    while (p < side) p <<= 1;
    return p;
}

// The nearer of the powers of two around side; a tie goes to the larger.
long long powerOfTwoSide(long long side) {
    long long p = nextPowerOfTwo(side);
    long long half = p / 2;
    // For side 40: p is 64 and half is 32; 8 < 24, so 32. For side 48 the test 16 < 16 fails and
    // the tie goes to 64.
    return (side - half < p - side) ? half : p;
}

// Source index for each destination index, the ratio summed step by step in single
// precision as the original sampling does; clamped against float drift.
std::vector<int> sampleIndexes(int sourceSide, int newSide) {
    std::vector<int> indexes(static_cast<size_t>(newSide));
    // Shrinking 40 to 32 gives step 1.25, so the indexes run 0, 1, 2, 3, 5 and skip some source
    // lines; growing repeats lines instead.
    float step = float(sourceSide) / float(newSide);
    float sum = 0.0f;
    // The min keeps accumulated float rounding from reaching sourceSide on the last index.
    for (int i = 0; i < newSide; ++i, sum += step) indexes[size_t(i)] = std::min(int(sum), sourceSide - 1);
    return indexes;
}

}  // namespace

std::unique_ptr<IImage> imageResizePowerOfTwo(std::unique_ptr<IImage> image) {
    if (!image || image->width() <= 0 || image->height() <= 0) return image;
    int width = image->width(), height = image->height();
    // Sides that already are powers of two return the same object, untouched.
    if (nextPowerOfTwo(width) == width && nextPowerOfTwo(height) == height) return image;
    long long newWidth = powerOfTwoSide(width), newHeight = powerOfTwoSide(height);
    int bytesPerPixel = imageBytesPerPixel(image->format());
    // An unknown format, or a new size that imageByteCount refuses, hands back the original image
    // instead of failing.
    if (bytesPerPixel == 0 || imageByteCount(image->format(), newWidth, newHeight) == 0) return image;

    auto resized = std::make_unique<Image>(image->format(), int(newWidth), int(newHeight));
    std::vector<int> rows = sampleIndexes(height, int(newHeight));
    std::vector<int> columns = sampleIndexes(width, int(newWidth));
    const unsigned char* in = image->pixels();
    unsigned char* out = resized->pixels();
    // Source rows are packed with no padding, so row r starts at r x width x bytes per pixel.
    size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    for (int row : rows) {
        const unsigned char* sourceRow = in + size_t(row) * rowBytes;
        for (int column : columns) {
            std::memcpy(out, sourceRow + size_t(column) * size_t(bytesPerPixel), size_t(bytesPerPixel));
            out += bytesPerPixel;
        }
    }
    return resized;
}

std::vector<std::unique_ptr<IImage>> imageSplitTiles(const IImage& image, int frameWidth,
                                                     int frameHeight) {
    std::vector<std::unique_ptr<IImage>> frames;
    // Both sides are replaced even if only one was below 1: a 96 x 32 strip with frameWidth 0
    // gives three 32 x 32 frames.
    if (frameWidth < 1 || frameHeight < 1) frameWidth = frameHeight = std::min(image.width(), image.height());
    int bytesPerPixel = imageBytesPerPixel(image.format());
    // A side still below 1 (the image itself has no pixels) or an unknown format gives an empty
    // list.
    if (frameWidth < 1 || bytesPerPixel == 0) return frames;

    size_t sourceRowBytes = size_t(image.width()) * size_t(bytesPerPixel);
    size_t frameRowBytes = size_t(frameWidth) * size_t(bytesPerPixel);
    // The long long sums keep top + frameHeight from overflowing int. A 100-pixel side with
    // 32-pixel frames cuts at 0, 32 and 64 and drops the last 4 pixels.
    for (long long top = 0; top + frameHeight <= image.height(); top += frameHeight) {
        for (long long left = 0; left + frameWidth <= image.width(); left += frameWidth) {
            auto frame = std::make_unique<Image>(image.format(), frameWidth, frameHeight);
            // Rows are copied one at a time, since a frame row is only part of a source row.
            for (int y = 0; y < frameHeight; ++y)
                std::memcpy(frame->pixels() + size_t(y) * frameRowBytes,
                            image.pixels() + size_t(top + y) * sourceRowBytes +
                                size_t(left) * size_t(bytesPerPixel),
                            frameRowBytes);
            frames.push_back(std::move(frame));
        }
    }
    return frames;
}

// Reshaping images for textures: colour keys, blank frames, power-of-two sizes, frame strips.
#include "host/image.h"
#include "host/imageoperations.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds an image of the given format and size and copies the bytes into the start of its buffer.
// It copies nothing when the list is empty, as in the zero-width case below. The list must hold no
// more than width × height × bytes per pixel, because memcpy checks no size.
std::unique_ptr<Image> makeImage(int format, int width, int height, const Bytes& pixels) {
    auto image = std::make_unique<Image>(format, width, height);
    if (!pixels.empty()) std::memcpy(image->pixels(), pixels.data(), pixels.size());
    return image;
}

Bytes pixelsOf(const IImage& image) {
    const unsigned char* p = image.pixels();
    // Copies exactly width × height × bytes per pixel, so comparing the vectors checks the
    // buffer's length as well as its bytes. The size_t cast makes the multiplication happen in
    // size_t rather than int.
    return Bytes(p, p + size_t(image.width()) * image.height() * imageBytesPerPixel(image.format()));
}

// Each pixel says where it came from: red = column, green = row (blue 7, alpha 9 when present).
std::unique_ptr<Image> positionImage(int format, int width, int height) {
    auto image = std::make_unique<Image>(format, width, height);
    // Only the first bytesPerPixel entries of the four channels are copied. A grey pixel therefore
    // holds its column alone, and an RGB pixel holds column, row and 7. Coordinates wrap at 256
    // through the unsigned char cast, so every test image here stays under 256 on each side.
    int bytesPerPixel = imageBytesPerPixel(format);
    unsigned char* p = image->pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += bytesPerPixel) {
            const unsigned char channels[] = {(unsigned char)x, (unsigned char)y, 7, 9};
            std::memcpy(p, channels, size_t(bytesPerPixel));
        }
    return image;
}

const unsigned char* pixelAt(const IImage& image, int x, int y) {
    // Assumes tightly packed rows with no padding. For example, (2, 1) in a 4-wide RGB image lies
    // at (1 × 4 + 2) × 3 = 18.
    return image.pixels() + (size_t(y) * image.width() + x) * imageBytesPerPixel(image.format());
}

// The key packs red into the low byte, green into the next and blue into the third. Here that
// means red 255, green 0 and blue 255.
constexpr int MAGENTA = 255 | 0 << 8 | 255 << 16;

// Each case is one row of three pixels, and the result is always RGBA. A pixel that matches the
// key becomes four zeros. Any other pixel keeps its colour, with alpha 255 if it came from RGB or
// its own alpha if it came from RGBA. The near-magenta case shows that all three channels must
// match exactly. The last case shows the key's low byte is compared with the pixel's first byte:
// {1,2,3} matches and {3,2,1} does not.
TEST(ColourKey, MatchingPixelsTurnTransparentBlackAndTheRestKeepTheirColour) {
    const struct {
        const char* name;
        int format;
        Bytes pixels;  // three pixels
        int key;
        Bytes expected;  // RGBA
    } cases[] = {
        {"RGB, magenta", IMAGE_FORMAT_RGB, {255, 0, 255, 255, 0, 0, 255, 0, 255}, MAGENTA,
         {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0}},
        {"RGB, near magenta is not magenta", IMAGE_FORMAT_RGB, {255, 1, 255, 254, 0, 255, 0, 0, 0}, MAGENTA,
         {255, 1, 255, 255, 254, 0, 255, 255, 0, 0, 0, 255}},
        {"RGB, black key", IMAGE_FORMAT_RGB, {0, 0, 0, 1, 2, 3, 0, 0, 0}, 0,
         {0, 0, 0, 0, 1, 2, 3, 255, 0, 0, 0, 0}},
        {"RGBA keeps its own alpha", IMAGE_FORMAT_RGBA, {255, 0, 255, 200, 10, 20, 30, 40, 50, 60, 70, 0},
         MAGENTA, {0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 0}},
        {"red in the low byte", IMAGE_FORMAT_RGB, {1, 2, 3, 3, 2, 1, 0, 0, 0}, 1 | 2 << 8 | 3 << 16,
         {0, 0, 0, 0, 3, 2, 1, 255, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IImage> keyed = imageApplyColourKey(makeImage(c.format, 3, 1, c.pixels), c.key);
        // ASSERT rather than EXPECT, so a null result ends the case before it is dereferenced.
        ASSERT_NE(keyed, nullptr);
        EXPECT_EQ(keyed->format(), IMAGE_FORMAT_RGBA);
        EXPECT_EQ(keyed->width(), 3);
        EXPECT_EQ(keyed->height(), 1);
        EXPECT_EQ(pixelsOf(*keyed), c.expected);
    }
}

// A grey image comes back as the very same object, neither converted to RGBA nor copied. With key
// 0 its zero pixels would have been keyed, so the unchanged bytes show that none were.
TEST(ColourKey, GreyImagesComeBackUnchanged) {
    std::unique_ptr<IImage> grey = makeImage(IMAGE_FORMAT_GREY, 3, 1, {0, 255, 0});
    const IImage* given = grey.get();
    std::unique_ptr<IImage> keyed = imageApplyColourKey(std::move(grey), 0);
    EXPECT_EQ(keyed.get(), given);
    EXPECT_EQ(pixelsOf(*keyed), (Bytes{0, 255, 0}));
}

// RGB and grey images are never blank, even when every byte is zero. A zero-width RGBA image has
// no alpha that is set, so it counts as blank.
TEST(BlankFrames, OnlyAnRGBAImageWithEveryAlphaZeroIsBlank) {
    const struct {
        const char* name;
        int format, width;
        Bytes pixels;
        bool blank;
    } cases[] = {
        {"all alpha zero", IMAGE_FORMAT_RGBA, 2, {9, 9, 9, 0, 1, 2, 3, 0}, true},
        {"one alpha set", IMAGE_FORMAT_RGBA, 2, {0, 0, 0, 0, 0, 0, 0, 1}, false},
        {"no pixels", IMAGE_FORMAT_RGBA, 0, {}, true},
        {"RGB", IMAGE_FORMAT_RGB, 2, {0, 0, 0, 0, 0, 0}, false},
        {"grey", IMAGE_FORMAT_GREY, 2, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageAlphaAllZero(*makeImage(c.format, c.width, 1, c.pixels)), c.blank);
    }
}

// Distances decide each side. 100 is 36 from 64 and 28 from 128, so it becomes 128. 48 is 16 from
// both 32 and 64, and the tie goes to 64. 3 ties between 2 and 4 and becomes 4. 191 is 63 from 128
// and 65 from 256, so it becomes 128, while 193 becomes 256. A side of 1 stays 1.
TEST(PowerOfTwo, EachSideGoesToTheNearerPowerWithTiesToTheLarger) {
    const struct {
        int width, height, newWidth, newHeight;
    } cases[] = {
        {100, 48, 128, 64},  // 48 lies as near 32 as 64
        {96, 96, 128, 128},  {40, 40, 32, 32}, {3, 1, 4, 1}, {5, 3, 4, 4},
        {1, 200, 1, 256},    {191, 193, 128, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::unique_ptr<IImage> resized = imageResizePowerOfTwo(positionImage(IMAGE_FORMAT_RGBA, c.width, c.height));
        EXPECT_EQ(resized->width(), c.newWidth);
        EXPECT_EQ(resized->height(), c.newHeight);
        EXPECT_EQ(resized->format(), IMAGE_FORMAT_RGBA);
    }
}

// When both sides are already powers of two, the same object is returned and no copy is made,
// including for 1 × 1 and a 256-wide strip.
TEST(PowerOfTwo, PowerOfTwoSidesComeBackAsTheyAre) {
    for (auto [width, height] : {std::pair{64, 32}, {1, 1}, {256, 2}}) {
        std::unique_ptr<IImage> image = positionImage(IMAGE_FORMAT_RGB, width, height);
        const IImage* given = image.get();
        EXPECT_EQ(imageResizePowerOfTwo(std::move(image)).get(), given);
    }
}

// The tables agree with source = floor(new index × old size / new size). For 3 columns becoming 4:
// 0 × 3/4 = 0, 3/4 gives 0, 6/4 gives 1 and 9/4 gives 2. For 12 becoming 16, every fourth new
// column repeats a source column.
TEST(PowerOfTwo, PixelsAreTheNearestNeighboursInTheImagesOwnFormat) {
    const struct {
        int format, width, height;
        std::vector<int> columns, rows;  // source column of each new column, source row of each new row
    } cases[] = {
        {IMAGE_FORMAT_RGB, 3, 6, {0, 0, 1, 2}, {0, 0, 1, 2, 3, 3, 4, 5}},
        {IMAGE_FORMAT_GREY, 5, 3, {0, 1, 2, 3}, {0, 0, 1, 2}},
        {IMAGE_FORMAT_RGBA, 12, 1, {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::unique_ptr<IImage> resized = imageResizePowerOfTwo(positionImage(c.format, c.width, c.height));
        ASSERT_EQ(resized->width(), int(c.columns.size()));
        ASSERT_EQ(resized->height(), int(c.rows.size()));
        EXPECT_EQ(resized->format(), c.format);
        for (size_t y = 0; y < c.rows.size(); ++y)
            for (size_t x = 0; x < c.columns.size(); ++x) {
                const unsigned char* p = pixelAt(*resized, int(x), int(y));
                EXPECT_EQ(p[0], c.columns[x]) << "column " << x;
                // A grey pixel holds only its column, so the row can be checked only in the other
                // formats.
                if (c.format != IMAGE_FORMAT_GREY) {
                    EXPECT_EQ(p[1], c.rows[y]) << "row " << y;
                }
            }
    }
}

// 100 × 40 in 32 × 32 frames gives three frames. The last 4 columns and the lower 8 rows are
// dropped. A frame size of 0 takes the image height, so a 128 × 32 strip gives four 32 × 32
// frames. When either side is below 1, both sides take the image height: 60 × 20 asked for 30 × -1
// gives 20 × 20. A frame larger than the image gives no frames at all.
TEST(FrameStrips, FramesAreCutLeftToRightThenDownAndPartialOnesDropped) {
    const struct {
        const char* name;
        int width, height, frameWidth, frameHeight;
        int frameSide[2];              // of every frame
        std::vector<std::pair<int, int>> origins;  // top-left source pixel of each frame
    } cases[] = {
        {"100 x 40 in 32 x 32", 100, 40, 32, 32, {32, 32}, {{0, 0}, {32, 0}, {64, 0}}},
        {"strip with frame size 0", 128, 32, 0, 0, {32, 32}, {{0, 0}, {32, 0}, {64, 0}, {96, 0}}},
        {"grid", 40, 30, 20, 10, {20, 10}, {{0, 0}, {20, 0}, {0, 10}, {20, 10}, {0, 20}, {20, 20}}},
        {"one side below 1 squares both", 60, 20, 30, -1, {20, 20}, {{0, 0}, {20, 0}, {40, 0}}},
        {"frame larger than the image", 10, 10, 20, 20, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IImage> image = positionImage(IMAGE_FORMAT_RGB, c.width, c.height);
        std::vector<std::unique_ptr<IImage>> frames = imageSplitTiles(*image, c.frameWidth, c.frameHeight);
        // ASSERT, so the loop below never indexes past the end of origins.
        ASSERT_EQ(frames.size(), c.origins.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const IImage& frame = *frames[i];
            EXPECT_EQ(frame.width(), c.frameSide[0]);
            EXPECT_EQ(frame.height(), c.frameSide[1]);
            EXPECT_EQ(frame.format(), IMAGE_FORMAT_RGB);
            // The memcmp compares 3 bytes, the size of one RGB pixel.
            auto [left, top] = c.origins[i];
            // Every pixel of the frame, not only its corner, is a copy of its source pixel.
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    ASSERT_EQ(std::memcmp(pixelAt(frame, x, y), pixelAt(*image, left + x, top + y), 3), 0)
                        << "frame " << i << " at " << x << "," << y;
        }
    }
}

// The 4 × 2 image is cut into two 2 × 2 frames. The first frame takes rows {1,2} and {5,6}, the
// second {3,4} and {7,8}, so each frame's rows come from non-adjacent parts of the source.
TEST(FrameStrips, GreyFramesStayOneByteAPixel) {
    std::unique_ptr<IImage> image = makeImage(IMAGE_FORMAT_GREY, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<std::unique_ptr<IImage>> frames = imageSplitTiles(*image, 2, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(pixelsOf(*frames[0]), (Bytes{1, 2, 5, 6}));
    EXPECT_EQ(pixelsOf(*frames[1]), (Bytes{3, 4, 7, 8}));
}

}  // namespace

// PNG and JPEG decoding: every supported kind of file gives the expected pixels, the right way
// up and flipped; broken, truncated and oversized files give null without a crash or a hang.
#include "base/debuglog.h"
#include "host/imageloader.h"

#include "imagefixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <sstream>

namespace {

using Bytes = std::vector<unsigned char>;

std::unique_ptr<IImage> decode(const std::string& file, bool flip, bool png) {
    std::istringstream in(file);
    // Picks the decoder directly, bypassing the extension check in loadImage.
    return png ? loadPngImage(in, flip) : loadJpegImage(in, flip);
}

Bytes pixelsOf(const IImage& image) {
    const unsigned char* p = image.pixels();
    // Copies width × height × bytes-per-pixel bytes, which assumes rows are tightly packed.
    return Bytes(p, p + size_t(image.width()) * image.height() * imageBytesPerPixel(image.format()));
}

Bytes flipRows(const Bytes& pixels, size_t rowBytes) {
    Bytes flipped;
    // Counts the rows down from the last; the size must be a multiple of rowBytes. For a 3 by 2
    // RGB image (rowBytes 9), the two 9-byte rows trade places.
    for (size_t row = pixels.size() / rowBytes; row-- > 0;)
        flipped.insert(flipped.end(), pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes);
    return flipped;
}

// Records the debug log while a test runs.
class DebugLog {
public:
    // Every logged line is appended to text. The destructor removes the sink, so nothing is
    // written after the object is gone.
    DebugLog() { setDebugSink([this](const std::string& line) { text += line; }); }
    ~DebugLog() { setDebugSink(nullptr); }
    std::string text;
};

// ---- PNG ----------------------------------------------------------------------------------

const Bytes rgbaPixels = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                          130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 250};

Bytes withoutAlpha(const Bytes& rgba) {
    Bytes rgb;
    // Keeps three bytes of every four: the 24 RGBA bytes (6 pixels) become 18 RGB bytes.
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
    return rgb;
}

// Indices 0, 1, 2 give red, green, blue.
std::vector<png_color> threeColours() { return {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}; }

struct PngCase {
    const char* name;
    PngFixture file;
    int format;
    Bytes pixels;  // expected, first row first
};

std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    cases.push_back({"RGBA", pngFixture(PNG_COLOR_TYPE_RGBA, 8, rgbaPixels), IMAGE_FORMAT_RGBA, rgbaPixels});
    cases.push_back({"RGB", pngFixture(PNG_COLOR_TYPE_RGB, 8, withoutAlpha(rgbaPixels)), IMAGE_FORMAT_RGB,
                     withoutAlpha(rgbaPixels)});

    // The key (50,60,70) matches the second pixel exactly, so the decoder adds alpha. That pixel
    // gets 0 and the rest get 255.
    PngFixture keyed = pngFixture(PNG_COLOR_TYPE_RGB, 8, withoutAlpha(rgbaPixels));
    keyed.colourTransparency = true;
    keyed.transparentColour.red = 50;
    keyed.transparentColour.green = 60;
    keyed.transparentColour.blue = 70;
    cases.push_back({"RGB with a transparent colour", keyed, IMAGE_FORMAT_RGBA,
                     {10, 20, 30, 255, 50, 60, 70, 0, 90, 100, 110, 255,
                      130, 140, 150, 255, 170, 180, 190, 255, 210, 220, 230, 255}});

    // Indices 0,1,2 then 2,1,0 looked up in threeColours.
    const Bytes paletteRGB = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0};
    PngFixture palette = pngFixture(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 2, 1, 0});
    palette.palette = threeColours();
    cases.push_back({"palette", palette, IMAGE_FORMAT_RGB, paletteRGB});

    // Four 2-bit indices per byte, from the high bits down. Each 3-pixel row fills the top 6 bits
    // of one byte, so the first byte holds 0, 1, 2 and the expected pixels match the 8-bit palette
    // case.
    PngFixture packed = pngFixture(PNG_COLOR_TYPE_PALETTE, 2, {0 << 6 | 1 << 4 | 2 << 2, 2 << 6 | 1 << 4 | 0 << 2});
    packed.palette = threeColours();
    cases.push_back({"2-bit palette", packed, IMAGE_FORMAT_RGB, paletteRGB});

    PngFixture translucent = palette;
    // The alpha list is shorter than the palette: index 0 has alpha 0, index 1 has 128, and index
    // 2 stays 255.
    translucent.paletteAlpha = {0, 128};  // the third colour stays opaque
    cases.push_back({"palette with transparency", translucent, IMAGE_FORMAT_RGBA,
                     {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255,
                      0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0}});

    cases.push_back({"grey", pngFixture(PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 50, 150, 250}),
                     IMAGE_FORMAT_GREY, {0, 100, 200, 50, 150, 250}});
    // 0xA0 has top bits 1,0,1 and 0x40 has 0,1,0. Each bit is scaled to 255 or 0.
    cases.push_back({"1-bit grey", pngFixture(PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x40}), IMAGE_FORMAT_GREY,
                     {255, 0, 255, 0, 255, 0}});

    PngFixture greyKeyed = pngFixture(PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 50, 150, 250});
    greyKeyed.colourTransparency = true;
    // Grey with a key becomes RGBA by repeating the grey value. Only the second pixel, 100, is
    // transparent.
    greyKeyed.transparentColour.gray = 100;
    cases.push_back({"grey with transparency", greyKeyed, IMAGE_FORMAT_RGBA,
                     {0, 0, 0, 255, 100, 100, 100, 0, 200, 200, 200, 255,
                      50, 50, 50, 255, 150, 150, 150, 255, 250, 250, 250, 255}});

    Bytes deep;
    // Each sample becomes a big-endian 16-bit value whose high byte is the sample. The expected
    // rgbaPixels shows the decoder keeps the high byte and drops the 0x37.
    for (unsigned char sample : rgbaPixels) deep.insert(deep.end(), {sample, 0x37});
    cases.push_back({"16-bit RGBA", pngFixture(PNG_COLOR_TYPE_RGBA, 16, deep), IMAGE_FORMAT_RGBA, rgbaPixels});

    // Nine by nine reaches every pass of the interlacing.
    Bytes grid;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) grid.insert(grid.end(), {Bytes::value_type(x * 20), Bytes::value_type(y * 20),
                                                             Bytes::value_type(x + y)});
    PngFixture interlaced = pngFixture(PNG_COLOR_TYPE_RGB, 8, grid, 9, 9);
    interlaced.interlaced = true;
    cases.push_back({"interlaced RGB", interlaced, IMAGE_FORMAT_RGB, grid});
    return cases;
}

TEST(PngDecoding, EveryKindGivesItsPixelsUprightAndFlipped) {
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.name);
        std::string file = encodePng(c.file);
        for (bool flip : {false, true}) {
            SCOPED_TRACE(flip ? "flipped" : "upright");
            std::unique_ptr<IImage> image = decode(file, flip, true);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->format(), c.format);
            EXPECT_EQ(image->width(), c.file.width);
            EXPECT_EQ(image->height(), c.file.height);
            // The row size comes from the expected format, not the file's. Keyed files, for
            // example, gain an alpha byte per pixel.
            size_t rowBytes = size_t(c.file.width) * imageBytesPerPixel(c.format);
            EXPECT_EQ(pixelsOf(*image), flip ? flipRows(c.pixels, rowBytes) : c.pixels);
        }
    }
}

std::string noisyPng() {
    Bytes noise;
    // A fixed seed makes the file the same on every run. Random pixels barely compress, so the
    // image data makes up most of the file, and cutting or corrupting its middle lands inside it.
    std::srand(7);
    for (int i = 0; i < 32 * 32 * 3; ++i) noise.push_back(Bytes::value_type(std::rand()));
    return encodePng(pngFixture(PNG_COLOR_TYPE_RGB, 8, noise, 32, 32));
}

// A 1x1 PNG claiming another size in its header (with the header's checksum made to fit).
std::string pngClaimingSize(unsigned width, unsigned height) {
    // By the PNG layout, width and height are big-endian at offsets 16 and 20. They follow the
    // 8-byte signature, the chunk length, and the header type at 12.
    std::string file = encodePng(pngFixture(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, 1, 1));
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = char(width >> (24 - 8 * i));
        file[20 + i] = char(height >> (24 - 8 * i));
    }
    // The chunk checksum covers the type and the 13 header data bytes (17 bytes from offset 12)
    // and is stored big-endian at 29. Without it the file would fail as corrupt rather than as
    // oversized.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17);
    for (int i = 0; i < 4; ++i) file[29 + i] = char(crc >> (24 - 8 * i));
    return file;
}

TEST(PngDecoding, UnusableFilesGiveNull) {
    // Grey with alpha is expected to be refused: 3 by 2 pixels at two bytes each is 12 bytes.
    PngFixture greyAlpha = pngFixture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, Bytes(12, 99));
    std::string good = noisyPng();
    std::string badData = good;
    badData[good.size() / 2] ^= 0x55;  // inside the image data: its checksum fails
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"grey with alpha", encodePng(greyAlpha)},
        {"empty", ""},
        {"not a PNG", "GIF89a and more bytes"},
        {"signature only", good.substr(0, 8)},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the image data", good.substr(0, good.size() / 2)},
        {"corrupt image data", badData},
        {"signature then garbage", good.substr(0, 8) + std::string(200, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.file, false, true), nullptr);
    }
    // Confirms the uncut file decodes, so each failure above comes from its damage.
    ASSERT_NE(decode(good, false, true), nullptr);
}

TEST(PngDecoding, AnOversizedImageIsRefusedBeforeItsMemoryIsTaken) {
    DebugLog log;
    // Only a 1 by 1 file's worth of data is present. The exact log line shows the refusal comes
    // from the header size, not from a failed allocation.
    EXPECT_EQ(decode(pngClaimingSize(20000, 20000), false, true), nullptr);
    EXPECT_EQ(log.text, "Image too large to decode: 20000 x 20000\n");
}

// ---- JPEG ---------------------------------------------------------------------------------

// Top half one colour, bottom half another.
Bytes twoBands(int width, int height, const Bytes& top, const Bytes& bottom) {
    Bytes pixels;
    // Rows with y < height / 2 take top; with 16 rows, rows 0..7 are top.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.insert(pixels.end(), (y < height / 2 ? top : bottom).begin(),
                                                      (y < height / 2 ? top : bottom).end());
    return pixels;
}

void expectNear(const IImage& image, int x, int y, const Bytes& colour) {
    int bytesPerPixel = imageBytesPerPixel(image.format());
    // Assumes tightly packed rows. Each channel may differ by 6 to allow for JPEG loss.
    const unsigned char* pixel = image.pixels() + (size_t(y) * image.width() + x) * bytesPerPixel;
    for (int c = 0; c < bytesPerPixel; ++c) EXPECT_NEAR(pixel[c], colour[size_t(c)], 6) << "at " << x << "," << y;
}

TEST(JpegDecoding, ColourAndGreyGiveTheirPixelsUprightAndFlipped) {
    const struct {
        const char* name;
        int components;
        int format;
        Bytes top, bottom;
    } cases[] = {
        {"colour", 3, IMAGE_FORMAT_RGB, {250, 10, 10}, {10, 10, 250}},
        {"grey", 1, IMAGE_FORMAT_GREY, {30}, {220}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The probes at (5,2) and (11,13) lie well inside each band, away from row 8 where the
        // bands blend. When flipped, the expected colours trade places.
        std::string file = encodeJpeg(16, 16, c.components, twoBands(16, 16, c.top, c.bottom));
        for (bool flip : {false, true}) {
            SCOPED_TRACE(flip ? "flipped" : "upright");
            std::unique_ptr<IImage> image = decode(file, flip, false);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->format(), c.format);
            EXPECT_EQ(image->width(), 16);
            EXPECT_EQ(image->height(), 16);
            expectNear(*image, 5, 2, flip ? c.bottom : c.top);
            expectNear(*image, 11, 13, flip ? c.top : c.bottom);
        }
    }
}

std::string noisyJpeg(int side) {
    Bytes noise;
    // A fixed seed for repeatability. Noise makes the scan data long, so half of it is a sizeable
    // cut.
    std::srand(11);
    for (int i = 0; i < side * side * 3; ++i) noise.push_back(Bytes::value_type(std::rand()));
    return encodeJpeg(side, side, 3, noise);
}

TEST(JpegDecoding, AStreamEndingInTheScanGivesThePartDecodedSoFar) {
    std::string file = noisyJpeg(64);
    // 0xDA starts the scan; the entropy-coded image data follows it.
    size_t scan = findJpegMarker(file, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    std::unique_ptr<IImage> whole = decode(file, false, false);
    ASSERT_NE(whole, nullptr);

    DebugLog log;
    // Keeps the headers and half the bytes after the scan marker. The decoder still returns an
    // image of full size and logs the library's warning.
    std::unique_ptr<IImage> partial = decode(file.substr(0, scan + (file.size() - scan) / 2), false, false);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->width(), 64);
    EXPECT_EQ(partial->height(), 64);
    // The first row of blocks lies well inside the bytes that arrived.
    Bytes firstRows = pixelsOf(*whole);
    // The first 8 rows (one row of 8 by 8 blocks at 1 by 1 sampling) are 64 × 3 × 8 = 1536 bytes,
    // and they must match the complete decode.
    firstRows.resize(64 * 3 * 8);
    Bytes partialRows = pixelsOf(*partial);
    partialRows.resize(firstRows.size());
    EXPECT_EQ(partialRows, firstRows);
    EXPECT_NE(log.text.find("Premature end of JPEG file"), std::string::npos) << log.text;
}

TEST(JpegDecoding, UnusableFilesGiveNullWithTheLibrarysMessage) {
    std::string good = noisyJpeg(16);
    // 0xDB starts a quantisation table; cutting 10 bytes past it ends the file inside the header.
    size_t tables = findJpegMarker(good, 0xDB);
    ASSERT_NE(tables, std::string::npos);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"not a JPEG", "\x89PNG and more bytes"},
        {"cut in the header", good.substr(0, tables + 10)},
        {"start marker then garbage", good.substr(0, 2) + std::string(300, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugLog log;
        EXPECT_EQ(decode(c.file, false, false), nullptr);
        // The library's error text reaches the debug log with an "ERROR: " prefix.
        EXPECT_NE(log.text.find("ERROR: "), std::string::npos) << log.text;
    }
}

TEST(JpegDecoding, FourComponentsGiveNullWithoutAMessage) {
    // Four components are encoded as CMYK. The decoder refuses them without logging anything,
    // unlike the library's failures.
    std::string file = encodeJpeg(8, 8, 4, Bytes(8 * 8 * 4, 90));
    DebugLog log;
    EXPECT_EQ(decode(file, false, false), nullptr);
    EXPECT_EQ(log.text, "");
}

TEST(JpegDecoding, AnOversizedImageIsRefusedBeforeItsMemoryIsTaken) {
    std::string file = noisyJpeg(16);
    // 0xC0 is the baseline frame header that carries the image size.
    size_t frame = findJpegMarker(file, 0xC0);
    ASSERT_NE(frame, std::string::npos);
    // After the marker: length (2 bytes), precision (1), height (2), width (2).
    for (size_t at : {frame + 5, frame + 7}) {
        // 60000 is written big-endian into both height and width.
        file[at] = char(60000 >> 8);
        file[at + 1] = char(60000 & 0xFF);
    }
    DebugLog log;
    EXPECT_EQ(decode(file, false, false), nullptr);
    EXPECT_EQ(log.text, "Image too large to decode: 60000 x 60000\n");
}

// ---- choosing the decoder -----------------------------------------------------------------

TEST(ImageLoading, TheExtensionChoosesTheDecoder) {
    // Extensions are matched case-insensitively, and only the last one counts ("photo.png.jpg"). A
    // PNG named .jpg goes to the JPEG decoder and fails; its log is left unchecked. In "./pic" the
    // dot in the path is taken as an extension separator, giving "Unrecognised" rather than "no
    // extension".
    std::string png = encodePng(pngFixture(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, 1, 1));
    std::string jpeg = encodeJpeg(8, 8, 1, Bytes(64, 128));
    const struct {
        const char* name;
        const std::string& file;
        bool decoded;
        const char* logLine;
    } cases[] = {
        {"a.Png", png, true, ""},
        {"sprites/hero.png", png, true, ""},
        {"PICTURE.JPEG", jpeg, true, ""},
        {"photo.jpg", jpeg, true, ""},
        {"photo.png.jpg", jpeg, true, ""},
        {"hero.jpg", png, false, nullptr},  // decoded by the name, not the contents
        {"archive.tar", png, false, "Unrecognised file extension. Not loading image. Filename: archive.tar\n"},
        {"./pic", png, false, "Unrecognised file extension. Not loading image. Filename: ./pic\n"},
        {"picture", png, false, "File has no extension. Cannot determine type. Filename: picture\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugLog log;
        std::istringstream in(c.file);
        // The decoder is chosen from the name alone; the contents are never examined for this.
        std::unique_ptr<IImage> image = loadImage(in, c.name, false);
        EXPECT_EQ(image != nullptr, c.decoded);
        if (c.logLine) {
            EXPECT_EQ(log.text, c.logLine);
        }
    }
}

}  // namespace

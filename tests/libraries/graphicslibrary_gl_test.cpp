// BASIC programs loading PNG and JPEG textures and frame strips through the graphics library
// in a real output window, the load settings, deleting, and the text modes: what the store's
// GL textures hold and what reaches the window are read back.
#include "basicglhost.h"
#include "imagefixtures.h"

#include <GL/glew.h>

#include <functional>

namespace {

using Paint = std::function<Rgba(int x, int y)>;

// Encodes a width by height RGBA PNG in memory, asking paint for each pixel row by row and
// appending its four bytes.
std::string rgbaPng(int width, int height, const Paint& paint) {
    PngFixture png;
    png.width = width;
    png.height = height;
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c = paint(x, y);
            png.rows.insert(png.rows.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b,
                                             (unsigned char)c.a});
        }
    return encodePng(png);
}

// The same, but as an RGB PNG: the alpha that paint returns is dropped.
std::string rgbPng(int width, int height, const Paint& paint) {
    PngFixture png;
    png.width = width;
    png.height = height;
    png.colourType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c = paint(x, y);
            png.rows.insert(png.rows.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b});
        }
    return encodePng(png);
}

const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, magenta{255, 0, 255, 255};
const Rgba clearBlack{0, 0, 0, 0}, glyph{220, 220, 255, 255};   // the text screen's start colour

// Pixels in row-major order, four bytes each; at() needs x below width and y below height.
struct TexturePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    Rgba at(int x, int y) const {
        const unsigned char* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Level 0 of a GL texture as RGBA bytes.
TexturePixels readTexture(unsigned int texture) {
    TexturePixels t;
    // Leaves the texture bound to GL_TEXTURE_2D.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    t.rgba.resize(size_t(t.width) * size_t(t.height) * 4);
    // Alignment 1 keeps the rows tightly packed, matching the size computed above and the indexing
    // in at().
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    return t;
}

class GraphicsTest : public BasicGlHost {
protected:
    void SetUp() override {
        BasicGlHost::SetUp();
        // Counts every buffer swap, so the text-mode cases can check how many presentations
        // happened.
        display->afterSwap.push_back([this] { ++swaps; });
        // Three 32 by 32 frames: red, green, blue.
        files->contents["strip.png"] = rgbaPng(96, 32, [](int x, int) { return x < 32 ? red : x < 64 ? green : blue; });
        // Four 16 by 16 frames, the last two wholly transparent.
        files->contents["blank.png"] = rgbaPng(64, 16, [](int x, int) { return x < 32 ? red : Rgba{0, 0, 0, 0}; });
        // Magenta on the left half, green on the right.
        files->contents["keyed.png"] = rgbPng(8, 4, [](int x, int) { return x < 4 ? magenta : green; });
        // A uniform mid-grey 16 by 8 JPEG with three channels.
        files->contents["photo.jpg"] = encodeJpeg(16, 8, 3, std::vector<unsigned char>(16 * 8 * 3, 0x80));
        // Only the PNG signature is valid, so decoding must fail.
        files->contents["broken.png"] = "\x89PNG\r\n\x1a\n but no picture follows";
    }

    // The GL texture behind a handle, read back.
    TexturePixels texture(int handle) { return readTexture(store->lookup(handle)); }

    int swaps = 0;
};

TEST_F(GraphicsTest, LoadTexGivesHandlesForPicturesAndZeroForWhatCannotLoad) {
    load(R"(
language vornic
dim a, b, c, d, e
a = loadtex("keyed.png")
b = loadtex("photo.jpg")
c = loadtex("missing.png")
d = loadtex("broken.png")
e = loadtex("../keyed.png")
printr a; ","; b; ","; c; ","; d; ","; e
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // Handle 1 is taken by the character set, so the two loadable pictures get 2 and 3. A missing
    // file, an undecodable one and a path containing ".." each return 0.
    EXPECT_EQ(row(0), "2,3,0,0,0");
    TexturePixels png = texture(2);
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 4);
    EXPECT_TRUE(colourNear(png.at(1, 1), magenta));
    EXPECT_TRUE(colourNear(png.at(6, 2), green));
    TexturePixels jpeg = texture(3);
    ASSERT_EQ(jpeg.width, 16);
    // A wider tolerance because JPEG is lossy.
    EXPECT_TRUE(colourNear(jpeg.at(5, 5), {0x80, 0x80, 0x80, 255}, 3));
    // Failed loads take no handle, so 4 was never given out.
    EXPECT_FALSE(store->isValid(4));
}

TEST_F(GraphicsTest, StripsAreCutIntoFramesAndCountedAlike) {
    load(R"(
language vornic
dim n3 = texstripframes("strip.png") - 1
dim n6 = texstripframes("strip.png", 32, 16) - 1
dim three(n3), six(n6), blank(1), missing(0), nblank
three = loadtexstrip("strip.png")
six = loadtexstrip("strip.png", 32, 16)
blank = loadtexstrip("blank.png")
missing = loadtexstrip("missing.png")
nblank = texstripframes("blank.png", 16, 16)
settexignoreblankframes(0)
printr n3 + 1; ","; n6 + 1; ","; nblank; ","; texstripframes("blank.png", 16, 16); ","; texstripframes("missing.png")
printr three(0); three(1); three(2); ","; six(0); six(5); ","; blank(0); blank(1); ","; missing(0)
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // 96x32 cut into 32x16 frames gives 3 columns by 2 rows, which is 6. The two transparent
    // frames of blank.png are left out of the count until settexignoreblankframes(0).
    EXPECT_EQ(row(0), "3,6,2,4,0");
    // Handles are printed run together: three gets 2 to 4, six gets 5 to 10, blank gets 11 and 12,
    // and the missing strip 0.
    EXPECT_EQ(row(1), "234,510,1112,0");
    // Frames in order, left to right and then top to bottom.
    const Rgba frames[] = {red, green, blue};
    for (int k = 0; k < 3; ++k) {
        TexturePixels t = texture(2 + k);
        ASSERT_EQ(t.width, 32) << k;
        ASSERT_EQ(t.height, 32) << k;
        EXPECT_TRUE(colourNear(t.at(16, 16), frames[k])) << k;
    }
    // Handle 9 is six(4). Counting left to right and then down, that is row 1, column 1, which
    // lies over x = 32..63 of the strip: green.
    TexturePixels half = texture(5 + 4);
    EXPECT_EQ(half.height, 16);
    EXPECT_TRUE(colourNear(half.at(8, 8), green));
    // The frames of one strip share one file.
    EXPECT_EQ(store->slots[2].file, store->slots[4].file);
}

TEST_F(GraphicsTest, TransparentColourAppliesToLaterLoadsOnly) {
    load(R"(
language vornic
dim a, b
settextransparentcol(255, 0, 255)
a = loadtex("keyed.png")
settexnotransparentcol()
b = loadtex("keyed.png")
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    TexturePixels keyed = texture(2), plain = texture(3);
    // With the key set, magenta pixels load with alpha 0 while the rest stay opaque. Once the key
    // is cleared, the same file loads unchanged.
    EXPECT_EQ(keyed.at(1, 1).a, 0);
    EXPECT_TRUE(colourNear(keyed.at(6, 1), green));
    EXPECT_TRUE(colourNear(plain.at(1, 1), magenta));
}

TEST_F(GraphicsTest, DeletingFreesHandlesButNeverTheCharacterSet) {
    load(R"(
language vornic
dim a, b, c, hs(2)
a = loadtex("keyed.png")
deletetex(0)
deletetex(1)
deletetex(a)
deletetex(a)
b = loadtex("keyed.png")
hs(0) = b : hs(1) = 1 : hs(2) = 77
deletetexarray(hs)
c = loadtex("keyed.png")
printr a; b; c; loadtex("keyed.png")
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // Deleting 0, 1, an unknown handle, or the same handle twice does nothing harmful. Each freed
    // handle 2 is reused, and the last load, with 2 taken by c, gets 3.
    EXPECT_EQ(row(0), "2223");
    EXPECT_NE(store->lookup(1), 0u);
    // Pixel (8, 8) is inside the first character cell.
    EXPECT_TRUE(colourNear(pixelAt(8, 8), glyph)) << "the text screen keeps its font";
}

// Each program's text is at cell (0, 0); the rest of the window shows how it was cleared.
struct ModeCase {
    const char* name;
    const char* body;
    Rgba cell, background;
    int swaps;
};

TEST_F(GraphicsTest, TextModesDecideWhenLayersAreDrawnAndPresented) {
    const ModeCase cases[] = {
        {"simple", "print \"A\"", glyph, blue, 1},
        {"buffered, no draw", "textmode(TEXT_BUFFERED)\nprint \"A\"", blue, blue, 0},
        {"buffered, drawn", "textmode(TEXT_BUFFERED)\nprint \"A\"\nglclearcolor(0.0, 1.0, 0.0, 1.0)\ndrawtext()",
         glyph, green, 1},
        {"buffered, sprites only", "textmode(TEXT_BUFFERED)\nprint \"A\"\ndrawtext(DRAW_SPRITES)", blue, blue, 1},
        {"overlaid, drawn", "textmode(TEXT_OVERLAID)\nprint \"A\"\nglclearcolor(0.0, 1.0, 0.0, 1.0)\ndrawtext(DRAW_TEXT)",
         glyph, blue, 0},
        {"overlaid, swapped", "textmode(TEXT_OVERLAID)\nprint \"A\"\ndrawtext()\nswapbuffers()", glyph, blue, 1},
        {"clearscreen", "textmode(TEXT_OVERLAID)\nprint \"A\"\nglclearcolor(1.0, 0.0, 0.0, 1.0)\nclearscreen()",
         red, red, 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Blue is both what the program's own GL drew and the colour a clear would give.
        load(std::string("language vornic\nglclearcolor(0.0, 0.0, 1.0, 1.0)\nglclear(gl_color_buffer_bit)\n") + c.body + "\n");
        // Reset after load, so only the swaps made while the program runs are counted.
        swaps = 0;
        ASSERT_EQ(run(), RunState::Ended) << errorText;
        EXPECT_TRUE(colourNear(pixelAt(8, 8), c.cell));
        EXPECT_TRUE(colourNear(pixelAt(200, 150), c.background));
        EXPECT_EQ(swaps, c.swaps);
    }
}

TEST_F(GraphicsTest, EachProgramStartsWithDefaultsAndOnlyTheCharacterSet) {
    load(R"(
language vornic
dim a, b
textmode(TEXT_OVERLAID)
settextransparentcol(255, 0, 255)
settexmipmap(0)
settexlinearfilter(0)
a = loadtex("keyed.png")
b = loadtex("keyed.png")
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    ASSERT_TRUE(store->isValid(3));

    load(R"(
language vornic
printr loadtex("keyed.png")
)");
    // The mode is back to simple text as soon as the next program is loaded, before it runs.
    EXPECT_EQ(graphics->mode(), TEXT_SIMPLE);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // Handles restart at 2 in the new program, and the old handle 3 is gone.
    EXPECT_EQ(row(0), "2");
    EXPECT_FALSE(store->isValid(3));
    EXPECT_NE(store->lookup(1), 0u) << "the character set is rebuilt in the new window";
    TexturePixels t = texture(2);
    EXPECT_TRUE(colourNear(t.at(1, 1), magenta)) << "no colour key";
    GLint minFilter = 0;
    glBindTexture(GL_TEXTURE_2D, store->lookup(2));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // The default filter applies again: the previous program's settexmipmap(0) and
    // settexlinearfilter(0) were not carried over.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
}

}  // namespace

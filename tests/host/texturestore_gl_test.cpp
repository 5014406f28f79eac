// The texture store in a real context: handle rules, uploads of every pixel format, filters,
// loading failures, the character set, and textures across a recreated window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

#include "gfxfixture.h"
#include "imagefixtures.h"

namespace {

// A PNG of a solid colour (RGBA), or of the given RGBA pixels.
std::string pngOf(int width, int height, const std::vector<unsigned char>& rgba) {
    PngFixture png;
    png.width = width;
    png.height = height;
    // Every PNG here is written as RGBA, so rgba holds four bytes per pixel, row after row.
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.rows = rgba;
    return encodePng(png);
}

std::string solidPng(int width, int height, Rgba c) {
    // Four bytes for each pixel, all filled with the one colour.
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = (unsigned char)c.r;
        rgba[i + 1] = (unsigned char)c.g;
        rgba[i + 2] = (unsigned char)c.b;
        rgba[i + 3] = (unsigned char)c.a;
    }
    return pngOf(width, height, rgba);
}

// A strip of square frames side by side; frame i gets alpha alphas[i].
std::string stripPng(int frameSide, const std::vector<int>& alphas) {
    int width = frameSide * int(alphas.size());
    std::vector<unsigned char> rgba(size_t(width) * frameSide * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        // Pixel i/4 sits in column (i/4) % width, and that column divided by the frame side gives
        // its frame. With side 4 and four frames, pixel 21 is in column 5, frame 1.
        rgba[i + 3] = (unsigned char)alphas[(i / 4) % width / frameSide];
    }
    return pngOf(width, frameSide, rgba);
}

struct TextureSize {
    int width = 0, height = 0;
};

TextureSize sizeOf(unsigned int texture) {
    TextureSize size;
    // Binds the texture, leaving it bound, and reads the size of level 0.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
    return size;
}

std::vector<unsigned char> texelsOf(unsigned int texture, int width, int height) {
    std::vector<unsigned char> texels(size_t(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A pack alignment of 1 reads the rows back with no padding, matching the buffer of
    // width·height·4 bytes. glGetTexImage converts whatever the texture stores into RGBA bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

std::shared_ptr<TextureFile> fileNamed(const std::string& name, bool strip = false) {
    auto file = std::make_shared<TextureFile>(name);
    // A frame strip is split into one texture per frame when it is loaded; any other file gives
    // one texture.
    file->isFrameStrip = strip;
    return file;
}

class TextureStoreTest : public Gfx2DFixture {
protected:
    void SetUp() override {
        Gfx2DFixture::SetUp();
        // A 64 by 64 window with a 4 by 4 grid; the grid's character set is in the store under
        // charsetHandle.
        openGrid(64, 64, 4, 4);
    }

    // Loads a file as the graphics library does: one handle per frame.
    std::vector<int> load(const std::shared_ptr<TextureFile>& file) {
        // Loading fills file->textures. A strip then gets a handle for each loaded frame. Any
        // other file gets one handle for frame 0, even when its load failed, which
        // FailedLoadsReachOnlyTheDebugLog relies on.
        store->reloadTextureFile(file);
        std::vector<int> handles;
        size_t frames = file->isFrameStrip ? file->textures.size() : 1;
        for (size_t i = 0; i < frames; ++i)
            handles.push_back(store->addFileFrame(file, int(i)));
        return handles;
    }

    void freeHandle(int handle) {
        // Both calls are made; after them the handle is handed out again, as a rule below checks.
        store->deleteElement(handle);
        store->free(handle);
    }
};

}  // namespace

TEST_F(TextureStoreTest, HandleRules) {
    files->files["red.png"] = solidPng(4, 4, {255, 0, 0, 255});
    // Alphas 255, 255, 0, 0 make two opaque 4 pixel frames and then two transparent ones, which
    // trimming drops from the end.
    files->files["strip.png"] = stripPng(4, {255, 255, 0, 0});
    // Three wholly transparent frames.
    files->files["blank.png"] = stripPng(4, {0, 0, 0});
    // 100 by 48 pixels; the texture rounds each side up to the next power of two, giving 128 by
    // 64.
    files->files["wide.png"] = solidPng(100, 48, {0, 0, 255, 255});
    TextureLoadOptions noTrim;
    noTrim.trimBlankFrames = false;

    struct Rule {
        const char* what;
        std::function<int()> observed;
        int expected;
    };
    const Rule rules[] = {
        {"the charset is handle 1 and has a texture",
         [&] { return store->lookup(charsetHandle) != 0 ? 1 : 0; }, 1},
        {"after clear the first new texture gets handle 2",
         [&] {
             load(fileNamed("red.png"));
             load(fileNamed("red.png"));
             store->addGLTexture(0);
             // Handles 2, 3 and 4 are taken and then cleared, so the next load starts at 2 again,
             // right after the character set's 1.
             store->clear();
             return load(fileNamed("red.png"))[0];
         },
         2},
        {"a trimmed strip keeps its leading frames",
         [&] { return int(load(fileNamed("strip.png", true)).size()); }, 2},
        {"a frame beyond the strip's count gives 0",
         [&] {
             auto file = fileNamed("strip.png", true);
             load(file);
             // The trimmed strip has frames 0 and 1 only, so frame 2 gets a handle with no
             // texture.
             return int(store->lookup(store->addFileFrame(file, 2)));
         },
         0},
        {"a negative frame gives 0",
         [&] {
             auto file = fileNamed("strip.png", true);
             load(file);
             return int(store->lookup(store->addFileFrame(file, -1)));
         },
         0},
        {"counting frames agrees with loading",
         [&] { return store->countFrames("strip.png", TextureLoadOptions{}); }, 2},
        {"counting without trimming counts blank frames",
         [&] { return store->countFrames("strip.png", noTrim); }, 4},
        {"a wholly transparent strip keeps no textures",
         [&] {
             auto file = fileNamed("blank.png", true);
             store->reloadTextureFile(file);
             return int(file->textures.size());
         },
         0},
        {"a missing file counts no frames",
         [&] { return store->countFrames("missing.png", TextureLoadOptions{}); }, 0},
        {"one file loaded twice gives two textures",
         [&] {
             // Two loads of the same name make two separate file entries, each with its own
             // texture.
             int a = load(fileNamed("red.png"))[0], b = load(fileNamed("red.png"))[0];
             unsigned ta = store->lookup(a), tb = store->lookup(b);
             return ta != 0 && tb != 0 && ta != tb ? 2 : 1;
         },
         2},
        {"deleting one of two loads leaves the other",
         [&] {
             int a = load(fileNamed("red.png"))[0], b = load(fileNamed("red.png"))[0];
             unsigned tb = store->lookup(b);
             freeHandle(a);
             // Freeing a's handle must not delete b's texture, which glIsTexture still accepts.
             return store->lookup(a) == 0 && store->lookup(b) == tb && glIsTexture(tb) ? 1 : 0;
         },
         1},
        {"a deleted handle is handed out again",
         [&] {
             int a = load(fileNamed("red.png"))[0];
             freeHandle(a);
             // The next new handle reuses a's.
             return store->addGLTexture(0) == a ? 1 : 0;
         },
         1},
        {"a 100 x 48 picture becomes 128 wide",
         [&] { return sizeOf(store->lookup(load(fileNamed("wide.png"))[0])).width; }, 128},
        {"and 64 high",
         [&] { return sizeOf(store->lookup(load(fileNamed("wide.png"))[0])).height; }, 64},
        {"handle 0 gives 0", [&] { return int(store->lookup(0)); }, 0},
        {"a negative handle gives 0", [&] { return int(store->lookup(-3)); }, 0},
        {"a handle past the end gives 0", [&] { return int(store->lookup(999)); }, 0},
        {"a raw texture gives its name", [&] { return int(store->lookup(store->addGLTexture(77))); },
         77},
        {"deleting handle 0 or a stranger does nothing",
         [&] {
             // Handle 0, a negative handle and one past the end are all ignored, so the character
             // set at handle 1 keeps its texture.
             store->deleteElement(0);
             store->deleteElement(-1);
             store->deleteElement(999);
             return store->lookup(charsetHandle) != 0 ? 1 : 0;
         },
         1},
    };
    CaughtDebugLog quiet;   // the missing file's line
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        // Each rule starts from a cleared store. reloadMissingTextures then gives the character
        // set its texture back, so the charset rule holds and new handles start at 2.
        store->clear();
        store->reloadMissingTextures();
        EXPECT_EQ(rule.observed(), rule.expected);
    }
}

// The character set at 1 and kept.png at 2 form an unbroken run of kept entries. red.png at 3 is
// not kept, so late.png at 4 is dropped along with it, although it is kept.
TEST_F(TextureStoreTest, ClearKeepsOnlyTheUnbrokenRunOfKeptEntries) {
    auto kept = fileNamed("kept.png");
    kept->keepOnClear = true;
    // No file of this name is provided, and it is added without loading, so it never has a
    // texture.
    EXPECT_EQ(store->addFileFrame(kept, 0), 2);
    files->files["red.png"] = solidPng(2, 2, {255, 0, 0, 255});
    EXPECT_EQ(load(fileNamed("red.png"))[0], 3);
    auto afterGap = fileNamed("late.png");
    afterGap->keepOnClear = true;
    EXPECT_EQ(store->addFileFrame(afterGap, 0), 4);

    unsigned int charsetTexture = store->lookup(charsetHandle);
    store->clear();
    // Clearing deletes even the kept character set's texture, while the kept entries stay valid
    // with their files.
    EXPECT_EQ(store->lookup(charsetHandle), 0u) << "kept entries lose their GL textures";
    EXPECT_FALSE(glIsTexture(charsetTexture));
    EXPECT_TRUE(store->isValid(1));
    EXPECT_TRUE(store->isValid(2));
    EXPECT_FALSE(store->isValid(3));
    EXPECT_EQ(store->slots[2].file, kept);
    // Handle 3 is free again, and so is everything after it.
    EXPECT_EQ(store->addGLTexture(0), 3) << "the entry after the gap is gone";

    store->reloadMissingTextures();
    // reloadMissingTextures builds the character set again from the picture held in memory;
    // kept.png has neither a file nor a picture, so it stays without a texture.
    EXPECT_NE(store->lookup(charsetHandle), 0u) << "the charset is rebuilt from memory";
    EXPECT_EQ(store->lookup(2), 0u) << "another kept name gets no texture";
}

// Only a kept entry named exactly "charset.png" takes the picture in memory. A kept "Charset.png"
// gets nothing, and an unkept "charset.png" is looked up in the sandbox like any other file and
// fails with its log line.
TEST_F(TextureStoreTest, TheCharsetComesFromMemoryOnlyUnderItsExactName) {
    // No file of that name exists in the sandbox: the picture in memory is used.
    auto exact = fileNamed("charset.png");
    exact->keepOnClear = true;
    store->reloadTextureFile(exact);
    ASSERT_EQ(exact->textures.size(), 1u);
    // The picture in memory gives a texture 128 pixels wide.
    EXPECT_EQ(sizeOf(exact->textures[0]).width, 128);
    GLint minFilter = 0, magFilter = 0;
    glBindTexture(GL_TEXTURE_2D, exact->textures[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR) << "no mipmaps";
    EXPECT_EQ(magFilter, GL_LINEAR);

    auto otherCase = fileNamed("Charset.png");
    otherCase->keepOnClear = true;
    store->reloadTextureFile(otherCase);
    EXPECT_TRUE(otherCase->textures.empty());

    // Not kept: an ordinary file, read through the sandbox (and missing there).
    CaughtDebugLog log;
    auto ordinary = fileNamed("charset.png");
    store->reloadTextureFile(ordinary);
    EXPECT_TRUE(ordinary->textures.empty());
    EXPECT_EQ(log.text(), "Unable to open file stream\n");
}

// Both failures give a handle whose lookup is 0 and write one line to the debug log: one line for
// a name with no file, another for bytes that do not decode.
TEST_F(TextureStoreTest, FailedLoadsReachOnlyTheDebugLog) {
    files->files["broken.png"] = "not a picture at all";
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"absent.png", "Unable to open file stream\n"},
        {"broken.png", "Image failed to load correctly\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaughtDebugLog log;
        int handle = load(fileNamed(c.name))[0];
        EXPECT_EQ(store->lookup(handle), 0u);
        EXPECT_EQ(log.text(), c.line);
    }
}

TEST_F(TextureStoreTest, UploadsEveryFormatWithPackedRows) {
    // Widths whose packed rows are not a multiple of four bytes.
    auto rgb = std::make_unique<Image>(IMAGE_FORMAT_RGB, 3, 2);
    auto grey = std::make_unique<Image>(IMAGE_FORMAT_GREY, 3, 2);
    auto rgba = std::make_unique<Image>(IMAGE_FORMAT_RGBA, 3, 2);
    // Three pixels per row make RGB rows of 9 bytes and grey rows of 3 bytes. Each byte is i·40
    // plus the channel, or plus 7 for grey, so a row read with padding would shift every value
    // after it.
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 3; ++k)
            rgb->pixels()[i * 3 + k] = (unsigned char)(i * 40 + k);
        grey->pixels()[i] = (unsigned char)(i * 40 + 7);
        for (int k = 0; k < 4; ++k)
            rgba->pixels()[i * 4 + k] = (unsigned char)(i * 40 + k);
    }
    // An unpack alignment of 8 is set first: the upload must read the rows packed whatever the
    // program has set, and give 8 back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    for (const Image* image : {rgb.get(), grey.get(), rgba.get()}) {
        SCOPED_TRACE("format " + std::to_string(image->format()));
        unsigned int texture = TextureResourceStore::createTextureFromImage(*image, false, false);
        ASSERT_NE(texture, 0u);
        std::vector<unsigned char> texels = texelsOf(texture, 3, 2);
        for (int i = 0; i < 6; ++i) {
            const unsigned char* t = &texels[i * 4];
            // RGB gains an alpha of 255; grey is copied into red, green and blue with an alpha of
            // 255; RGBA comes back as it was stored.
            switch (image->format()) {
            case IMAGE_FORMAT_RGB:
                EXPECT_EQ(std::vector<int>(t, t + 4),
                          (std::vector<int>{i * 40, i * 40 + 1, i * 40 + 2, 255}));
                break;
            case IMAGE_FORMAT_GREY:
                EXPECT_EQ(std::vector<int>(t, t + 4),
                          (std::vector<int>{i * 40 + 7, i * 40 + 7, i * 40 + 7, 255}));
                break;
            default:
                EXPECT_EQ(std::vector<int>(t, t + 4),
                          (std::vector<int>{i * 40, i * 40 + 1, i * 40 + 2, i * 40 + 3}));
            }
        }
        glDeleteTextures(1, &texture);
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8) << "the program's unpack alignment is given back";
}

// Mipmaps choose the MIPMAP_NEAREST minifying filters, and linear chooses LINEAR over NEAREST for
// both filters. Edges clamp in every case.
TEST_F(TextureStoreTest, FiltersFollowMipmapAndLinear) {
    struct Case {
        bool mipmap, linear;
        GLint min, mag;
        int levels;   // whether level 1 exists
    };
    const Case cases[] = {
        {true, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1},
        {true, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, 1},
        {false, true, GL_LINEAR, GL_LINEAR, 0},
        {false, false, GL_NEAREST, GL_NEAREST, 0},
    };
    auto image = solidImage(4, 4, {10, 20, 30, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mipmap ? "mipmap" : "no mipmap") + (c.linear ? " linear" : ""));
        unsigned int texture = TextureResourceStore::createTextureFromImage(*image, c.mipmap, c.linear);
        GLint boundTexture = 0, min = 0, mag = 0, wrapS = 0, wrapT = 0, level1Width = 0;
        // createTextureFromImage leaves the new texture bound, and the parameter queries below
        // rely on that.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        EXPECT_EQ(GLuint(boundTexture), texture) << "the new texture stays bound";
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        // A 4 by 4 image has a level 1 of 2 by 2 only when mipmaps were built; otherwise the width
        // of level 1 reads 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(level1Width, c.levels ? 2 : 0);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(TextureStoreTest, AnUnknownFormatGivesNoTexture) {
    struct OddImage : IImage {
        // Sixteen zero bytes, enough for 2 by 2 pixels of four bytes each, behind format 7, which
        // the store reports as unknown.
        unsigned char bytes[16] = {};
        const unsigned char* pixels() const override { return bytes; }
        int width() const override { return 2; }
        int height() const override { return 2; }
        int format() const override { return 7; }
    } odd;
    CaughtDebugLog log;
    GLuint before = 0;
    // Names are taken just before and after the failing call; after being before + 1 shows that
    // the call did not generate a name and keep it.
    glGenTextures(1, &before);
    EXPECT_EQ(TextureResourceStore::createTextureFromImage(odd, true, true), 0u);
    EXPECT_EQ(log.text(), "ERROR: Unknown pixel format: 7\n");
    GLuint after = 0;
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1) << "no texture name was taken and kept";
    glDeleteTextures(1, &before);
    glDeleteTextures(1, &after);
}

// Before the window is recreated, the character set is handle 1, red.png is 2, the two strip
// frames are 3 and 4, and a raw GL name is 5.
TEST_F(TextureStoreTest, FileTexturesSurviveARecreatedWindowRawOnesDoNot) {
    files->files["red.png"] = solidPng(16, 16, {255, 0, 0, 255});
    files->files["strip.png"] = stripPng(8, {255, 255});
    int red = load(fileNamed("red.png"))[0];
    std::vector<int> strip = load(fileNamed("strip.png", true));
    GLuint rawName = 0;
    glGenTextures(1, &rawName);
    int raw = store->addGLTexture(rawName);
    ASSERT_EQ(red, 2);
    ASSERT_EQ(strip, (std::vector<int>{3, 4}));
    ASSERT_EQ(raw, 5);

    // File entries are rebuilt in the new context, including both frames of the strip, which still
    // share one file. The raw name cannot be rebuilt, so its entry becomes invalid and its handle
    // 5 is handed out before 6.
    recreateWindow();

    EXPECT_NE(store->lookup(charsetHandle), 0u);
    EXPECT_NE(store->lookup(red), 0u);
    EXPECT_NE(store->lookup(strip[0]), 0u);
    EXPECT_NE(store->lookup(strip[1]), 0u);
    EXPECT_EQ(store->slots[strip[0]].file, store->slots[strip[1]].file) << "frames still share";
    EXPECT_EQ(store->lookup(raw), 0u) << "a raw texture cannot be rebuilt";
    EXPECT_FALSE(store->isValid(raw));
    EXPECT_EQ(store->addGLTexture(0), raw) << "its handle is handed out again";
    EXPECT_EQ(store->addGLTexture(0), 6);

    // The rebuilt picture is the file's, in the new context: draw it as a font.
    clearTo({0, 0, 0, 255});
    // The 16 by 16 solid red picture, used as a font, paints the glyph cell red, which shows the
    // rebuilt texture holds the file's pixels.
    grid->font = red;
    grid->colour = OpenGLTextGrid::packColour(255, 255, 255, 255);
    grid->write("A");
    grid->render();
    EXPECT_TRUE(colourNear(cellPixel(0, 0), {255, 0, 0, 255}));
}

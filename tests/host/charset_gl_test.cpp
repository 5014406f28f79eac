// The built-in character set as the build puts it beside the binary: a 16 by 16 sheet in which
// every Latin-1 character from 33 up has a glyph of its own, drawn through the text screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "gfxfixture.h"
#include "host/imageloader.h"

namespace {

std::string besideThisProgram(const std::string& name) {
    char path[4096] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? size_t(n) : 0);
    return exe.substr(0, exe.rfind('/') + 1) + name;
}

std::shared_ptr<IImage> loadCharset() {
    std::ifstream file(besideThisProgram("charset.png"), std::ios::binary);
    if (!file)
        return nullptr;
    return std::shared_ptr<IImage>(loadPngImage(file, false));
}

// The alpha bytes of one glyph cell, row by row.
std::string glyphOf(const IImage& sheet, int code) {
    std::string cell;
    int side = sheet.width() / 16;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int px = (code % 16) * side + x, py = (code / 16) * side + y;
            cell.push_back(char(sheet.pixels()[(size_t(py) * sheet.width() + px) * 4 + 3]));
        }
    return cell;
}

bool blank(const std::string& glyph) {
    return glyph.find_first_not_of('\0') == std::string::npos;
}

}  // namespace

TEST(CharsetTest, EveryCharacterFrom33UpHasItsOwnGlyph) {
    std::shared_ptr<IImage> sheet = loadCharset();
    ASSERT_TRUE(sheet) << "charset.png is not beside " << besideThisProgram("");
    EXPECT_EQ(sheet->width(), 256);
    EXPECT_EQ(sheet->height(), 256);
    ASSERT_EQ(sheet->format(), IMAGE_FORMAT_RGBA);

    std::vector<std::string> glyphs;
    for (int code = 0; code < 256; ++code)
        glyphs.push_back(glyphOf(*sheet, code));
    for (int code = 0; code < 256; ++code) {
        // Space, the controls and the no-break space show nothing.
        bool shouldBeBlank = code <= 32 || code == 160;
        EXPECT_EQ(blank(glyphs[code]), shouldBeBlank) << "code " << code;
    }
    // Distinct glyphs, apart from the soft hyphen (a hyphen) and the box of the codes that
    // Latin-1 leaves without a character.
    for (int a = 33; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) {
            if ((a == '-' && b == 173) || (a >= 127 && b < 160) || blank(glyphs[a]))
                continue;
            EXPECT_NE(glyphs[a], glyphs[b]) << "codes " << a << " and " << b;
        }
}

namespace {

class CharsetDrawTest : public Gfx2DFixture {
protected:
    void SetUp() override {
        Gfx2DFixture::SetUp();
        sheet = loadCharset();
        ASSERT_TRUE(sheet);
        store->charsetImage = sheet;
        // One window pixel per glyph texel: 8 columns by 4 rows of 16 by 16.
        openGrid(128, 64, 4, 8);
    }
    std::shared_ptr<IImage> sheet;
};

}  // namespace

TEST_F(CharsetDrawTest, TextShowsTheSheetsGlyphsInTheTextColour) {
    clearTo({0, 0, 0, 255});
    grid->colour = OpenGLTextGrid::packColour(255, 255, 0, 255);
    grid->cursorX = 2;
    grid->cursorY = 1;
    grid->write("A\xe9");
    grid->render();
    for (auto [column, code] : {std::pair{2, int('A')}, std::pair{3, 0xe9}}) {
        std::string glyph = glyphOf(*sheet, code);
        int mismatches = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool ink = glyph[y * 16 + x] != 0;
                Rgba seen = pixelAt(column * 16 + x, 16 + y);
                Rgba expected = ink ? Rgba{255, 255, 0, 255} : Rgba{0, 0, 0, 255};
                if (!colourNear(seen, expected, 8))
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "code " << code;
    }
}

// The text screen drawn into a real window: glyphs at their cells in their colours, blank
// codes, scrolling, fonts, unknown fonts and blending over what is below.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gfxfixture.h"

namespace {

// The clear colour, which every unwritten cell keeps.
const Rgba black{0, 0, 0, 255};

class TextGridDrawTest : public Gfx2DFixture {
protected:
    // 16 columns by 12 rows of 10 by 10 pixels.
    void SetUp() override {
        Gfx2DFixture::SetUp();
        // A 160 by 120 window with 12 rows of 16 columns gives cells of 10 by 10 pixels.
        openGrid(160, 120, 12, 16);
        clearTo(black);
        // Writing into the last cell would scroll; these tests place text where they look.
        grid->scroll = false;
    }

    void writeAt(int x, int y, const std::string& text, Rgba colour) {
        grid->cursorX = x;
        grid->cursorY = y;
        // packColour takes the red, green, blue and alpha bytes.
        grid->colour = OpenGLTextGrid::packColour(colour.r, colour.g, colour.b, colour.a);
        grid->write(text);
    }
};

}  // namespace

TEST_F(TextGridDrawTest, AGlyphAppearsAtItsCellInItsColour) {
    writeAt(3, 2, "A", {255, 0, 0, 255});
    // With scrolling off, the last cell can be written without moving the rows up.
    writeAt(15, 11, "Z", {0, 0, 255, 255});
    grid->render();
    EXPECT_TRUE(colourNear(cellPixel(3, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(cellPixel(15, 11), {0, 0, 255, 255})) << "the bottom-right cell";
    // The four neighbouring cells stay black, so the glyph stays inside its own cell.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{4, 2}, std::pair{3, 1}, std::pair{3, 3}})
        EXPECT_TRUE(colourNear(cellPixel(x, y), black)) << "neighbour " << x << "," << y;
}

TEST_F(TextGridDrawTest, TheGlyphsShapeComesFromItsSheetCell) {
    // 'H' of the test sheet has only its left half inked.
    writeAt(5, 5, "H", {255, 255, 255, 255});
    grid->render();
    // The fractions 0.2 and 0.8 sample the left and right halves of the cell.
    EXPECT_TRUE(colourNear(cellPixel(5, 5, 0.2, 0.5), {255, 255, 255, 255}));
    EXPECT_TRUE(colourNear(cellPixel(5, 5, 0.8, 0.5), black));
}

TEST_F(TextGridDrawTest, TheStartingColourIsAPaleBlue) {
    grid->cursorX = 1;
    grid->cursorY = 1;
    grid->write("#");
    grid->render();
    // 220, 220, 255, 255 is the grid's starting colour 0xFFFFDCDC unpacked.
    EXPECT_TRUE(colourNear(cellPixel(1, 1), {220, 220, 255, 255}));
}

TEST_F(TextGridDrawTest, CodesUpToSpaceAreInvisibleAnd255IsDrawn) {
    std::string codes;
    for (int c : {0, 1, 10, 13, 31, 32, 33, 128, 255})
        codes.push_back(char(c));
    // Each code takes one column. Codes 0 to 32 in columns 0 to 5 draw nothing, while 33, 128 and
    // 255 in columns 6 to 8 are drawn.
    writeAt(0, 0, codes, {0, 255, 0, 255});
    grid->render();
    for (int x = 0; x < 6; ++x)
        EXPECT_TRUE(colourNear(cellPixel(x, 0), black)) << "code at column " << x;
    for (int x = 6; x < 9; ++x)
        EXPECT_TRUE(colourNear(cellPixel(x, 0), {0, 255, 0, 255})) << "code at column " << x;
}

TEST_F(TextGridDrawTest, ScrollingMovesRowsUp) {
    grid->scroll = true;
    grid->cursorX = 0;
    grid->cursorY = 10;
    grid->colour = OpenGLTextGrid::packColour(255, 0, 0, 255);
    grid->write(std::string(16, '#'));   // fills row 10, cursor on row 11
    grid->colour = OpenGLTextGrid::packColour(0, 0, 255, 255);
    // Writing the last cell of the last row scrolls: the red row 10 moves to row 9, the blue row
    // 11 moves to row 10, and row 11 comes back blank.
    grid->write(std::string(16, '#'));   // fills row 11 and scrolls
    grid->render();
    EXPECT_TRUE(colourNear(cellPixel(0, 9), {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(cellPixel(15, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(colourNear(cellPixel(7, 11), black)) << "the new last row is empty";
}

TEST_F(TextGridDrawTest, EachFontDrawsFromItsOwnTexture) {
    GLuint green = TextureResourceStore::createTextureFromImage(*solidImage(16, 16, {0, 255, 0, 255}),
                                                                false, false);
    int greenFont = store->addGLTexture(green);
    writeAt(0, 0, "A", {255, 255, 255, 255});
    grid->font = greenFont;
    writeAt(1, 0, "A", {255, 255, 255, 255});
    grid->font = 99;   // no such texture: drawn with none bound, which samples black
    writeAt(2, 0, "A", {255, 255, 255, 255});
    // Clearing after writing changes only the window, not the cells, so column 3, which was never
    // written, shows the grey clear colour.
    clearTo({50, 50, 50, 255});
    grid->render();
    EXPECT_TRUE(colourNear(cellPixel(0, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(colourNear(cellPixel(1, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(colourNear(cellPixel(2, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(colourNear(cellPixel(3, 0), {50, 50, 50, 255}));
}

TEST_F(TextGridDrawTest, TranslucentColoursBlendOverWhatIsBelow) {
    clearTo({0, 0, 200, 255});
    writeAt(4, 4, "A", {255, 0, 0, 128});
    grid->render();
    // Red at alpha 128 over blue 200 gives red 255·128/255 = 128, blue 200·127/255 ≈ 99.6, and
    // alpha 128·128/255 + 255·127/255 ≈ 191, each within 3.
    EXPECT_TRUE(colourNear(cellPixel(4, 4), {128, 0, 99, 191}, 3));
    GLboolean blending = GL_TRUE, depthWrites = GL_TRUE;
    glGetBooleanv(GL_BLEND, &blending);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(blending) << "blending is switched off again";
    EXPECT_FALSE(depthWrites) << "depth writes stay off, as other 2D layers leave them";
    GLint program = -1, texture = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    // The program and texture bindings are also left at 0 after rendering.
    EXPECT_EQ(program, 0);
    EXPECT_EQ(texture, 0);
}

TEST_F(TextGridDrawTest, TheGridFillsTheWindowWhateverItsSize) {
    // Two by two cells in the 160 by 120 window are 80 by 60 pixels each, so cell (1, 1) spans
    // pixels 80 to 159 by 60 to 119, and (75, 55) lies in cell (0, 0).
    grid->resize(2, 2);
    writeAt(1, 1, "A", {255, 255, 0, 255});
    grid->render();
    EXPECT_TRUE(colourNear(pixelAt(85, 65), {255, 255, 0, 255}));
    EXPECT_TRUE(colourNear(pixelAt(159, 119), {255, 255, 0, 255}));
    EXPECT_TRUE(colourNear(pixelAt(75, 55), black));
}

TEST_F(TextGridDrawTest, BuffersAreMadeAndFreedOnce) {
    ASSERT_NE(grid->positionBuffer, 0u);
    unsigned int old = grid->positionBuffer;
    grid->createBuffers();
    // Creating the buffers again must not leave the old buffer name alive unless it was reused for
    // one of the new buffers.
    EXPECT_FALSE(glIsBuffer(old) && old != grid->positionBuffer && old != grid->texCoordBuffer
                 && old != grid->colourBuffer);
    grid->freeBuffers();
    EXPECT_EQ(grid->positionBuffer, 0u);
    EXPECT_EQ(grid->colourBuffer, 0u);
    // A second free, with the names already zero, must raise no GL error.
    grid->freeBuffers();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    grid->createBuffers();
    EXPECT_NE(grid->positionBuffer, 0u);
    EXPECT_NE(grid->texCoordBuffer, grid->positionBuffer);
}

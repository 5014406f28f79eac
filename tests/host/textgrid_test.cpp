// The text screen's cells without a window: writing, wrapping, scrolling, clearing, colours and
// fonts, and a cursor put outside the grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/opengltextgrid.h"

namespace {

// Nothing here touches GL: no buffers, no shader, no textures.
OpenGLTextGrid makeGrid(int rows, int columns, int defaultFont = 1) {
    // The constructor takes rows before columns; the default font is 1 unless another is given.
    return OpenGLTextGrid(nullptr, nullptr, defaultFont, rows, columns, 16, 16, false);
}

// Rows joined with '|' after each.
std::string screen(const OpenGLTextGrid& grid) {
    std::string all;
    // Cells are stored row by row, so row y is the run of columns cells starting at y·columns.
    for (int y = 0; y < grid.rows; ++y)
        all += std::string(grid.chars.begin() + y * grid.columns,
                           grid.chars.begin() + (y + 1) * grid.columns)
               + "|";
    return all;
}

void fill(OpenGLTextGrid& grid, const std::string& text) {
    grid.cursorX = grid.cursorY = 0;
    // Scrolling is turned off for the write so that filling the last cell does not push the first
    // row out. It is then restored, and the cursor is sent home so tests start at (0, 0).
    bool scroll = grid.scroll;
    grid.scroll = false;
    grid.write(text);
    grid.scroll = scroll;
    grid.cursorX = grid.cursorY = 0;
}

}  // namespace

TEST(TextGridTest, StartsBlankAtTheTopLeftInTheStartingColourAndFont) {
    OpenGLTextGrid grid(nullptr, nullptr, 7, 48, 64, 16, 16, false);
    EXPECT_EQ(grid.rows, 48);
    EXPECT_EQ(grid.columns, 64);
    ASSERT_EQ(grid.chars.size(), 48u * 64u);
    EXPECT_EQ(grid.colours.size(), grid.chars.size());
    EXPECT_EQ(grid.fonts.size(), grid.chars.size());
    EXPECT_EQ(screen(grid).find_first_not_of(" |"), std::string::npos);
    EXPECT_EQ(grid.cursorX, 0);
    EXPECT_EQ(grid.cursorY, 0);
    // 0xFFFFDCDC is packColour(220, 220, 255, 255), the pale blue the drawing test expects; font 7
    // is the default font passed to the constructor.
    EXPECT_EQ(grid.colour, 0xFFFFDCDCu);
    EXPECT_EQ(grid.font, 7);
    EXPECT_FALSE(grid.showCursor);
    EXPECT_TRUE(grid.scroll);
    // No buffers are made before createBuffers, so the name stays 0.
    EXPECT_EQ(grid.positionBuffer, 0u);
}

// In a 3 row, 4 column grid, writing the fourth cell of a row moves the cursor to the start of the
// next row. With scrolling on, writing the last cell scrolls at once, so twelve characters leave
// the second and third rows of text on top and the cursor at (0, 2). Without scrolling the cursor
// also stays at (0, 2), and XY overwrites row 2. A cursor outside the grid is clamped first: (9,
// 1) writes at (3, 1), (-5, -5) at (0, 0), and (2, 7) at (2, 2).
TEST(TextGridTest, WritesWrapAndScrollAtTheCursor) {
    struct Case {
        const char* what;
        int startX, startY;
        bool scroll;
        std::string text;
        std::string expected;
        int endX, endY;
    };
    const Case cases[] = {
        {"short text", 0, 0, true, "AB", "AB  |    |    |", 2, 0},
        {"a full row moves to the next", 0, 0, true, "ABCD", "ABCD|    |    |", 0, 1},
        {"wraps mid-text", 2, 0, true, "ABCDE", "  AB|CDE |    |", 3, 1},
        {"a full last row scrolls at once", 0, 0, true, "111122223333",
         "2222|3333|    |", 0, 2},
        {"keeps scrolling", 0, 0, true, "aaaabbbbccccddddee", "cccc|dddd|ee  |", 2, 2},
        {"no scroll: overwrites the last row", 0, 0, false, "111122223333XY",
         "1111|2222|XY33|", 2, 2},
        {"control bytes are stored", 0, 0, true, "\r\n\t", "\r\n\t |    |    |", 3, 0},
        {"high codes are stored", 0, 1, true, "\xff\x80", "    |\xff\x80  |    |", 2, 1},
        {"cursor past the right edge", 9, 1, true, "Z", "    |   Z|    |", 0, 2},
        {"cursor above and left", -5, -5, true, "Z", "Z   |    |    |", 1, 0},
        {"cursor below the last row", 2, 7, true, "Z", "    |    |  Z |", 3, 2},
        {"empty text", 1, 1, true, "", "    |    |    |", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenGLTextGrid grid = makeGrid(3, 4);
        grid.scroll = c.scroll;
        grid.cursorX = c.startX;
        grid.cursorY = c.startY;
        grid.write(c.text);
        EXPECT_EQ(screen(grid), c.expected);
        EXPECT_EQ(grid.cursorX, c.endX);
        EXPECT_EQ(grid.cursorY, c.endY);
    }
}

TEST(TextGridTest, WrittenCellsTakeTheCurrentColourAndFont) {
    OpenGLTextGrid grid = makeGrid(2, 4);
    grid.colour = OpenGLTextGrid::packColour(255, 0, 0, 255);
    grid.font = 2;
    grid.write("AB");
    grid.colour = OpenGLTextGrid::packColour(0, 255, 0, 128);
    grid.font = 3;
    grid.write("C");
    // Each cell keeps the colour and font current when it was written: packColour(255, 0, 0, 255)
    // is 0xFF0000FF and packColour(0, 255, 0, 128) is 0x8000FF00. Cells never written have font 0,
    // not the grid's default font 1.
    EXPECT_EQ(grid.colours[0], 0xFF0000FFu);
    EXPECT_EQ(grid.colours[1], 0xFF0000FFu);
    EXPECT_EQ(grid.colours[2], 0x8000FF00u);
    EXPECT_EQ(grid.fonts[0], 2);
    EXPECT_EQ(grid.fonts[1], 2);
    EXPECT_EQ(grid.fonts[2], 3);
    EXPECT_EQ(grid.fonts[3], 0) << "an unwritten cell";
}

TEST(TextGridTest, PackColourPutsRedInTheLowByte) {
    struct Case {
        int r, g, b, a;
        uint32_t expected;
    };
    // Red goes in the low byte and alpha in the high byte, so 1, 2, 3, 4 packs to 0x04030201.
    const Case cases[] = {
        {220, 220, 255, 255, 0xFFFFDCDC},
        {1, 2, 3, 4, 0x04030201},
        {255, 0, 0, 0, 0x000000FF},
        {0, 0, 0, 255, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenGLTextGrid::packColour(c.r, c.g, c.b, c.a), c.expected)
            << c.r << "," << c.g << "," << c.b << "," << c.a;
}

TEST(TextGridTest, ScrollUpMovesRowsWithTheirColoursAndFonts) {
    OpenGLTextGrid grid = makeGrid(3, 2);
    for (int y = 0; y < 3; ++y) {
        grid.colour = uint32_t(100 + y);
        grid.font = 10 + y;
        grid.cursorX = 0;
        grid.cursorY = y;
        // Scrolling is off so that writing the last cell of row 2 does not scroll during setup.
        grid.scroll = false;
        grid.write(std::string(2, char('a' + y)));
    }
    grid.cursorY = 2;
    // The rows move up with their characters, colours and fonts. The last row's characters are
    // blanked, but its colour 102 and font 12 stay, and the cursor moves up one row.
    grid.scrollUp();
    EXPECT_EQ(screen(grid), "bb|cc|  |");
    EXPECT_EQ(grid.colours[0], 101u);
    EXPECT_EQ(grid.colours[2], 102u);
    EXPECT_EQ(grid.colours[4], 102u) << "the last row keeps its colours";
    EXPECT_EQ(grid.fonts[0], 11);
    EXPECT_EQ(grid.fonts[4], 12) << "and its fonts";
    EXPECT_EQ(grid.cursorY, 1);

    grid.cursorY = 0;
    // From row 0 the cursor cannot go higher, so it stays at 0.
    grid.scrollUp();
    EXPECT_EQ(screen(grid), "cc|  |  |");
    EXPECT_EQ(grid.cursorY, 0) << "the cursor stops at the top row";
}

// Corners are inclusive: (1, 0) to (2, 1) clears columns 1 and 2 of rows 0 and 1. Reversed corners
// clear nothing, a negative corner is raised to 0, a far corner is lowered to the last cell, and a
// region wholly outside the grid clears nothing. Colours and the cursor are untouched.
TEST(TextGridTest, ClearRegionClampsAndChangesOnlyCharacters) {
    struct Case {
        int x1, y1, x2, y2;
        std::string expected;
    };
    const Case cases[] = {
        {1, 0, 2, 1, "A  D|E  H|IJKL|"},
        {2, 0, 1, 2, "ABCD|EFGH|IJKL|"},     // x2 < x1
        {0, 2, 3, 1, "ABCD|EFGH|IJKL|"},     // y1 > y2
        {-3, -3, 0, 0, " BCD|EFGH|IJKL|"},   // negative corner starts at 0
        {2, 1, 99, 99, "ABCD|EF  |IJ  |"},   // far corner clamped
        {0, 0, 3, 2, "    |    |    |"},
        {4, 0, 9, 2, "ABCD|EFGH|IJKL|"},     // wholly right of the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to "
                     + std::to_string(c.x2) + "," + std::to_string(c.y2));
        OpenGLTextGrid grid = makeGrid(3, 4);
        grid.colour = 0x11223344;
        // fill uses the colour set just before it, so every cell's colour is 0x11223344, and any
        // colour clearRegion changed would show.
        fill(grid, "ABCDEFGHIJKL");
        grid.cursorX = 1;
        grid.cursorY = 2;
        grid.clearRegion(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(screen(grid), c.expected);
        EXPECT_EQ(grid.cursorX, 1);
        EXPECT_EQ(grid.cursorY, 2);
        for (uint32_t word : grid.colours)
            EXPECT_EQ(word, 0x11223344u);
    }
}

TEST(TextGridTest, ClearClearLineAndResize) {
    OpenGLTextGrid grid = makeGrid(3, 4);
    fill(grid, "ABCDEFGHIJKL");
    grid.cursorX = 2;
    grid.cursorY = 1;
    // clearLine blanks the cursor's row, here row 1.
    grid.clearLine();
    EXPECT_EQ(screen(grid), "ABCD|    |IJKL|");
    EXPECT_EQ(grid.cursorX, 2) << "clearing a line leaves the cursor";

    grid.clear();
    EXPECT_EQ(screen(grid), "    |    |    |");
    EXPECT_EQ(grid.cursorX, 0);
    EXPECT_EQ(grid.cursorY, 0);

    fill(grid, "ABCDEFGHIJKL");
    grid.cursorX = 3;
    grid.cursorY = 2;
    // Resizing blanks every cell, sends the cursor home, and resizes the colour and font arrays to
    // 2·5 = 10.
    grid.resize(2, 5);
    EXPECT_EQ(screen(grid), "     |     |");
    EXPECT_EQ(grid.cursorX, 0);
    EXPECT_EQ(grid.cursorY, 0);
    EXPECT_EQ(grid.colours.size(), 10u);
    EXPECT_EQ(grid.fonts.size(), 10u);
}

TEST(TextGridTest, AGridOfNoCellsTakesWritesWithoutEffect) {
    // With either dimension 0 there are no cells. Every call must leave chars empty and the cursor
    // on row 0, although the cursor starts at (5, 5).
    for (auto [rows, columns] : {std::pair{0, 64}, std::pair{48, 0}, std::pair{0, 0}}) {
        OpenGLTextGrid grid = makeGrid(rows, columns);
        grid.cursorX = 5;
        grid.cursorY = 5;
        grid.write("Hello, no room here");
        grid.clearLine();
        grid.clearRegion(0, 0, 10, 10);
        grid.scrollUp();
        grid.clear();
        EXPECT_TRUE(grid.chars.empty());
        EXPECT_EQ(grid.cursorY, 0);
    }
    OpenGLTextGrid grid = makeGrid(3, 4);
    // Negative dimensions also give an empty grid.
    grid.resize(-1, -1);
    grid.write("x");
    EXPECT_TRUE(grid.chars.empty());
}

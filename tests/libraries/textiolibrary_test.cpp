// The text I/O library without a display: its registration table, the program start, the
// cursor, colour and cell functions, what redraws, and the mouse read from a scripted window.
#include "libraries/textiolibrary/textiolibrary.h"

#include "host/igraphics2d.h"
#include "host/opengltextgrid.h"
#include "libraries/standardlibrary/standardlibrarywindows.h"
#include "tests/libraries/fakedevices.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A graphics stub that reports text mode and does nothing but count redraw requests, so the tests
// can tell which library calls ask for a repaint.
struct CountingGraphics final : IGraphics2D {
    // Tests set this to 0 before the call they measure; only redraw changes it.
    int redraws = 0;
    void setMode(int) override {}
    int mode() override { return TEXT_SIMPLE; }
    void draw(DrawFlags) override {}
    void redraw() override { ++redraws; }
    void addDrawHook(DrawHook) override {}
};

// Handed to the grid's constructor below; defaultfont must report this value even after a program
// has set another font on the grid.
constexpr int fontHandle = 7;

// Each test gets fresh fakes, a fresh grid and a library wired to them, with the harness holding
// that library.
class TextIOLibraryTest : public ::testing::Test {
protected:
    FakeWindow window;
    FakeKeyboard keys;
    std::shared_ptr<CountingGraphics> graphics = std::make_shared<CountingGraphics>();
    std::shared_ptr<OpenGLTextGrid> grid =
        std::make_shared<OpenGLTextGrid>(nullptr, nullptr, fontHandle, 48, 64, 16, 16, false);
    // Members are built in declaration order, so graphics, window, keys and grid already exist
    // when lib takes them; moving lib above them would hand it members not yet constructed.
    TextIOLibrary lib{graphics, &window, &keys, grid};
    // Index 0 in every h.call below refers to this single library.
    LibraryHarness h{{&lib}};

    // Looks a function up by name in library 0 and runs it; the checks are non-fatal, so the
    // result is still returned when the name is missing or the call reports an error, and the
    // failure message names the function.
    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(0, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
};

// The registration strings are compared as one vector, so a renamed, reordered, added or dropped
// function fails the test.
TEST_F(TextIOLibraryTest, RegistersEveryConstantAndFunctionInOrder) {
    const PluginLibrary& p = *h.manager.libraries[0];
    const std::vector<std::string> expected = {
        "cls() conditional nobrackets", "print(s) conditional nobrackets",
        "printr(s) conditional nobrackets", "printr() conditional nobrackets",
        "locate(i,i) nobrackets", "resizetext(i,i) conditional", "textrows()->i", "textcols()->i",
        "input$()->s timeshare", "inkey$()->s", "inscankey()->i", "clearkeys()",
        "showcursor() conditional", "hidecursor() conditional", "keydown(s)->i", "scankeydown(i)->i",
        "charat$(i,i)->s", "color(i,i,i)", "font(i)", "defaultfont()->i", "mouse_x()->r",
        "mouse_y()->r", "mouse_xd()->r", "mouse_yd()->r", "mouse_button(i)->i", "mouse_wheel()->i",
        "clearline() conditional", "clearregion(i,i,i,i) conditional", "textscroll()->i",
        "settextscroll(i)", "cursorcol()->i", "cursorrow()->i", "windowwidth()->i",
        "windowheight()->i"};
    EXPECT_EQ(describeFunctions(p), expected);

    struct Constant {
        const char* name;
        int value;
    };
    // A sample of the constants with their exact values; the size check below covers the rest only
    // by count, and the loops cover the numbered keys.
    const Constant constants[] = {
        {"vk_back", 8},       {"vk_tab", 9},         {"vk_clear", 12},      {"vk_return", 13},
        {"vk_shift", 16},     {"vk_control", 17},    {"vk_menu", 18},       {"vk_pause", 19},
        {"vk_capital", 20},   {"vk_escape", 27},     {"vk_space", 32},      {"vk_prior", 33},
        {"vk_next", 34},      {"vk_end", 35},        {"vk_home", 36},       {"vk_left", 37},
        {"vk_up", 38},        {"vk_right", 39},      {"vk_down", 40},       {"vk_print", 42},
        {"vk_insert", 45},    {"vk_delete", 46},     {"vk_numpad0", 96},    {"vk_numpad9", 105},
        {"vk_multiply", 106}, {"vk_add", 107},       {"vk_separator", 108}, {"vk_subtract", 109},
        {"vk_decimal", 110},  {"vk_divide", 111},    {"vk_f1", 112},        {"vk_f12", 123},
        {"vk_lshift", 160},   {"vk_rshift", 161},    {"vk_lcontrol", 162},  {"vk_rcontrol", 163},
        {"mouse_lbutton", 0}, {"mouse_rbutton", 1},  {"mouse_mbutton", 2},
    };
    EXPECT_EQ(p.constants.size(), 57u);
    for (const Constant& c : constants) {
        const compConstant* found = p.findConstant(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->basicType, VTP_INT) << c.name;
        EXPECT_EQ(found->intValue, c.value) << c.name;
    }
    // Numbered keys follow a fixed offset: vk_numpad5 is 96 + 5 = 101 and vk_f12 is 111 + 12 =
    // 123, agreeing with the table above.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(p.findConstant("vk_numpad" + std::to_string(k))->intValue, 96 + k);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(p.findConstant("vk_f" + std::to_string(k))->intValue, 111 + k);
}

// The fields are first set away from what a start produces and stale text is written, so each
// check after the start shows it was reset or, for the font, left alone.
TEST_F(TextIOLibraryTest, StartFitsTheGridToTheWindowAndResetsTheScreen) {
    window.w = 330;
    window.h = 250;
    grid->showCursor = true;
    grid->scroll = false;
    grid->colour = 0;
    grid->font = 12;
    grid->write("old");
    // ASSERT stops the test here, since nothing below means anything if the start failed.
    ASSERT_TRUE(h.startProgram());
    // A 330 by 250 window yields 15 rows of 20 columns with this grid.
    EXPECT_EQ(grid->rows, 15);
    EXPECT_EQ(grid->columns, 20);
    EXPECT_EQ(grid->chars[0], ' ');
    EXPECT_EQ(grid->cursorX, 0);
    EXPECT_FALSE(grid->showCursor);
    EXPECT_TRUE(grid->scroll);
    EXPECT_EQ(grid->colour, 0xFFFFDCDCu);
    EXPECT_EQ(grid->font, 12);   // the font a program chose stays
    // defaultfont reports the constructor's handle, 7, not the 12 set on the grid.
    EXPECT_EQ(call("defaultfont").i, fontHandle);
    // These read the window's size, not the grid's.
    EXPECT_EQ(call("windowwidth").i, 330);
    EXPECT_EQ(call("windowheight").i, 250);
}

// A window smaller than one cell leaves a grid without cells: nothing may reach outside it.
TEST_F(TextIOLibraryTest, AGridWithoutCellsStaysSafe) {
    // 15 pixels is narrower than one cell while 40 is not, so only the columns drop to 0.
    window.w = 15;
    window.h = 40;
    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(grid->columns, 0);
    call("locate", {I(5), I(1)});
    // The column falls back to 0 and row 1 is kept.
    EXPECT_EQ(grid->cursorX, 0);
    EXPECT_EQ(grid->cursorY, 1);
    // These calls pass only if they run without a reported error; the grid has no cell for them to
    // write or clear.
    call("print", {S("text")});
    call("printr", {S("more")});
    call("clearregion", {I(0), I(0), I(9), I(9)});
    // Reading a cell that does not exist gives the empty string, as for any out-of-range cell.
    EXPECT_EQ(call("charat$", {I(0), I(0)}).s, "");
}

TEST_F(TextIOLibraryTest, CursorAndCellsStayInsideTheGrid) {
    ASSERT_TRUE(h.startProgram());   // 15 rows of 20 columns
    // Coordinates are clamped separately: -5 goes to column 0 and 1000 to the last row, 14.
    call("locate", {I(-5), I(1000)});
    EXPECT_EQ(call("cursorcol").i, 0);
    EXPECT_EQ(call("cursorrow").i, 14);
    // 99 clamps to the last column, 19, and -3 to row 0.
    call("locate", {I(99), I(-3)});
    EXPECT_EQ(call("cursorcol").i, 19);
    EXPECT_EQ(call("cursorrow").i, 0);
    // Q lands at the clamped cursor, and charat$ takes the column first, then the row.
    call("print", {S("Q")});
    EXPECT_EQ(call("charat$", {I(19), I(0)}).s, "Q");
    // One step past each edge reads as the empty string rather than a clamped cell.
    for (auto [x, y] : {std::pair{-1, 0}, {20, 0}, {0, -1}, {0, 15}})
        EXPECT_EQ(call("charat$", {I(x), I(y)}).s, "") << x << "," << y;

    // resizetext takes columns then rows and clamps each to 1 through 500: 0 columns become 1 and
    // 9999 rows become 500.
    call("resizetext", {I(0), I(9999)});
    EXPECT_EQ(call("textrows").i, 500);
    EXPECT_EQ(call("textcols").i, 1);
    // The other way round: 700 columns become 500 and -4 rows become 1.
    call("resizetext", {I(700), I(-4)});
    EXPECT_EQ(call("textrows").i, 1);
    EXPECT_EQ(call("textcols").i, 500);
}

TEST_F(TextIOLibraryTest, ScrollFlagAndColourComponents) {
    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(call("textscroll").i, 1);
    call("settextscroll", {I(0)});
    EXPECT_EQ(call("textscroll").i, 0);
    // Any nonzero value turns scrolling on, -7 included.
    call("settextscroll", {I(-7)});
    EXPECT_TRUE(grid->scroll);

    // Alpha is packed as 255 here and in the next call; color takes only three components.
    call("color", {I(10), I(20), I(30)});
    EXPECT_EQ(grid->colour, OpenGLTextGrid::packColour(10, 20, 30, 255));
    // Out-of-range components keep their low byte instead of spilling into other channels.
    call("color", {I(300), I(-1), I(256)});
    // 300 is 256 + 44, -1 has the low byte 255 and 256 has the low byte 0.
    EXPECT_EQ(grid->colour, OpenGLTextGrid::packColour(44, 255, 0, 255));
    call("font", {I(3)});
    EXPECT_EQ(grid->font, 3);
}

// Each case clears the counter and makes one call: calls that change what is on screen must ask
// for exactly one redraw, while moving the cursor or changing colour, font or scrolling must ask
// for none.
TEST_F(TextIOLibraryTest, ScreenChangesRedrawAndSettingsDoNot) {
    ASSERT_TRUE(h.startProgram());
    struct Case {
        const char* name;
        std::vector<Arg> args;
        int redraws;
    };
    const Case cases[] = {
        {"cls", {}, 1},          {"print", {S("a")}, 1},          {"printr", {S("a")}, 1},
        {"printr", {}, 1},       {"resizetext", {I(20), I(15)}, 1}, {"showcursor", {}, 1},
        {"hidecursor", {}, 1},   {"clearline", {}, 1},
        {"clearregion", {I(0), I(0), I(1), I(1)}, 1},
        {"locate", {I(1), I(1)}, 0}, {"color", {I(1), I(2), I(3)}, 0}, {"font", {I(1)}, 0},
        {"settextscroll", {I(1)}, 0},
    };
    for (const Case& c : cases) {
        graphics->redraws = 0;
        call(c.name, c.args);
        EXPECT_EQ(graphics->redraws, c.redraws) << c.name;
    }
    // The cursor calls also set the grid's flag, not just redraw.
    call("showcursor");
    EXPECT_TRUE(grid->showCursor);
    call("hidecursor");
    EXPECT_FALSE(grid->showCursor);
}

// Results are -1 for down and 0 for up; keydown looks only at the first byte of its string, so
// Apple matches A, the match is case-sensitive and the empty string reads as up.
TEST_F(TextIOLibraryTest, KeyStatesByCharacterAndByCode) {
    keys.charKeys = {'A', 200};
    keys.scanKeys = {16, 160};
    EXPECT_EQ(call("keydown", {S("A")}).i, -1);
    EXPECT_EQ(call("keydown", {S("Apple")}).i, -1);
    EXPECT_EQ(call("keydown", {S("a")}).i, 0);
    EXPECT_EQ(call("keydown", {S("")}).i, 0);
    // char(200) is negative where char is signed, so a match shows the byte is compared without
    // sign extension.
    EXPECT_EQ(call("keydown", {S(std::string(1, char(200)))}).i, -1);   // the byte as it is
    // Scan codes are looked up as numbers; 161 is not in the scripted set.
    EXPECT_EQ(call("scankeydown", {I(160)}).i, -1);
    EXPECT_EQ(call("scankeydown", {I(16)}).i, -1);
    EXPECT_EQ(call("scankeydown", {I(161)}).i, 0);
}

TEST_F(TextIOLibraryTest, MouseIsReadAsFractionsOfTheStandardLibrarysWindow) {
    FakeWindow held;   // the standard library's window is the one the mouse is read from
    held.x = 80;
    held.y = 180;
    held.buttonsDown = {1};
    held.wheel = -3;
    // held is declared first so it outlives standard, which is given its address.
    StandardLibraryWindows standard(&held, {});
    // Positions are divided by the window's size: 80 and 180 read as 0.25 and 0.75.
    EXPECT_FLOAT_EQ(call("mouse_x").r, 0.25f);
    EXPECT_FLOAT_EQ(call("mouse_y").r, 0.75f);
    EXPECT_EQ(call("mouse_xd").r, 0.0f);
    EXPECT_EQ(call("mouse_yd").r, 0.0f);
    // Buttons are numbered as the mouse_lbutton and mouse_rbutton constants: 0 is up, 1 is in
    // buttonsDown.
    EXPECT_EQ(call("mouse_button", {I(0)}).i, 0);
    EXPECT_EQ(call("mouse_button", {I(1)}).i, -1);
    // The wheel reads -3 once and then 0, so a read consumes the movement.
    EXPECT_EQ(call("mouse_wheel").i, -3);
    EXPECT_EQ(call("mouse_wheel").i, 0);

    held.w = held.h = 0;   // a closed window has no size to divide by
    // With a zero size the fractions read 0 instead of a division result.
    EXPECT_EQ(call("mouse_x").r, 0.0f);
    EXPECT_EQ(call("mouse_y").r, 0.0f);
}

}  // namespace

// BASIC programs on the text screen of a real output window: printing in every language mode,
// the cursor, colours, clearing and scrolling, the keyboard functions and line input fed
// through the window's key and character callbacks, and the mouse.
#include "basicglhost.h"

#include "host/ikeyboardnotified.h"
#include "host/virtualkeys.h"
#include "libraries/textiolibrary/inputcommandhandler.h"
#include "vm/velvmdlladapter.h"

#include <deque>
#include <set>

#include <GLFW/glfw3.h>
#include <X11/keysym.h>

namespace {

using TextIOTest = BasicGlHost;   // 320 by 240 pixels: 15 rows of 20 columns

// Traced row by row: traditional ends a line unless print ends with ";" ("a", then "bc").
// traditional_suffix's print "f" still ends its line, so "g" starts row 4. In vornic, print never
// ends a line and printr always does, so "gh" is followed by an empty row, "i2", and the cursor on
// row 7.
TEST_F(TextIOTest, PrintFollowsEachLanguageMode) {
    load(R"(
language traditional
print "a"
print "b";
print "c"
language traditional_print
print "d"
language traditional_suffix
print "e";
print "f"
language vornic
print "g"
printr "h"
printr
printr "i"; 2
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    const std::vector<std::string> expected = {"a", "bc", "d", "ef", "gh", "", "i2", ""};
    for (int y = 0; y < int(expected.size()); ++y) EXPECT_EQ(row(y), expected[size_t(y)]) << "row " << y;
    // Row 7 is the row after printr "i"; 2.
    EXPECT_EQ(grid->cursorY, 7);
}

TEST_F(TextIOTest, PrintedTextIsPresentedInTheWindow) {
    load(R"(
language vornic
color(255, 0, 0)
locate 2, 1
print "A"
color(0, 0, 255)
print "B"
)");
    // locate takes the column first, so "A" is at column 2 of row 1 and "B" follows at column 3.
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // 16 by 16 pixel cells: each glyph of the test sheet is solid, blank cells stay cleared.
    EXPECT_TRUE(colourNear(pixelAt(2 * 16 + 8, 16 + 8), {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(pixelAt(3 * 16 + 8, 16 + 8), {0, 0, 255, 255}));
    EXPECT_TRUE(colourNear(pixelAt(4 * 16 + 8, 16 + 8), {0, 0, 0, 0}));
    EXPECT_TRUE(colourNear(pixelAt(2 * 16 + 8, 8), {0, 0, 0, 0}));
}

// charat$ off the grid gives an empty string, so b$ is "[]". locate -5, 1000 clamps to column 0
// and row 14, the last of 15. Scrolling starts on (1).
TEST_F(TextIOTest, LocateAndCharAtReadBackWhatWasPrinted) {
    load(R"(
language vornic
dim a$, b$, c, r
locate 3, 2
print "xy"
a$ = charat$(3, 2) + charat$(4, 2) + charat$(5, 2)
b$ = "[" + charat$(-1, 0) + charat$(0, 15) + charat$(20, 0) + "]"
locate -5, 1000
c = cursorcol()
r = cursorrow()
locate 0, 0
printr a$; b$; c; ","; r; ","; textscroll(); ","; textrows(); ","; textcols()
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "xy []0,14,1,15,20");
    EXPECT_EQ(row(2), "   xy");
}

// cls puts the cursor at 0, 0. clearregion(1, 1, 2, 2) blanks columns 1 to 2 of rows 1 to 2, both
// corners included. clearline blanks row 3 and leaves the cursor at column 4, where "z" is
// printed.
TEST_F(TextIOTest, ClsClearLineAndClearRegion) {
    load(R"(
language vornic
printr "gone"
cls
printr "keep"; cursorcol(); cursorrow()
printr "abcdef"
printr "ghijkl"
printr "mnopqr"
clearregion(1, 1, 2, 2)
locate 4, 3
clearline()
print "z"
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "keep00");
    EXPECT_EQ(row(1), "a  def");
    EXPECT_EQ(row(2), "g  jkl");
    EXPECT_EQ(row(3), "    z");
}

// Sixteen printr lines and a 22-character line that wraps into two rows need 18 rows, so the
// screen scrolls up 3 and "line4" reaches row 0.
TEST_F(TextIOTest, PrintingOffTheLastRowScrollsUnlessScrollingIsOff) {
    load(R"(
language vornic
dim i
for i = 1 to 16
  printr "line"; i
next
print "01234567890123456789XY"
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "line4");
    EXPECT_EQ(row(12), "line16");
    EXPECT_EQ(row(13), "01234567890123456789");
    EXPECT_EQ(row(14), "XY");

    // The second program runs after a VM restart and a plug-in start. Row 12 held "line16" before
    // and now reads empty, so the screen starts blank and nothing scrolled.
    ASSERT_TRUE(compile(R"(
language vornic
settextscroll(0)
locate 0, 13
printr "above"
printr "abcdef"
print "z"
locate 18, 14
print "0123"
)")) << errorText;
    vm->restart();
    ASSERT_TRUE(plugins->startAll());
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(12), "");
    EXPECT_EQ(row(13), "above");
    // With scrolling off, "0123" placed at column 18 of the last row fills columns 18 and 19. The
    // rest wraps to column 0 of that same row, over the start of "abcdef".
    EXPECT_EQ(row(14), "23cdef            01");
}

// inkey$ takes "h" and "i". inscankey gives 37 for the left arrow and 16 for the left shift, which
// is queued under the generic shift code. clearkeys drops "zz" and the queued right arrow and A,
// so the queues read empty and 0. Shift and A were only pressed, never released, so keydown("A")
// and both shift checks are -1, while "a", the empty name and the right shift are 0.
TEST_F(TextIOTest, KeyboardQueuesAndKeyStates) {
    ASSERT_TRUE(compile(R"(
language vornic
dim a$, b$, c$, k1, k2
a$ = inkey$()
b$ = inkey$()
k1 = inscankey()
k2 = inscankey()
clearkeys()
c$ = inkey$()
printr a$; b$; "["; c$; "]"; k1; ","; k2; ","; inscankey()
printr keydown("A"); ","; keydown("a"); ","; keydown(""); ","; scankeydown(vk_lshift); ","; scankeydown(vk_shift); ","; scankeydown(vk_rshift)
)")) << errorText;
    start(320, 240);
    type("hizz");
    pressKey(GLFW_KEY_LEFT);
    sendKey(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);   // queued by its generic code
    pressKey(GLFW_KEY_RIGHT);
    sendKey(GLFW_KEY_A, GLFW_PRESS);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "hi[]37,16,0");
    EXPECT_EQ(row(1), "-1,0,0,-1,-1,0");
}

// Cursor coordinates are fractions of the window: 80 / 320 = 0.25 and 180 / 240 = 0.75. The wheel
// reads 2 for the 2.5 scroll, and the second read gives 0.
TEST_F(TextIOTest, MouseFunctionsReadTheOutputWindow) {
    ASSERT_TRUE(compile(R"(
language vornic
printr mouse_x(); ","; mouse_y(); ","; mouse_xd(); ","; mouse_yd()
printr mouse_wheel(); ","; mouse_wheel(); ","; mouse_button(mouse_lbutton); ","; windowwidth(); ","; windowheight()
)")) << errorText;
    start(320, 240);
    ASSERT_TRUE(placeCursor(80, 180));
    sendScroll(0, 2.5);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "0.25,0.75,0,0");
    EXPECT_EQ(row(1), "2,0,0,320,240");
}

// ---- line input ----

const char* const lineInputProgram = R"(
language vornic
dim a$
locate 0, 13
print "above"
locate 2, 3
a$ = input$()
printr "["; a$; "]"; len(a$)
printr cursorcol(); ","; cursorrow(); ","; inkey$(); inkey$(); inkey$()
)";

// The line is edited in place at column 2 of row 3. Backspace removes "p", while arrow keys are
// dropped. "cd", typed after Return, stays queued for the inkey$ calls, and the third inkey$ finds
// nothing.
TEST_F(TextIOTest, LineInputEditsTheLineInPlaceAndReturnsIt) {
    load(lineInputProgram);
    ASSERT_EQ(run(), RunState::Waiting);
    EXPECT_FALSE(vm->pendingFunction->needsPolling());   // polled once, then left to the keys
    type("hellp");
    pressKey(GLFW_KEY_BACKSPACE);
    EXPECT_EQ(row(3), "  hell");
    type("o");
    pressKey(GLFW_KEY_LEFT);   // other keys are taken and dropped
    EXPECT_EQ(row(3), "  hello");
    EXPECT_EQ(run(), RunState::Waiting);   // nothing runs while the line is open
    pressKey(GLFW_KEY_ENTER);
    type("cd");   // after Return: left for inkey$
    // The host has counted exactly one finished pending function.
    EXPECT_EQ(pendingDone, 1);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(3), "  hello");
    EXPECT_EQ(row(4), "[hello]5");
    EXPECT_EQ(row(5), "0,5,cd");
    EXPECT_EQ(row(13), "above");
}

// Backspace with nothing typed neither moves the cursor nor erases text in front of it.
TEST_F(TextIOTest, BackspaceOnAnEmptyLineChangesNothing) {
    load(lineInputProgram);
    ASSERT_EQ(run(), RunState::Waiting);
    pressKey(GLFW_KEY_BACKSPACE);
    pressKey(GLFW_KEY_BACKSPACE);
    type("ok");
    pressKey(GLFW_KEY_ENTER);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(4), "[ok]2");
}

// Typing into the last row shows the end of a long line without scrolling the screen; Return
// writes the whole line, wrapping and scrolling as printing does.
TEST_F(TextIOTest, ALineLongerThanTheRowOnTheLastRow) {
    load(R"(
language vornic
dim a$
locate 0, 13
print "above"
locate 0, 14
a$ = input$()
locate 0, 0
printr len(a$)
)");
    ASSERT_EQ(run(), RunState::Waiting);
    // Twenty columns hold nineteen characters plus the cursor cell.
    type("abcdefghijklmnopqrs");   // 19: the shown line and its trailing space fill the row
    EXPECT_EQ(row(14), "abcdefghijklmnopqrs");
    type("tuvwxy");
    EXPECT_EQ(row(13), "above");
    // Once the line outgrows the row, only its end is shown and "above" stays on row 13.
    EXPECT_EQ(row(14), "fghijklmnopqrstuvwxy");
    pressKey(GLFW_KEY_ENTER);
    // Return writes all 25 characters from column 0 of row 14: 20 on that row and 5 on a new one,
    // then a line break. That scrolls the screen up twice, so "above" ends on row 11.
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "25");
    EXPECT_EQ(row(11), "above");
    EXPECT_EQ(row(12), "abcdefghijklmnopqrst");
    EXPECT_EQ(row(13), "uvwxy");
    EXPECT_EQ(row(14), "");
}

// Only column 19 is free, so while typing it shows just the last character, "c". Return writes "a"
// there, wraps "bc" to row 1, and printr then writes a$ on row 2.
TEST_F(TextIOTest, LineInputFromTheLastColumnShowsOneCharacter) {
    load(R"(
language vornic
dim a$
locate 19, 0
a$ = input$()
printr a$
)");
    ASSERT_EQ(run(), RunState::Waiting);
    type("abc");
    EXPECT_EQ(row(0), std::string(19, ' ') + "c");
    EXPECT_EQ(row(1), "");
    pressKey(GLFW_KEY_ENTER);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), std::string(19, ' ') + "a");
    EXPECT_EQ(row(1), "bc");
    EXPECT_EQ(row(2), "abc");
}

TEST_F(TextIOTest, LineInputKeepsAtMost1023Characters) {
    load(R"(
language vornic
dim a$
a$ = input$()
cls
printr len(a$); right$(a$, 3)
)");
    ASSERT_EQ(run(), RunState::Waiting);
    std::string typed;
    for (int k = 0; k < 1030; ++k) typed += char('a' + k % 26);
    type(typed);
    pressKey(GLFW_KEY_ENTER);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // Seven of the 1030 characters are dropped from the end, so the last three kept are
    // typed[1020..1022].
    EXPECT_EQ(row(0), "1023" + typed.substr(1020, 3));
}

// A program restarted while a line is open drops the line input, which stops listening.
TEST_F(TextIOTest, ARestartDropsAnOpenLineInput) {
    load(lineInputProgram);
    ASSERT_EQ(run(), RunState::Waiting);
    type("ab");
    vm->restart();
    EXPECT_EQ(pendingDropped, 1);
    EXPECT_EQ(vm->pendingFunction, nullptr);
    type("cd");   // nobody listens: the characters stay queued
    // getNextChar gives the first queued character, so "c" is still there.
    EXPECT_EQ(keyboard->getNextChar(), 'c');
}

// Waiting on the window's own events: real key presses finish the line.
TEST_F(TextIOTest, RunToEndWaitsOnTheEventPump) {
    load(lineInputProgram);
    ASSERT_EQ(run(), RunState::Waiting);
    XTestInput x;
    ASSERT_TRUE(x.isOpen() && x.hasXTest());
    // A window opened by a test beside this one may take the focus: focus again and resend.
    bool typed = false;
    // Each attempt waits up to 1.5 seconds, with at most three attempts.
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
        x.focus(window());
        x.key(XK_q, true);
        x.key(XK_q, false);
        x.sync();
        typed = waitForGlfw([this] { return row(3) == "  q"; }, 1500);
    }
    ASSERT_TRUE(typed);
    RunState state = RunState::Waiting;
    for (int attempt = 0; attempt < 3 && state == RunState::Waiting; ++attempt) {
        x.focus(window());
        x.key(XK_Return, true);
        x.key(XK_Return, false);
        x.sync();
        state = runToEnd(1500);
    }
    ASSERT_EQ(state, RunState::Ended) << errorText;
    EXPECT_EQ(row(4), "[q]1");
}

// ---- line input over a keyboard of another kind ----

// A phone's keyboard: it can hand over any byte, and shows and hides itself.
struct ScriptedKeyboard final : IKeyboard {
    std::deque<char> chars;
    std::deque<int> keys;
    std::set<IKeyboardNotified*> listeners;
    bool showing = false;
    int shown = 0, hidden = 0;
    bool isKeyboardShowing() override { return showing; }
    void showKeyboard() override { ++shown; }
    void hideKeyboard() override { ++hidden; }
    void addListener(IKeyboardNotified* l) override { listeners.insert(l); }
    void removeListener(IKeyboardNotified* l) override { listeners.erase(l); }
    char getNextChar() override { return take(chars); }
    int getNextScanKey() override { return take(keys); }
    bool isCharKeyDown(char) override { return false; }
    bool isScanKeyDown(int) override { return false; }
    void clearKeyQueues() override { chars.clear(), keys.clear(); }
    // An empty queue gives 0, which the readers take as no key.
    template <typename T>
    static T take(std::deque<T>& queue) {
        if (queue.empty()) return 0;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// Of the bytes handed over, 'a', 127 and 'b' are kept, while 200, 31 and 128 are dropped, so only
// codes 32 to 127 reach the line. The loop runs once with the keyboard showing and once with it
// hidden.
TEST_F(TextIOTest, LineInputDropsBytesOutsidePrintableAsciiAndRestoresTheOnScreenKeyboard) {
    openWindow(320, 240);
    vm->restart();
    for (bool wasShowing : {false, true}) {
        SCOPED_TRACE(wasShowing ? "keyboard was showing" : "keyboard was hidden");
        ScriptedKeyboard keys;
        keys.showing = wasShowing;
        // The cursor is set directly to column 4 of row 2, where the typed text starts.
        grid->cursorX = 4;
        grid->cursorY = 2;
        auto* input = new InputCommandHandler(vm->runtimeAdapter, display.get(), &keys, grid);
        vm->runtimeAdapter->beginLongRunningFunction(input);
        EXPECT_EQ(keys.listeners.count(input), 1u);
        // The handler shows the keyboard once even if it was already showing.
        EXPECT_EQ(keys.shown, 1);
        keys.chars = {'a', char(200), char(127), char(31), 'b', char(128)};
        input->poll();
        EXPECT_EQ(row(2), "    a\x7f" "b");
        keys.keys = {VK_RETURN};
        keys.chars = {'z'};
        // The listener set is copied first because the handler removes itself during onKeyPressed,
        // which would change the set while it was being walked.
        for (IKeyboardNotified* l : std::set<IKeyboardNotified*>(keys.listeners)) l->onKeyPressed();
        EXPECT_EQ(vm->pendingFunction, nullptr);
        EXPECT_EQ(vm->regString, "a\x7f" "b");
        EXPECT_TRUE(keys.listeners.empty());
        // On Return the keyboard is put back as found: it is hidden only if it was hidden before.
        EXPECT_EQ(keys.hidden, wasShowing ? 0 : 1);
        EXPECT_EQ(keys.chars.size(), 1u);   // after Return: still queued
    }
}

}  // namespace

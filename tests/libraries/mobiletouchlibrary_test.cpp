// The touch and on-screen keyboard libraries without a display: their registration tables,
// the mouse as a touch and the keyboard calls, over a scripted window and keyboard.
#include "libraries/mobilekeyboardlibrary/mobilekeyboardlibrary.h"
#include "libraries/mobiletouchlibrary/mobiletouchlibrarywindows.h"
#include "libraries/textiolibrary/textiolibrary.h"
#include "tests/libraries/fakedevices.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

namespace {

// Positions of the three libraries in the harness list built below; the order here must match the
// order of the vector passed to h.
enum { touchIndex, textIndex, keyboardIndex };

class MobileTouchLibraryTest : public ::testing::Test {
protected:
    FakeWindow window;
    FakeKeyboard keys;
    // The touch library reads presses, positions, releases, buttons and clicks from window, so
    // each test scripts them by setting its fields.
    MobileTouchLibraryWindows touch{&window};
    TextIOLibrary text{nullptr, &window, &keys, nullptr};   // only its keyboard is used
    // The keyboard library is given no device; the show, hide and showing calls in the last test
    // still land on keys, which only text holds.
    MobileKeyboardLibrary keyboard;
    LibraryHarness h{{&touch, &text, &keyboard}};

    // Expects the function to exist and to raise no error, but returns the result either way so a
    // test continues after a failed expectation.
    CallResult call(int library, const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(library, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
};

TEST_F(MobileTouchLibraryTest, RegisterTheirFunctionsInOrderWithoutFlags) {
    EXPECT_EQ(describeFunctions(*h.manager.libraries[touchIndex]),
              (std::vector<std::string>{
                  "touchcount()->i", "touchid(i)->i", "touchstartx(i)->r", "touchstarty(i)->r", "touchx(i)->r",
                  "touchy(i)->r", "touching(i)->i", "newtouchid()->i", "touchstartx()->r", "touchstarty()->r",
                  "touchx()->r", "touchy()->r", "touching()->i", "accelerometerroll()->r",
                  "accelerometerpitch()->r", "accelerometertransform()->r[2]"}));
    EXPECT_EQ(describeFunctions(*h.manager.libraries[keyboardIndex]),
              (std::vector<std::string>{"showkeyboard()", "hidekeyboard()", "iskeyboardshowing()->i"}));
}

// The readings are the pixel values scaled to fractions of the window, 80/320 = 0.25 across and
// 180/240 = 0.75 down, for example. The start point is the press both while down and after
// release. The current point is window.x, y while down and the release point once up.
TEST_F(MobileTouchLibraryTest, TheLeftButtonIsTheOneTouch) {
    window.pressX = 80;
    window.pressY = 60;
    window.x = 160;
    window.y = 180;
    window.releaseX = 32;
    window.releaseY = 216;
    struct Reading {
        const char* name;
        float down, up;
    };
    const Reading readings[] = {
        {"touchstartx", 0.25f, 0.25f}, {"touchstarty", 0.25f, 0.25f},
        {"touchx", 0.5f, 0.1f},        {"touchy", 0.75f, 0.9f},
    };
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "button down" : "button up");
        // The up case still holds buttons 1 and 2 down, so only button 0 counts as the touch.
        window.buttonsDown = down ? std::set<int>{0} : std::set<int>{1, 2};
        EXPECT_EQ(call(touchIndex, "touchcount").i, down ? 1 : 0);
        // No id, 1 and -7 all read the one touch, so the argument does not select anything.
        for (const std::vector<Arg>& id : {std::vector<Arg>{}, {I(1)}, {I(-7)}}) {
            EXPECT_EQ(call(touchIndex, "touching", id).i, down ? -1 : 0);
            for (const Reading& r : readings)
                EXPECT_FLOAT_EQ(call(touchIndex, r.name, id).r, down ? r.down : r.up) << r.name;
        }
    }
    // Any index, even negative or far out of range, names touch id 1.
    for (int index : {0, 1, -3, 1000}) EXPECT_EQ(call(touchIndex, "touchid", {I(index)}).i, 1);

    // Each click the window counted is one new touch, whenever it was made.
    window.clicks = 2;
    EXPECT_EQ(call(touchIndex, "newtouchid").i, 1);
    EXPECT_EQ(call(touchIndex, "newtouchid").i, 1);
    EXPECT_EQ(call(touchIndex, "newtouchid").i, 0);
}

TEST_F(MobileTouchLibraryTest, TheDesktopNeverTilts) {
    EXPECT_EQ(call(touchIndex, "accelerometerroll").r, 0.0f);
    EXPECT_EQ(call(touchIndex, "accelerometerpitch").r, 0.0f);
    // The 4 by 4 identity matrix comes back, as the registration's two-dimensional REAL array.
    CallResult m = call(touchIndex, "accelerometertransform");
    EXPECT_EQ(m.dims, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(m.array, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

// Show and hide are forwarded on every call, so two hides count twice. iskeyboardshowing still
// answers -1 after the hides, so it reads keys.showing rather than tracking the calls.
TEST_F(MobileTouchLibraryTest, TheOnScreenKeyboardIsTheTextLibrarysKeyboard) {
    call(keyboardIndex, "showkeyboard");
    call(keyboardIndex, "hidekeyboard");
    call(keyboardIndex, "hidekeyboard");
    EXPECT_EQ(keys.shown, 1);
    EXPECT_EQ(keys.hidden, 2);
    EXPECT_EQ(call(keyboardIndex, "iskeyboardshowing").i, -1);
    keys.showing = false;
    EXPECT_EQ(call(keyboardIndex, "iskeyboardshowing").i, 0);
}

}  // namespace

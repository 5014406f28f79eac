// BASIC programs in a real output window using the mobile libraries: the background colour a
// person sees, the mouse as a touch through the window's button callback and real buttons,
// and the on-screen keyboard calls beside line input typed through the callbacks.
#include "basicglhost.h"

#include <GLFW/glfw3.h>

namespace {

using MobileLibrariesTest = BasicGlHost;   // 320 by 240 pixels

TEST_F(MobileLibrariesTest, TheBackgroundColourFillsTheWindowAtTheNextClear) {
    load(R"(
language vornic
backgroundcolor(255, 128, 0)
cls
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_TRUE(colourNear(pixelAt(5, 5), {255, 128, 0, 255}));
    EXPECT_TRUE(colourNear(pixelAt(300, 200), {255, 128, 0, 255}));
}

TEST_F(MobileLibrariesTest, ClicksArePendingTouchesWithTheirPressAndReleasePositions) {
    ASSERT_TRUE(compile(R"(
language vornic
printr touchcount(); " "; touching(); " "; touching(-4); " "; touchid(9)
printr touchstartx(); " "; touchstarty(1); " "; touchx(); " "; touchy(2)
printr newtouchid(); newtouchid(); newtouchid()
)")) << errorText;
    start(320, 240);
    drainMouseState(*display);
    ASSERT_TRUE(placeCursor(80, 60));
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    ASSERT_TRUE(placeCursor(240, 180));
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    sendMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS);   // only the left button touches
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "0 0 0 1");
    EXPECT_EQ(row(1), "0.25 0.25 0.75 0.75");
    EXPECT_EQ(row(2), "110");
}

TEST_F(MobileLibrariesTest, AHeldButtonIsATouchThatFollowsTheCursor) {
    ASSERT_TRUE(compile(R"(
language vornic
printr touchcount(); " "; touching(); " "; touchx(); " "; touchy(); " "; touchstartx(1)
)")) << errorText;
    start(320, 240);
    XTestInput x;
    ASSERT_TRUE(x.isOpen() && x.hasXTest());
    // Windows of tests running beside this one may open on top of it: raise and retry.
    bool down = false;
    for (int attempt = 0; attempt < 5 && !down; ++attempt) {
        x.movePointer(window(), 160, 120);
        x.button(1, true);
        x.sync();
        down = waitForGlfw([&] { return display->isMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT); }, 1000);
        if (!down) x.button(1, false);
    }
    ASSERT_TRUE(down);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    x.button(1, false);
    x.sync();
    EXPECT_EQ(row(0), "1 -1 0.5 0.5 0.5");
}

TEST_F(MobileLibrariesTest, TheOnScreenKeyboardIsAlwaysThereAndLineInputStillReadsTyping) {
    load(R"(
language vornic
dim a$
showkeyboard()
hidekeyboard()
printr iskeyboardshowing()
a$ = input$()
printr "["; a$; "]"; iskeyboardshowing()
)");
    ASSERT_EQ(run(), RunState::Waiting);
    type("ok");
    pressKey(GLFW_KEY_ENTER);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "-1");
    EXPECT_EQ(row(1), "ok");
    EXPECT_EQ(row(2), "[ok]-1");
}

}  // namespace

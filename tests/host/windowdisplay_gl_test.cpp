// The output window on a real X server: sizes, context, clearing and read-back, swaps,
// resizing, the hooks across reopening, failures, and the mouse through GLFW's callbacks.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "glfixture.h"
#include "xtestinput.h"

namespace {

std::string windowTitle(GLFWwindow* window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

std::vector<int> viewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

using WindowDisplayTest = GlFixture;

}  // namespace

TEST_F(WindowDisplayTest, OpensAtEachSizeAndShowsWhatIsCleared) {
    struct Case {
        int width, height;
        float r, g, b;
        Rgba expected;
    };
    const Case cases[] = {
        {320, 240, 1, 0, 0, {255, 0, 0, 255}},
        {640, 480, 0, 1, 0, {0, 255, 0, 255}},
        {800, 600, 0, 0, 1, {0, 0, 255, 255}},
        {1024, 768, 0.5f, 0.25f, 1, {128, 64, 255, 255}},
        {1280, 960, 1, 1, 1, {255, 255, 255, 255}},
    };
    int swaps = 0;
    display->afterSwap.push_back([&] { ++swaps; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        openWindow(c.width, c.height);
        EXPECT_EQ(display->width(), c.width);
        EXPECT_EQ(display->height(), c.height);
        EXPECT_EQ(windowTitle(window()), "Vornimo Windows Runtime");

        glClearColor(c.r, c.g, c.b, 1);
        display->clear();
        int before = swaps;
        display->swapBuffers();
        EXPECT_EQ(swaps, before + 1);
        // Read after the swap: the read-back framebuffer keeps what was drawn.
        for (auto [x, y] : {std::pair{0, 0}, {c.width - 1, c.height - 1}, {c.width / 2, 7}})
            EXPECT_TRUE(colourNear(pixelAt(x, y), c.expected, 1)) << "at " << x << "," << y;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(WindowDisplayTest, ContextIsCoreForwardCompatibleWithViewportAtWindowSize) {
    display->createWindow(400, 300);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "an error left over from creation";
    EXPECT_EQ(glfwGetCurrentContext(), window());
    GLint major = 0, profile = 0, flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_GE(major, 3);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT);
    EXPECT_EQ(glfwGetWindowMonitor(window()), nullptr);
    EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 400, 300}));
}

TEST_F(WindowDisplayTest, ResizingSetsTheViewportToTheNewSize) {
    openWindow(320, 240);
    glfwSetWindowSize(window(), 500, 350);
    // The size callback sets the viewport as the new size arrives.
    EXPECT_TRUE(waitForGlfw([&] { return viewport() == std::vector<int>{0, 0, 500, 350}; }));
    EXPECT_EQ(display->width(), 500);
    EXPECT_EQ(display->height(), 350);

    bindReadbackFramebuffer();
    glClearColor(0, 1, 1, 1);
    display->clear();
    EXPECT_TRUE(colourNear(pixelAt(499, 349), {0, 255, 255, 255}));
}

namespace {
// Closing hooks also run when the fixture closes the window, so what they record outlives
// the test body.
class WindowHooksTest : public GlFixture {
protected:
    std::vector<std::string> log;
    std::vector<GLFWwindow*> created, closing;
};
}  // namespace

TEST_F(WindowHooksTest, ReopeningClosesTheOldWindowBeforeTheNewOneExists) {
    display->windowCreated.push_back([&](GLFWwindow* w) {
        log.push_back("created");
        created.push_back(w);
        EXPECT_EQ(w, display->window);
        EXPECT_EQ(glfwGetCurrentContext(), w);
    });
    display->windowCreated.push_back([&](GLFWwindow*) { log.push_back("created second"); });
    display->windowClosing.push_back([&](GLFWwindow* w) {
        log.push_back("closing");
        closing.push_back(w);
        EXPECT_EQ(w, display->window) << "the window still exists while it closes";
    });

    display->createWindow(320, 240);
    GLFWwindow* first = window();
    display->createWindow(640, 480);
    EXPECT_EQ(log, (std::vector<std::string>{"created", "created second", "closing", "created",
                                             "created second"}));
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0], first);
    EXPECT_EQ(created.back(), window());
    EXPECT_EQ(display->width(), 640);

    display->destroyWindow();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(closing.size(), 2u);
    display->destroyWindow();  // nothing open: no hooks
    EXPECT_EQ(closing.size(), 2u);

    // With no window the display answers without touching GLFW.
    int swaps = 0;
    display->afterSwap.push_back([&] { ++swaps; });
    EXPECT_EQ(display->width(), 0);
    EXPECT_EQ(display->height(), 0);
    display->swapBuffers();
    display->clear();
    EXPECT_EQ(swaps, 0);
    double x = 1, y = 1;
    display->cursorPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(display->isMouseButtonDown(0));

    openWindow(200, 100);  // and it opens again
    glClearColor(1, 1, 0, 1);
    display->clear();
    EXPECT_TRUE(colourNear(pixelAt(100, 50), {255, 255, 0, 255}));
}

TEST(WindowDisplayLifetime, DestroyingTheDisplayClosesItsWindowWithoutClosingHooks) {
    int created = 0, closing = 0;
    {
        GlfwWindowDisplay display;
        openWindowsWithoutFocus();
        display.windowCreated.push_back([&](GLFWwindow*) { ++created; });
        display.windowClosing.push_back([&](GLFWwindow*) { ++closing; });
        display.createWindow(160, 120);
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(closing, 0);
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);

    GlfwWindowDisplay again;  // a later display opens its own window
    again.createWindow(160, 120);
    EXPECT_NE(again.window, nullptr);
    again.destroyWindow();
}

namespace {

class FailingDisplay : public GlfwWindowDisplay {
public:
    bool fail = false;
    GLFWwindow* createGlfwWindow(int width, int height) override {
        return fail ? nullptr : GlfwWindowDisplay::createGlfwWindow(width, height);
    }
};

// A window without a GL context, so GLEW finds no GL to initialise.
class ContextlessDisplay : public GlfwWindowDisplay {
public:
    GLFWwindow* createGlfwWindow(int width, int height) override {
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        GLFWwindow* w = glfwCreateWindow(width, height, title, nullptr, nullptr);
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
        return w;
    }
};

template <typename F>
std::string thrownText(F f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(WindowDisplayFailures, WindowThatCannotBeCreatedLeavesNoneOpen) {
    FailingDisplay display;
    openWindowsWithoutFocus();
    std::vector<std::string> log;
    display.windowCreated.push_back([&](GLFWwindow*) { log.push_back("created"); });
    display.windowClosing.push_back([&](GLFWwindow*) { log.push_back("closing"); });
    display.createWindow(160, 120);
    display.fail = true;
    EXPECT_EQ(thrownText([&] { display.createWindow(320, 240); }), "glfwCreateWindow() failed");
    EXPECT_EQ(display.window, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"created", "closing"}));
    display.destroyWindow();  // nothing left to close
    EXPECT_EQ(log.size(), 2u);
}

TEST(WindowDisplayFailures, GlewFailureKeepsTheWindowOpenWithoutCreatedHooks) {
    ContextlessDisplay display;
    openWindowsWithoutFocus();
    int created = 0, closing = 0;
    display.windowCreated.push_back([&](GLFWwindow*) { ++created; });
    display.windowClosing.push_back([&](GLFWwindow*) { ++closing; });
    EXPECT_EQ(thrownText([&] { display.createWindow(320, 240); }),
              reinterpret_cast<const char*>(glewGetErrorString(GLEW_ERROR_NO_GL_VERSION)));
    EXPECT_NE(display.window, nullptr);
    EXPECT_EQ(created, 0);
    display.destroyWindow();
    EXPECT_EQ(closing, 1);
}

TEST(WindowDisplayFailuresDeathTest, NoDisplayServerMeansGlfwInitFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, GLFW not yet set up
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            try {
                GlfwWindowDisplay display;
            } catch (const std::runtime_error& e) {
                std::fprintf(stderr, "thrown: %s\n", e.what());
                std::exit(0);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "thrown: glfwInit\\(\\) failed");
}

// ---- the mouse ----

TEST_F(WindowDisplayTest, WheelGivesWholeStepsAndKeepsTheFraction) {
    openWindow(320, 240);
    // One running accumulator: each row scrolls, then takes the whole steps.
    struct Step {
        double x, y;
        int taken;
    };
    const Step steps[] = {
        {0, 0.4, 0}, {0, 0.4, 0}, {0, 0.4, 1},  // 1.2: one step, 0.2 kept
        {0, -0.2, 0},                           // back to 0
        {0, 2.75, 2},                           // 0.75 kept
        {0, -2.25, -1},                         // -1.5 rounds toward zero, -0.5 kept
        {0, 0.5, 0},                            // back to 0
        {0, -3, -3},
        {9, 0, 0},                              // sideways scrolling is ignored
    };
    for (const Step& step : steps) {
        sendScroll(step.x, step.y);
        EXPECT_EQ(display->takeWheelDelta(), step.taken) << "after scrolling " << step.y;
    }
}

TEST_F(WindowDisplayTest, LeftPressesCountClicksAndRecordPositions) {
    openWindow(320, 240);
    ASSERT_TRUE(placeCursor(30, 40));
    for (int i = 0; i < 3; ++i) {
        sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
        sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    }
    EXPECT_TRUE(display->takeClick());
    EXPECT_TRUE(display->takeClick());
    EXPECT_TRUE(display->takeClick());
    EXPECT_FALSE(display->takeClick());

    ASSERT_TRUE(placeCursor(100, 150));
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    ASSERT_TRUE(placeCursor(200, 60));
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    double x, y;
    display->lastPressPosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 150);
    display->lastReleasePosition(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 60);
    display->cursorPosition(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 60);

    // Right and middle buttons, and other actions, change neither positions nor clicks.
    drainMouseState(*display);
    ASSERT_TRUE(placeCursor(5, 6));
    for (int button : {GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE, 3}) {
        sendMouseButton(button, GLFW_PRESS);
        sendMouseButton(button, GLFW_RELEASE);
    }
    sendMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_REPEAT);
    EXPECT_FALSE(display->takeClick());
    display->lastPressPosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 150);
    display->lastReleasePosition(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 60);

    // The mouse state survives the window.
    openWindow(320, 240);
    display->lastPressPosition(&x, &y);
    EXPECT_EQ(x, 100);
}

TEST_F(WindowDisplayTest, ButtonStateComesFromRealButtons) {
    openWindow(320, 240);
    XTestInput x;
    ASSERT_TRUE(x.isOpen() && x.hasXTest());
    struct Case {
        unsigned int xButton;
        int button;
    };
    for (Case c : {Case{3, 1}, Case{2, 2}, Case{1, 0}}) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        drainMouseState(*display);
        // Windows of tests running beside this one may open on top of it: raise and retry.
        bool down = false;
        for (int attempt = 0; attempt < 5 && !down; ++attempt) {
            x.movePointer(window(), 50, 60);
            x.button(c.xButton, true);
            x.sync();
            down = waitForGlfw([&] { return display->isMouseButtonDown(c.button); }, 1000);
            x.button(c.xButton, false);
            x.sync();
        }
        EXPECT_TRUE(down);
        EXPECT_TRUE(waitForGlfw([&] { return !display->isMouseButtonDown(c.button); }));
        EXPECT_EQ(display->takeClick(), c.button == 0);
    }
    for (int button : {3, -1, 100})
        EXPECT_FALSE(display->isMouseButtonDown(button));
}

TEST_F(WindowDisplayTest, FocusChangesReachTheFocusHooks) {
    openWindow(320, 240);
    // A window manager may have given the new window the focus: it goes elsewhere first, so
    // the loss below is one.
    XTestInput x;
    ASSERT_TRUE(x.isOpen());
    x.focusElsewhere();
    x.sync();
    XSync(glfwGetX11Display(), False);
    glfwPollEvents();
    std::vector<std::pair<GLFWwindow*, int>> seen;
    display->focusChanged.push_back([&](GLFWwindow* w, int focused) { seen.push_back({w, focused}); });
    sendFocus(1);
    sendFocus(0);
    EXPECT_EQ(seen, (std::vector<std::pair<GLFWwindow*, int>>{{window(), 1}, {window(), 0}}));

    // A window that no display made is ignored.
    GLFWwindowfocusfun callback = glfwSetWindowFocusCallback(window(), nullptr);
    glfwSetWindowFocusCallback(window(), callback);
    GLFWwindow* stranger = glfwCreateWindow(50, 50, "stranger", nullptr, nullptr);
    ASSERT_NE(stranger, nullptr);
    callback(stranger, 1);
    glfwDestroyWindow(stranger);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(WindowDisplayTest, RedrawRequestsReachTheRefreshHooks) {
    openWindow(320, 240);
    std::vector<std::string> order;
    display->refreshNeeded.push_back([&](GLFWwindow* w) {
        EXPECT_EQ(w, window());
        order.push_back("refresh");
    });
    GLFWwindowrefreshfun callback = glfwSetWindowRefreshCallback(window(), nullptr);
    glfwSetWindowRefreshCallback(window(), callback);
    ASSERT_NE(callback, nullptr);
    callback(window());
    callback(window());
    EXPECT_EQ(order, (std::vector<std::string>{"refresh", "refresh"}));

    // A window that no display made is ignored.
    GLFWwindow* stranger = glfwCreateWindow(50, 50, "stranger", nullptr, nullptr);
    ASSERT_NE(stranger, nullptr);
    callback(stranger);
    glfwDestroyWindow(stranger);
    EXPECT_EQ(order.size(), 2u);
}

// Without a window manager the X focus follows the pointer until a window takes it: a window
// that opens under the pointer and takes the focus is handed the pointer's focus first and
// loses it the moment it holds the focus itself. That is no loss of focus.
TEST_F(WindowDisplayTest, AWindowThatOpensUnderThePointerAndTakesTheFocusLosesNone) {
    XTestInput x;
    ASSERT_TRUE(x.isOpen() && x.hasXTest());
    std::vector<int> seen;
    display->focusChanged.push_back([&](GLFWwindow*, int focused) { seen.push_back(focused); });
    glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("window " + std::to_string(run));
        x.focusFollowsPointer();
        x.movePointerOnScreen(100, 100);  // where a window opens without a window manager
        x.sync();
        seen.clear();
        openWindow(320, 240);
        ASSERT_TRUE(waitForGlfw([&] { return !seen.empty() && seen.back() == 1; }));
        // Every event the server made so far, handled.
        XSync(glfwGetX11Display(), False);
        glfwPollEvents();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0);
    }

    // A real loss still reaches the hooks.
    seen.clear();
    x.focusElsewhere();
    EXPECT_TRUE(waitForGlfw([&] { return !seen.empty() && seen.back() == 0; }));
}

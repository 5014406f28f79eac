// A real output window for GL tests under Xvfb: the hooks the main window installs, pixels
// read back through a framebuffer object, and synthetic input through the callbacks GLFW has
// installed on the window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "host/glfwwindowdisplay.h"
#include "xtestinput.h"

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const Rgba& c);

// Each channel within the tolerance (linear filtering and blending round a little).
::testing::AssertionResult colourNear(const Rgba& actual, const Rgba& expected,
                                      int tolerance = 2);

// Pumps GLFW by hand until the condition holds; false after timeoutMs.
bool waitForGlfw(const std::function<bool()>& condition, int timeoutMs = 3000);

// Windows opened from now on do not take the input focus when they appear: GL tests run side
// by side on one X server, and a test that sends real key events needs to keep its focus.
// Call after the first display exists (GLFW is set up then); the fixture does it.
void openWindowsWithoutFocus();

// The mouse state is process-wide: take the pending clicks and whole wheel steps earlier tests
// left (a wheel fraction below one step stays).
void drainMouseState(IWindowDisplay& display);

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Always closes the window through destroyWindow, so every GL object is released in its own
    // context before the context goes. Closing hooks a test adds run here too: what they touch
    // must be fixture members, not the test body's locals.
    void TearDown() override;

    // Opens the output window and binds a read-back framebuffer of its size.
    void openWindow(int width, int height);
    GLFWwindow* window() const { return display->window; }

    // Makes a framebuffer (RGBA8 and depth) of the window's current size the draw target and
    // sets the viewport to it. The host binds no framebuffer itself, so everything drawn lands
    // here and can still be read after a swap.
    void bindReadbackFramebuffer();
    // The colour at (x, y), counted from the top-left as a person sees the window.
    Rgba pixelAt(int x, int y);

    // Derived fixtures build their GL objects here, after the vertex array, and release them
    // before it goes.
    virtual void contextCreated(GLFWwindow* /*window*/) {}
    virtual void contextClosing(GLFWwindow* /*window*/) {}

    // Synthetic input through the callbacks installed on the open window.
    void sendKey(int glfwKey, int action);
    void sendChar(unsigned int codePoint);
    void sendMouseButton(int button, int action);
    void sendScroll(double xOffset, double yOffset);
    void sendFocus(int focused);
    // Gives the window input focus and puts the cursor at (x, y); GLFW moves the cursor only
    // for a focused window. Holds the X input lock until the test ends, since parallel tests
    // share the X server's pointer and focus.
    bool placeCursor(double x, double y);

    std::unique_ptr<GlfwWindowDisplay> display;

private:
    void releaseFramebuffer();

    std::unique_ptr<XInputLock> inputLock;

    unsigned int vertexArray = 0;
    unsigned int framebuffer = 0, colourBuffer = 0, depthBuffer = 0;
    int framebufferWidth = 0, framebufferHeight = 0;
};

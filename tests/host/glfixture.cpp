// The GL test fixture: a real output window with the main window's hooks, framebuffer
// read-back and synthetic input.
#include "glfixture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

void drainGlErrors() {
    // At most 16 reads, so this cannot loop if errors keep being reported; it clears errors from
    // context creation before the tests check glGetError.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// GLFW hands back the callback it replaces, which is how a test finds the installed one.
template <typename Callback>
Callback installed(Callback (*set)(GLFWwindow*, Callback), GLFWwindow* window) {
    // Setting null returns the current callback, which is then put back at once; no callback is
    // installed between the two calls.
    Callback callback = set(window, nullptr);
    set(window, callback);
    return callback;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

::testing::AssertionResult colourNear(const Rgba& actual, const Rgba& expected, int tolerance) {
    // Each channel must lie within tolerance inclusive; with tolerance 8, 247 against 255 passes
    // and 246 fails.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
        && std::abs(actual.b - expected.b) <= tolerance
        && std::abs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual << " expected " << expected
                                         << " within " << tolerance;
}

bool waitForGlfw(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before each wait, so one that already holds returns at once, and one
    // met by the last wait still counts after the deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Processes GLFW events in waits of at most 10 ms until the condition holds or the
        // deadline passes.
        glfwWaitEventsTimeout(0.01);
    }
    return true;
}

void openWindowsWithoutFocus() {
    // The hint stays in force for every window GLFW creates afterwards, so opening a test window
    // does not take the focus.
    glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
}

void drainMouseState(IWindowDisplay& display) {
    // Empties queued wheel movement and clicks so a test starts without mouse input left over from
    // an earlier one.
    while (display.takeWheelDelta() != 0) {
    }
    while (display.takeClick()) {
    }
}

void GlFixture::SetUp() {
    display = std::make_unique<GlfwWindowDisplay>();
    openWindowsWithoutFocus();
    // The hooks are registered before any window exists, so every window opened later gets a
    // vertex array and the subclass's contextCreated.
    display->windowCreated.push_back([this](GLFWwindow* window) {
        // The core profile draws nothing without a bound vertex array.
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        drainGlErrors();
        contextCreated(window);
    });
    display->windowClosing.push_back([this](GLFWwindow* window) {
        // The subclass's cleanup runs first, while the read-back framebuffer and vertex array
        // still exist.
        contextClosing(window);
        releaseFramebuffer();
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
    });
    drainMouseState(*display);
}

void GlFixture::TearDown() {
    if (display) {
        // Destroying here runs the closing hook while the fixture is still alive.
        display->destroyWindow();
        display.reset();
    }
    // The input lock taken by placeCursor is held until here.
    inputLock.reset();
}

void GlFixture::openWindow(int width, int height) {
    // createWindow runs the windowCreated hooks; the read-back framebuffer is then sized to the
    // new window.
    display->createWindow(width, height);
    bindReadbackFramebuffer();
}

void GlFixture::bindReadbackFramebuffer() {
    // Any earlier framebuffer is released first, so calling this again does not leave its objects
    // behind.
    releaseFramebuffer();
    framebufferWidth = display->width();
    framebufferHeight = display->height();
    glGenRenderbuffers(1, &colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, framebufferWidth, framebufferHeight);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, framebufferWidth,
                          framebufferHeight);
    glGenFramebuffers(1, &framebuffer);
    // The framebuffer stays bound, so every draw goes into it and pixelAt reads it rather than the
    // window.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, framebufferWidth, framebufferHeight);
}

void GlFixture::releaseFramebuffer() {
    // A framebuffer name of 0 means none is held, so a second call does nothing.
    if (framebuffer == 0)
        return;
    // The default framebuffer is bound again before the objects are deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colourBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    framebuffer = colourBuffer = depthBuffer = 0;
}

Rgba GlFixture::pixelAt(int x, int y) {
    unsigned char texel[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Alignment 1 so a single 4-byte read is packed with no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so y is flipped: in a 32-pixel-high frame, y 0 reads row 31.
    glReadPixels(x, framebufferHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return Rgba{texel[0], texel[1], texel[2], texel[3]};
}

void GlFixture::sendKey(int glfwKey, int action) {
    // The installed callback is called directly, without going through the window system; a
    // missing one fails the assertion and returns early.
    GLFWkeyfun callback = installed(glfwSetKeyCallback, window());
    ASSERT_NE(callback, nullptr) << "no key callback installed";
    callback(window(), glfwKey, 0, action, 0);
}

void GlFixture::sendChar(unsigned int codePoint) {
    GLFWcharfun callback = installed(glfwSetCharCallback, window());
    ASSERT_NE(callback, nullptr) << "no character callback installed";
    callback(window(), codePoint);
}

void GlFixture::sendMouseButton(int button, int action) {
    GLFWmousebuttonfun callback = installed(glfwSetMouseButtonCallback, window());
    ASSERT_NE(callback, nullptr) << "no mouse button callback installed";
    callback(window(), button, action, 0);
}

void GlFixture::sendScroll(double xOffset, double yOffset) {
    GLFWscrollfun callback = installed(glfwSetScrollCallback, window());
    ASSERT_NE(callback, nullptr) << "no scroll callback installed";
    callback(window(), xOffset, yOffset);
}

void GlFixture::sendFocus(int focused) {
    GLFWwindowfocusfun callback = installed(glfwSetWindowFocusCallback, window());
    ASSERT_NE(callback, nullptr) << "no focus callback installed";
    callback(window(), focused);
}

bool GlFixture::placeCursor(double x, double y) {
    // The lock is made on first use and kept until TearDown.
    if (!inputLock)
        inputLock = std::make_unique<XInputLock>();
    // Up to 10 tries, each focusing the window and waiting up to 500 ms for the focus before
    // moving the cursor.
    for (int attempt = 0; attempt < 10; ++attempt) {
        glfwFocusWindow(window());
        if (!waitForGlfw([&] { return glfwGetWindowAttrib(window(), GLFW_FOCUSED) != 0; }, 500))
            continue;
        glfwSetCursorPos(window(), x, y);
        double cx = -1, cy = -1;
        glfwGetCursorPos(window(), &cx, &cy);
        // Succeeds only when the position read back matches exactly; false after 10 tries that do
        // not.
        if (cx == x && cy == y)
            return true;
    }
    return false;
}

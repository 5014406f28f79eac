// The output window: GLFW set-up, window creation with its GL context, the mouse state and
// the hook lists.
#include "host/glfwwindowdisplay.h"

#include "base/debuglog.h"
#include "platform/glfwstartup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// GLFW's callbacks are plain functions, so the state they feed is process-wide.
std::map<GLFWwindow*, GlfwWindowDisplay*> displayByWindow;

// The mouse state outlives windows: it is never reset when one closes or opens.
double wheelAccumulator = 0.0;
double pressX = 0.0, pressY = 0.0;
double releaseX = 0.0, releaseY = 0.0;
int pendingClicks = 0;

// An error left behind by GLEW's initialisation must not reach a program's first error query;
// bounded because a broken context may keep answering with one.
constexpr int maxStaleGlErrors = 16;

template <typename Hooks, typename... Args>
void runHooks(const Hooks& hooks, Args... args) {
    // By index and on a copy of each hook, so a hook may append hooks while the list runs.
    for (size_t i = 0; i < hooks.size(); ++i) {
        auto hook = hooks[i];
        hook(args...);
    }
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int /*mods*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT)
        return;
    if (action == GLFW_PRESS) {
        glfwGetCursorPos(window, &pressX, &pressY);
        ++pendingClicks;
    } else if (action == GLFW_RELEASE) {
        glfwGetCursorPos(window, &releaseX, &releaseY);
    }
}

void scrollCallback(GLFWwindow* /*window*/, double /*xOffset*/, double yOffset) {
    wheelAccumulator += yOffset;
}

void focusCallback(GLFWwindow* window, int focused) {
    auto it = displayByWindow.find(window);
    if (it == displayByWindow.end())
        return;
    // Without a window manager X lends a new window the focus of the pointer over it and takes
    // that back as the window takes the focus itself: a loss the window never felt.
    if (!focused && glfwGetWindowAttrib(window, GLFW_FOCUSED))
        return;
    GlfwWindowDisplay* display = it->second;
    runHooks(display->focusChanged, display->window, focused);
}

void refreshCallback(GLFWwindow* window) {
    auto it = displayByWindow.find(window);
    if (it == displayByWindow.end())
        return;
    runHooks(it->second->refreshNeeded, window);
}

void sizeCallback(GLFWwindow* /*window*/, int width, int height) {
    glViewport(0, 0, width, height);
}

}  // namespace

GlfwWindowDisplay::GlfwWindowDisplay() {
    if (!platform::startGlfw()) {
        // GLFW's own reason (the display it could not open) goes to the log beside the text.
        const char* reason = nullptr;
        glfwGetError(&reason);
        if (reason) debugOutputError(std::string("glfwInit() failed: ") + reason);
        throw std::runtime_error("glfwInit() failed");
    }
}

GlfwWindowDisplay::~GlfwWindowDisplay() {
    if (window) {
        displayByWindow.erase(window);
        glfwDestroyWindow(window);
        window = nullptr;
    }
}

void GlfwWindowDisplay::createWindow(int width, int height) {
    destroyWindow();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    window = createGlfwWindow(width, height);
    if (!window)
        throw std::runtime_error("glfwCreateWindow() failed");
    displayByWindow[window] = this;
    glfwMakeContextCurrent(window);

    // Key and character callbacks belong to the keyboard, which installs them itself.
    glfwSetScrollCallback(window, scrollCallback);
    glfwSetMouseButtonCallback(window, mouseButtonCallback);
    glfwSetWindowFocusCallback(window, focusCallback);
    glfwSetWindowSizeCallback(window, sizeCallback);
    glfwSetWindowRefreshCallback(window, refreshCallback);

    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    if (status != GLEW_OK)
        throw std::runtime_error(reinterpret_cast<const char*>(glewGetErrorString(status)));
    for (int i = 0; i < maxStaleGlErrors && glGetError() != GL_NO_ERROR; ++i) {
    }

    runHooks(windowCreated, window);
}

void GlfwWindowDisplay::destroyWindow() {
    if (!window)
        return;
    runHooks(windowClosing, window);
    displayByWindow.erase(window);
    glfwDestroyWindow(window);
    window = nullptr;
}

int GlfwWindowDisplay::width() {
    if (!window)
        return 0;
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    return w;
}

int GlfwWindowDisplay::height() {
    if (!window)
        return 0;
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    return h;
}

void GlfwWindowDisplay::swapBuffers() {
    if (!window)
        return;
    glfwSwapBuffers(window);
    runHooks(afterSwap);
}

void GlfwWindowDisplay::clear() {
    if (!window)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlfwWindowDisplay::setClearColour(float red, float green, float blue) {
    // Asking GLFW before it is set up only reports an error, which nothing here listens to.
    if (glfwGetCurrentContext())
        glClearColor(red, green, blue, 1.0f);
}

void GlfwWindowDisplay::cursorPosition(double* x, double* y) {
    *x = 0.0;
    *y = 0.0;
    if (window)
        glfwGetCursorPos(window, x, y);
}

bool GlfwWindowDisplay::isMouseButtonDown(int button) {
    if (!window || button < 0 || button > 2)
        return false;
    // GLFW numbers its left, right and middle buttons 0, 1 and 2 as well.
    return glfwGetMouseButton(window, button) == GLFW_PRESS;
}

int GlfwWindowDisplay::takeWheelDelta() {
    double a = wheelAccumulator;
    double whole = a >= 0 ? std::floor(a) : -std::floor(-a);
    wheelAccumulator = a - whole;
    return static_cast<int>(whole);
}

void GlfwWindowDisplay::lastPressPosition(double* x, double* y) {
    *x = pressX;
    *y = pressY;
}

void GlfwWindowDisplay::lastReleasePosition(double* x, double* y) {
    *x = releaseX;
    *y = releaseY;
}

bool GlfwWindowDisplay::takeClick() {
    if (pendingClicks <= 0)
        return false;
    --pendingClicks;
    return true;
}

GLFWwindow* GlfwWindowDisplay::createGlfwWindow(int width, int height) {
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

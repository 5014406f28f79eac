// The output window: one GLFW window with an OpenGL 3.3 core context in which BASIC programs
// draw, with hook lists through which other parts build and release their GL objects.
#pragma once

#include <functional>
#include <vector>

#include "host/iwindowdisplay.h"

class GlfwWindowDisplay : public IWindowDisplay {
public:
    GLFWwindow* window = nullptr;  // null while no window is open

    // Run in append order; nothing removes a hook, so a hook must stay valid as long as the
    // display lives.
    std::vector<std::function<void(GLFWwindow*)>> windowCreated;  // window and context ready
    std::vector<std::function<void(GLFWwindow*)>> windowClosing;  // before the window goes
    std::vector<std::function<void()>> afterSwap;
    std::vector<std::function<void(GLFWwindow*, int focused)>> focusChanged;
    // The window system lost what the window showed (exposed, restored, resized): whoever
    // knows what it should show draws it again.
    std::vector<std::function<void(GLFWwindow*)>> refreshNeeded;

    static constexpr const char* title = "Vornimo Windows Runtime";

    GlfwWindowDisplay();  // throws "glfwInit() failed"
    // Destroys an open window without the closing hooks.
    ~GlfwWindowDisplay();
    GlfwWindowDisplay(const GlfwWindowDisplay&) = delete;
    GlfwWindowDisplay& operator=(const GlfwWindowDisplay&) = delete;

    // Closes any open window, opens a new one and makes its context current; throws
    // "glfwCreateWindow() failed" or GLEW's error text.
    void createWindow(int width, int height);
    void destroyWindow();

    // Without an open window the size is 0 and swapping or clearing does nothing.
    int width() override;
    int height() override;
    void swapBuffers() override;
    void clear() override;
    // The colour every later clear of the current context fills with; nothing while no
    // context is current (no window has opened yet, or the caller has none).
    static void setClearColour(float red, float green, float blue);

    void cursorPosition(double* x, double* y) override;
    bool isMouseButtonDown(int button) override;
    int takeWheelDelta() override;
    void lastPressPosition(double* x, double* y) override;
    void lastReleasePosition(double* x, double* y) override;
    bool takeClick() override;
    GLFWwindow* createGlfwWindow(int width, int height) override;
};

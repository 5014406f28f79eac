// The output window as the input libraries and the main window see it: a display with the
// mouse and window creation. Positions are client-area pixels, origin top-left, y downwards.
#pragma once

#include "host/idisplay.h"

struct GLFWwindow;

class IWindowDisplay : public IDisplay {
public:
    virtual void cursorPosition(double* x, double* y) = 0;
    // 0 left, 1 right, 2 middle; any other number is never down.
    virtual bool isMouseButtonDown(int button) = 0;
    // Whole wheel steps since the last call; the fraction is kept for the next one.
    virtual int takeWheelDelta() = 0;
    virtual void lastPressPosition(double* x, double* y) = 0;
    virtual void lastReleasePosition(double* x, double* y) = 0;
    // One pending left click, counted when the button went down.
    virtual bool takeClick() = 0;
    virtual GLFWwindow* createGlfwWindow(int width, int height) = 0;

protected:
    ~IWindowDisplay() = default;
};

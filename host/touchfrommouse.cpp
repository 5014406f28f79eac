// The mouse as a single touch.
#include "host/touchfrommouse.h"

#include "host/iwindowdisplay.h"

namespace {
// With no window the size is 0; a program then sees 0 rather than infinity or NaN.
float fraction(double position, int size) {
    return size > 0 ? static_cast<float>(position / size) : 0.0f;
}
}  // namespace

TouchFromMouse::TouchFromMouse(IWindowDisplay& display) : display(display) {}

float TouchFromMouse::startX() {
    double px, py;
    display.lastPressPosition(&px, &py);
    return fraction(px, display.width());
}

float TouchFromMouse::startY() {
    double px, py;
    display.lastPressPosition(&px, &py);
    return fraction(py, display.height());
}

float TouchFromMouse::x() {
    double px, py;
    currentPosition(&px, &py);
    return fraction(px, display.width());
}

float TouchFromMouse::y() {
    double px, py;
    currentPosition(&px, &py);
    return fraction(py, display.height());
}

void TouchFromMouse::currentPosition(double* px, double* py) {
    if (display.isMouseButtonDown(0))
        display.cursorPosition(px, py);
    else
        display.lastReleasePosition(px, py);
}

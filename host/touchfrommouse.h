// The output window's mouse presented as one touch for the touch library: positions as
// fractions of the window size, 0 to 1 inside the window.
#pragma once

class IWindowDisplay;

class TouchFromMouse {
public:
    explicit TouchFromMouse(IWindowDisplay& display);

    // Where the last left press began.
    float startX();
    float startY();
    // The live cursor while the left button is down, else where it was last released.
    float x();
    float y();

private:
    void currentPosition(double* px, double* py);

    IWindowDisplay& display;
};

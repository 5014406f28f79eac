// The touch library on the desktop: the left mouse button is the one touch, always id 1;
// there is no accelerometer, so the device never tilts.
#pragma once

#include "host/touchfrommouse.h"
#include "libraries/mobiletouchlibrary/mobiletouchlibrary.h"

class IWindowDisplay;

class MobileTouchLibraryWindows : public MobileTouchLibrary {
public:
    explicit MobileTouchLibraryWindows(IWindowDisplay* display);

    // 1 while the left button is down, else 0.
    int touchCount() override;
    int touchId(int index) override;
    bool isTouching(int id) override;
    float touchStartX(int id) override;
    float touchStartY(int id) override;
    float touchX(int id) override;
    float touchY(int id) override;
    // 1 for each left click the window counted, else 0.
    int newTouchId() override;
    float accelerometerRoll() override;
    float accelerometerPitch() override;
    void accelerometerTransform(float matrix[16]) override;

    IWindowDisplay* display;   // not owned
    TouchFromMouse touch;
};

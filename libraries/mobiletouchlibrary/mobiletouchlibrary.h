// The touch library: touches, their start and current positions as fractions of the window,
// new touches, and the accelerometer. Each platform answers through its own derived class.
#pragma once

#include "libraries/localplugin.h"

class MobileTouchLibrary : public LocalPlugin {
public:
    ~MobileTouchLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;

    // Set by the derived class's constructor.
    static MobileTouchLibrary* instance;

    // Touch ids are those that touchId and newTouchId hand out; 0 means none.
    virtual int touchCount() = 0;
    virtual int touchId(int index) = 0;
    virtual bool isTouching(int id) = 0;
    virtual float touchStartX(int id) = 0;
    virtual float touchStartY(int id) = 0;
    virtual float touchX(int id) = 0;
    virtual float touchY(int id) = 0;
    // The id of a touch that began since the last call, or 0.
    virtual int newTouchId() = 0;
    virtual float accelerometerRoll() = 0;
    virtual float accelerometerPitch() = 0;
    // A 4 by 4 matrix, column by column.
    virtual void accelerometerTransform(float matrix[16]) = 0;
};

// What the 2D drawing layer needs of the output window: its size, presenting a frame and
// clearing it.
#pragma once

class IDisplay {
public:
    virtual int width() = 0;
    virtual int height() = 0;
    virtual void swapBuffers() = 0;
    virtual void clear() = 0;

protected:
    ~IDisplay() = default;  // owned by value, never deleted through the interface
};

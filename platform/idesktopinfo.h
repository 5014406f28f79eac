// Facts about the user's desktop that programs may ask for: the primary screen's size.
#pragma once

class IDesktopInfo {
public:
    // Pixels; 0 when there is no screen.
    virtual int primaryScreenWidth() = 0;
    virtual int primaryScreenHeight() = 0;

protected:
    ~IDesktopInfo() = default;
};

// A listener told when a character was typed or a key pressed; it reads the keyboard's
// queues itself.
#pragma once

class IKeyboardNotified {
public:
    virtual void onCharTyped() = 0;
    virtual void onKeyPressed() = 0;

protected:
    ~IKeyboardNotified() = default;  // never deleted through the interface
};

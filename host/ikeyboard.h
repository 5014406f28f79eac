// The keyboard as BASIC programs read it: typed characters, pressed keys as virtual-key
// codes, which keys are down, and listeners. On a phone it would also show an on-screen
// keyboard.
#pragma once

class IKeyboardNotified;

class IKeyboard {
public:
    virtual bool isKeyboardShowing() = 0;
    virtual void showKeyboard() = 0;
    virtual void hideKeyboard() = 0;
    virtual void addListener(IKeyboardNotified* listener) = 0;
    virtual void removeListener(IKeyboardNotified* listener) = 0;
    // The oldest typed character, 0 when none.
    virtual char getNextChar() = 0;
    // The oldest pressed key's virtual-key code, 0 when none.
    virtual int getNextScanKey() = 0;
    // Letters by their upper-case code, digits and punctuation by their own code.
    virtual bool isCharKeyDown(char c) = 0;
    virtual bool isScanKeyDown(int virtualKey) = 0;
    virtual void clearKeyQueues() = 0;
    virtual ~IKeyboard() = default;
};

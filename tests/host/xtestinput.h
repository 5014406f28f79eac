// Real X input for tests, sent over a connection of its own as another client would: a
// window-manager close request, focus, and XTest key, pointer and button events.
#pragma once

#include "xinputlock.h"

struct GLFWwindow;
struct _XDisplay;

class XTestInput {
public:
    XTestInput();  // connects to $DISPLAY; check isOpen()
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool isOpen() const { return connection != nullptr; }
    bool hasXTest() const { return xtest; }

    // A WM_DELETE_WINDOW client message, as a window manager sends when the user closes it.
    void requestClose(GLFWwindow* window);
    void focus(GLFWwindow* window);
    // The focus goes to whichever window the pointer is in, as at the X server's start.
    void focusFollowsPointer();
    // The focus goes to a window of this connection's own, as when the user switches to
    // another program.
    void focusElsewhere();
    // keySym is an X key symbol such as XK_Escape.
    void key(unsigned long keySym, bool down);
    // Raises the window and moves the pointer to (x, y) inside its client area.
    void movePointer(GLFWwindow* window, int x, int y);
    void movePointerOnScreen(int x, int y);
    // X numbers the buttons 1 left, 2 middle, 3 right.
    void button(unsigned int xButton, bool down);
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    XInputLock lock;
    _XDisplay* connection = nullptr;
    unsigned long elsewhere = 0;
    bool xtest = false;
};

// Real X input for tests over a separate X connection.
#include "xtestinput.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The lock member is built before this body runs, so the constructor first waits for the display's
// lock and only then connects; if the connection fails it stays null, and the other methods use it
// unchecked, so isOpen() must be checked first.
XTestInput::XTestInput() {
    connection = XOpenDisplay(nullptr);
    if (!connection)
        return;
    int event, error, major, minor;
    // xtest keeps only whether the server has the XTest extension; the event base, error base and
    // version it reports are dropped.
    xtest = XTestQueryExtension(connection, &event, &error, &major, &minor);
}

XTestInput::~XTestInput() {
    if (connection)
        XCloseDisplay(connection);
}

// Sent to the client that made the window (NoEventMask), with the WM_DELETE_WINDOW atom in the
// first data word and the time in the second, the layout of a window manager's close request.
void XTestInput::requestClose(GLFWwindow* window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = glfwGetX11Window(window);
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, event.xclient.window, False, NoEventMask, &event);
    // Flushing sends the request now instead of leaving it in Xlib's output buffer; every method
    // here flushes for the same reason.
    XFlush(connection);
}

void XTestInput::focus(GLFWwindow* window) {
    XSetInputFocus(connection, glfwGetX11Window(window), RevertToParent, CurrentTime);
    XFlush(connection);
}

void XTestInput::focusFollowsPointer() {
    XSetInputFocus(connection, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(connection);
}

void XTestInput::focusElsewhere() {
    if (!elsewhere) {
        // Unmanaged, so a window manager neither places it nor takes its focus back.
        XSetWindowAttributes unmanaged{};
        unmanaged.override_redirect = True;
        // Made only on the first call and kept in elsewhere for later ones: a 1x1 window at the
        // root's corner.
        elsewhere = XCreateWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0,
                                  CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                                  &unmanaged);
        XMapWindow(connection, elsewhere);
        // Waits until the server has created and mapped the window before the focus is moved to
        // it.
        XSync(connection, False);
    }
    XSetInputFocus(connection, elsewhere, RevertToParent, CurrentTime);
    XFlush(connection);
}

void XTestInput::key(unsigned long keySym, bool down) {
    // The key symbol is looked up in this connection's keyboard mapping to get the keycode the
    // fake event carries.
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keySym), down ? True : False,
                      CurrentTime);
    XFlush(connection);
}

void XTestInput::movePointer(GLFWwindow* window, int x, int y) {
    // Raising first puts the window on top at the target point, so the pointer enters it and not a
    // window covering it.
    XRaiseWindow(connection, glfwGetX11Window(window));
    Window child;
    int rootX = 0, rootY = 0;
    // Window coordinates become root coordinates: a window whose client area starts at (100, 50)
    // on the root turns (10, 20) into (110, 70).
    XTranslateCoordinates(connection, glfwGetX11Window(window), DefaultRootWindow(connection), x,
                          y, &rootX, &rootY, &child);
    // Screen -1 is the pointer's current screen; the position is taken in that screen's root
    // coordinates.
    XTestFakeMotionEvent(connection, -1, rootX, rootY, CurrentTime);
    XFlush(connection);
}

void XTestInput::movePointerOnScreen(int x, int y) {
    XTestFakeMotionEvent(connection, -1, x, y, CurrentTime);
    XFlush(connection);
}

void XTestInput::button(unsigned int xButton, bool down) {
    XTestFakeButtonEvent(connection, xButton, down ? True : False, CurrentTime);
    XFlush(connection);
}

void XTestInput::sync() {
    // False keeps the events already queued for this connection instead of discarding them.
    XSync(connection, False);
}

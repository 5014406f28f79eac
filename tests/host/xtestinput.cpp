// Real X input for tests over a separate X connection.
#include "xtestinput.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

XInputLock::XInputLock() {
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/vornic-xinput";
    for (const char* p = display ? display : ""; *p; ++p)
        name += (*p == ':' || *p == '/' || *p == '.') ? '-' : *p;
    fd = open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        flock(fd, LOCK_EX);
}

XInputLock::~XInputLock() {
    if (fd >= 0)
        close(fd);  // releases the lock
}

XTestInput::XTestInput() {
    connection = XOpenDisplay(nullptr);
    if (!connection)
        return;
    int event, error, major, minor;
    xtest = XTestQueryExtension(connection, &event, &error, &major, &minor);
}

XTestInput::~XTestInput() {
    if (connection)
        XCloseDisplay(connection);
}

void XTestInput::requestClose(GLFWwindow* window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = glfwGetX11Window(window);
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, event.xclient.window, False, NoEventMask, &event);
    XFlush(connection);
}

void XTestInput::focus(GLFWwindow* window) {
    XSetInputFocus(connection, glfwGetX11Window(window), RevertToParent, CurrentTime);
    XFlush(connection);
}

void XTestInput::key(unsigned long keySym, bool down) {
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keySym), down ? True : False,
                      CurrentTime);
    XFlush(connection);
}

void XTestInput::movePointer(GLFWwindow* window, int x, int y) {
    XRaiseWindow(connection, glfwGetX11Window(window));
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(connection, glfwGetX11Window(window), DefaultRootWindow(connection), x,
                          y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(connection, -1, rootX, rootY, CurrentTime);
    XFlush(connection);
}

void XTestInput::button(unsigned int xButton, bool down) {
    XTestFakeButtonEvent(connection, xButton, down ? True : False, CurrentTime);
    XFlush(connection);
}

void XTestInput::sync() {
    XSync(connection, False);
}

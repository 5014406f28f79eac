// GLFW's initialisation, on a display whose window-manager mark it can survive.
#include "platform/glfwstartup.h"

#include "platform/windowmanagermark.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

bool platform::startGlfw() {
    static bool started = false;
    if (started) return true;
    // GLFW reads the mark only while it initialises. Debian's GLFW 3.3, given a mark naming a
    // window without one of its own, keeps its X error handler and aborts at the next window
    // it creates; a window manager that dies later is harmless.
    dropStaleWindowManagerMark();
    if (!glfwInit()) return false;
    std::atexit(glfwTerminate);
    started = true;
    return true;
}

// The primary screen's size from the video mode of GLFW's primary monitor.
#include "platform/glfwdesktopinfo.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

namespace {

// The current video mode of the primary monitor, or null without a display. glfwInit is
// idempotent, so this works before and after the output window initialised GLFW.
const GLFWvidmode* primaryMode() {
    static bool terminateAtExit = false;
    if (!glfwInit()) return nullptr;
    if (!terminateAtExit) {
        std::atexit(glfwTerminate);
        terminateAtExit = true;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    return monitor ? glfwGetVideoMode(monitor) : nullptr;
}

}  // namespace

int GlfwDesktopInfo::primaryScreenWidth() {
    const GLFWvidmode* mode = primaryMode();
    return mode ? mode->width : 0;
}

int GlfwDesktopInfo::primaryScreenHeight() {
    const GLFWvidmode* mode = primaryMode();
    return mode ? mode->height : 0;
}

// The primary screen's size from the video mode of GLFW's primary monitor.
#include "platform/glfwdesktopinfo.h"

#include "platform/glfwstartup.h"

#include <GLFW/glfw3.h>

namespace {

// The current video mode of the primary monitor, or null without a display; before or after
// the output window started GLFW.
const GLFWvidmode* primaryMode() {
    if (!platform::startGlfw()) return nullptr;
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

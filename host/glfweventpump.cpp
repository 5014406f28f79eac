// The Qt timer that polls GLFW's events while an output window is open.
#include "host/glfweventpump.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QPointer>

#include "host/glfwwindowdisplay.h"

namespace {
bool polling = false;
}  // namespace

GlfwEventPump::GlfwEventPump(GlfwWindowDisplay& display) : display(display) {
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    // Hooks are never removed: this one notices when the pump is gone.
    QPointer<QTimer> guardedTimer(&timer);
    display.windowCreated.push_back([guardedTimer](GLFWwindow*) {
        if (guardedTimer)
            guardedTimer->start();
    });
    if (display.window)
        timer.start();
}

bool GlfwEventPump::pollEvents() {
    if (polling)
        return false;
    polling = true;
    struct Reset {
        ~Reset() { polling = false; }
    } reset;
    glfwPollEvents();
    return true;
}

bool GlfwEventPump::isPolling() {
    return polling;
}

void GlfwEventPump::tick() {
    if (!display.window) {
        timer.stop();
        return;
    }
    pollEvents();
}

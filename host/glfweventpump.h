// Delivers the output window's events. GLFW keeps its own X connection, which Qt's event loop
// never reads, so a Qt timer polls GLFW while a window is open, whether a program runs or not.
#pragma once

#include <QTimer>

class GlfwWindowDisplay;

class GlfwEventPump {
public:
    static constexpr int intervalMs = 10;  // keys and mouse feel immediate, idle cost is small

    // Starts pumping whenever the display opens a window; stops once it has none.
    explicit GlfwEventPump(GlfwWindowDisplay& display);
    GlfwEventPump(const GlfwEventPump&) = delete;
    GlfwEventPump& operator=(const GlfwEventPump&) = delete;

    bool isActive() const { return timer.isActive(); }

    // Polls GLFW now, unless a poll is already under way further up the stack (a GLFW callback,
    // or a nested event loop started from one): GLFW must not be polled from its callbacks.
    // Returns whether it polled.
    static bool pollEvents();
    // True inside a poll, that is inside GLFW's callbacks, where windows must not be destroyed.
    static bool isPolling();

private:
    void tick();

    GlfwWindowDisplay& display;
    QTimer timer;
};

// An X server of a test's own, for tests that change what every client of a display sees (the
// root window's properties), and a stand-in window manager that marks it as managed.
#pragma once

#include <string>

#include <sys/types.h>

class PrivateXServer {
public:
    PrivateXServer();   // starts Xvfb and waits until it takes connections
    ~PrivateXServer();  // stops it
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool started() const { return !display.empty(); }
    bool installed() const { return !missing; }
    const std::string& failure() const { return why; }
    const std::string& name() const { return display; }  // ":N"

    // The window that the root window's _NET_SUPPORTING_WM_CHECK names; 0 without one.
    unsigned long windowManagerMark() const;

private:
    pid_t pid = -1;
    bool missing = false;
    std::string display;
    std::string why;
};

// What a window manager puts on a display while it runs: a check window naming itself, named
// by the root window. Ending it closes its connection, which destroys the check window and
// leaves the root's mark behind, as a window manager that dies does.
class StandInWindowManager {
public:
    explicit StandInWindowManager(const std::string& display);
    ~StandInWindowManager() { end(); }
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

    bool running() const { return connection != nullptr; }
    unsigned long checkWindow() const { return check; }
    void end();  // returns once the server has destroyed the check window

private:
    std::string display;
    struct _XDisplay* connection = nullptr;
    unsigned long check = 0;
};

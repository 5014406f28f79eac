// The machine's Xvfb started through posix_spawn (safe beside the test's threads), and the
// stand-in window manager through Xlib.
#include "privatexserver.h"

#include "tests/installedtools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// Xvfb names its display once it takes connections; a loaded machine may take its time.
constexpr int startTimeoutMs = 20000;
// Tries 10 ms apart at a window that its closed connection takes away.
constexpr int windowGoneTries = 500;

}  // namespace

PrivateXServer::PrivateXServer() {
    int ends[2];
    if (pipe(ends) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    std::string fd = std::to_string(ends[1]);
    // Without -noreset the server starts afresh whenever its last client leaves, and the marks
    // a window manager left would go with it.
    std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp",
                                      "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The machine's own server, also where a test program's PATH holds no tools.
    const std::string server = installedTool("Xvfb");
    int spawned = server.empty() ? ENOENT : posix_spawn(&pid, server.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        pid = -1;
        missing = spawned == ENOENT;
        why = missing ? "Xvfb is not installed" : std::string("Xvfb: ") + std::strerror(spawned);
        close(ends[0]);
        return;
    }

    std::string number;
    pollfd waiting = {ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&waiting, 1, startTimeoutMs) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (number.empty() || c != '\n')
        why = "Xvfb named no display";
    else
        display = ":" + number;
}

PrivateXServer::~PrivateXServer() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

unsigned long PrivateXServer::windowManagerMark() const {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return 0;
    Atom mark = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long named = 0;
    if (XGetWindowProperty(connection, DefaultRootWindow(connection), mark, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 1)
        named = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    XCloseDisplay(connection);
    return named;
}

StandInWindowManager::StandInWindowManager(const std::string& display)
    : display(display), connection(XOpenDisplay(display.c_str())) {
    if (!connection) return;
    Window root = DefaultRootWindow(connection);
    Window window = XCreateSimpleWindow(connection, root, -100, -100, 1, 1, 0, 0, 0);
    Atom mark = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = reinterpret_cast<const unsigned char*>(&window);
    XChangeProperty(connection, window, mark, XA_WINDOW, 32, PropModeReplace, named, 1);
    XChangeProperty(connection, root, mark, XA_WINDOW, 32, PropModeReplace, named, 1);
    XSync(connection, False);
    check = window;
}

void StandInWindowManager::end() {
    if (!connection) return;
    XCloseDisplay(connection);
    connection = nullptr;
    // The server destroys a client's windows when it notices the client gone, which another
    // client's next request need not wait for.
    Display* watcher = XOpenDisplay(display.c_str());
    if (!watcher) return;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes;
    for (int i = 0; i < windowGoneTries && XGetWindowAttributes(watcher, check, &attributes); ++i)
        usleep(10000);
    XSetErrorHandler(previous);
    XCloseDisplay(watcher);
}

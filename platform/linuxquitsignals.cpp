// The quit signals' self-pipe.
#include "platform/linuxquitsignals.h"

#include <errno.h>
#include <fcntl.h>
#include <initializer_list>
#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

int pipeEnds[2] = {-1, -1};
pid_t watchingProcess = 0;

void noteSignal(int signal) {
    if (getpid() != watchingProcess) {
        // A child between its fork and its exec still runs this handler: the signal was sent
        // to the child, and ends it as it would end the program the child becomes.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
        kill(getpid(), signal);  // delivered once the handler returns
        return;
    }
    const int saved = errno;
    const char byte = 1;
    // A full pipe already tells the reader.
    ssize_t written = write(pipeEnds[1], &byte, 1);
    (void)written;
    errno = saved;
}

}  // namespace

int watchQuitSignals() {
    if (pipeEnds[0] >= 0) return pipeEnds[0];
    // Close-on-exec: no tool inherits either end.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return -1;
    }
    watchingProcess = getpid();
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // Whoever started the IDE asked it to outlive that signal.
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    return pipeEnds[0];
}

bool takeQuitSignals(int readEnd) {
    bool any = false;
    char bytes[64];
    while (read(readEnd, bytes, sizeof bytes) > 0) any = true;
    return any;
}

}  // namespace platform

// Default signal actions and an empty mask through sigaction and sigprocmask.
#include "platform/linuxchildsignals.h"

#include <signal.h>
#include <string.h>

namespace platform {

void restoreDefaultSignalActions() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // SIGKILL, SIGSTOP and the C library's own signals refuse the change, which is harmless.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &action, nullptr);
}

void restoreDefaultSignals() {
    // The actions first: a signal let through by the empty mask then meets its default.
    restoreDefaultSignalActions();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::string signalName(int signal) {
    const char* name = strsignal(signal);
    return name ? name : "signal " + std::to_string(signal);
}

}  // namespace platform

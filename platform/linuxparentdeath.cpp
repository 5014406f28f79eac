// The parent-death signal through prctl.
#include "platform/linuxparentdeath.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

void endWithParent(int64_t parent) {
    // Until exec the child keeps the parent's handlers: one that only notes the signal (the
    // IDE's own quit handler) would swallow it.
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != pid_t(parent)) _exit(1);
}

}  // namespace platform

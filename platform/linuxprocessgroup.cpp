// Process groups through POSIX calls.
#include "platform/linuxprocessgroup.h"

#include <signal.h>
#include <unistd.h>

namespace platform {

void becomeProcessGroupLeader() { setpgid(0, 0); }

void terminateProcessGroup(int64_t leader) {
    if (leader > 0) kill(-pid_t(leader), SIGTERM);
}

void killProcessGroup(int64_t leader) {
    if (leader > 0) kill(-pid_t(leader), SIGKILL);
}

}  // namespace platform

// Process groups through POSIX calls and the process table in /proc.
#include "platform/linuxprocessgroup.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

void terminateProcessGroup(int64_t leader) {
    if (leader > 0) kill(-pid_t(leader), SIGTERM);
}

void killProcessGroup(int64_t leader) {
    if (leader > 0) kill(-pid_t(leader), SIGKILL);
}

bool processGroupHasMembers(int64_t leader) {
    // ESRCH: not even a member waiting to be reaped; EPERM: members, of another user.
    return leader > 0 && (kill(-pid_t(leader), 0) == 0 || errno != ESRCH);
}

void forEachRunningMember(int64_t leader, const std::function<bool(int64_t pid)>& visit) {
    if (!processGroupHasMembers(leader)) return;
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        FILE* file = std::fopen(path, "r");
        if (!file) continue;
        char stat[512];
        size_t n = std::fread(stat, 1, sizeof stat - 1, file);
        std::fclose(file);
        stat[n] = 0;
        // After the parenthesised command name: state, parent, process group.
        const char* close = std::strrchr(stat, ')');
        char state = 0;
        long parent = 0, group = 0;
        if (close && std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &group) == 3 &&
            group == leader && state != 'Z' && state != 'X' && !visit(std::atol(entry->d_name)))
            break;
    }
    closedir(proc);
}

bool processGroupRuns(int64_t leader) {
    bool runs = false;
    forEachRunningMember(leader, [&](int64_t) {
        runs = true;
        return false;
    });
    return runs;
}

}  // namespace platform

// Process groups through POSIX calls.
#include "platform/linuxprocessgroup.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

void becomeProcessGroupLeader() { setpgid(0, 0); }

void terminateProcessGroup(int64_t leader) {
    if (leader > 0) kill(-pid_t(leader), SIGTERM);
}

void killProcessGroup(int64_t leader) {
    if (leader > 0) kill(-pid_t(leader), SIGKILL);
}

bool processGroupRuns(int64_t leader) {
    if (leader <= 0) return false;
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool runs = false;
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
            group == leader && state != 'Z' && state != 'X') {
            runs = true;
            break;
        }
    }
    closedir(proc);
    return runs;
}

}  // namespace platform

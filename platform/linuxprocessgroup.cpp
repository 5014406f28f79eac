// Process groups through POSIX calls and the process table in /proc, read with system calls
// alone (open, getdents64, read), since a tool's guardian reads it too.
#include "platform/linuxprocessgroup.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// One record of getdents64.
struct DirectoryEntry {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// The decimal number at text, or -1 when there is none; text moves past it.
long long readNumber(const char*& text, const char* end) {
    if (text == end || *text < '0' || *text > '9') return -1;
    long long value = 0;
    while (text != end && *text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return value;
}

// A process's state and process group from its /proc/PID/stat line, which reads
// "PID (NAME) STATE PARENT GROUP ...": the name may hold anything, so the last ")" ends it.
bool readProcessGroup(int64_t pid, char& state, long long& group) {
    char digits[24];
    char* first = digits + sizeof digits;
    for (int64_t value = pid; first > digits && (value > 0 || first == digits + sizeof digits); value /= 10)
        *--first = char('0' + value % 10);
    char path[48] = "/proc/";
    size_t at = 6;
    for (const char* c = first; c != digits + sizeof digits; ++c) path[at++] = *c;
    for (const char* c = "/stat"; *c; ++c) path[at++] = *c;
    path[at] = 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char stat[256];
    const ssize_t length = read(fd, stat, sizeof stat);
    close(fd);
    if (length <= 0) return false;
    const char* end = stat + length;
    const char* nameEnd = nullptr;
    for (const char* c = stat; c != end; ++c)
        if (*c == ')') nameEnd = c;
    // ") S PARENT GROUP"
    if (!nameEnd || end - nameEnd < 6) return false;
    const char* text = nameEnd + 2;
    state = *text;
    text += 2;
    if (readNumber(text, end) < 0 || text == end) return false;
    ++text;
    group = readNumber(text, end);
    return group >= 0;
}

bool isRunning(char state) { return state != 'Z' && state != 'X' && state != 'x'; }

bool isPidName(const char* name) {
    if (*name < '1' || *name > '9') return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9') return false;
    return true;
}

}  // namespace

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

void visitRunningMembers(int64_t leader, bool (*visit)(int64_t pid, void* context), void* context) {
    if (!processGroupHasMembers(leader)) return;
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return;
    alignas(DirectoryEntry) char buffer[4096];
    bool going = true;
    for (long length; going && (length = syscall(SYS_getdents64, proc, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; going && at < length;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
            at += entry->length;
            if (!isPidName(entry->name)) continue;
            const char* name = entry->name;
            const char* end = name;
            while (*end) ++end;
            const long long pid = readNumber(name, end);
            char state = 0;
            long long group = 0;
            if (readProcessGroup(pid, state, group) && group == leader && isRunning(state)) going = visit(pid, context);
        }
    }
    close(proc);
}

bool processGroupRuns(int64_t leader, int64_t apartFrom) {
    bool runs = false;
    forEachRunningMember(leader, [&](int64_t pid) {
        runs = pid != apartFrom;
        return !runs;
    });
    return runs;
}

bool killRunningMember(int64_t leader, int64_t pid) {
    if (pid <= 0) return false;
    char state = 0;
    long long group = 0;
#ifdef SYS_pidfd_open
    // The handle holds the process: once it is read to be a member, the signal reaches that one.
    const int handle = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (handle >= 0) {
        const bool member = readProcessGroup(pid, state, group) && group == leader && isRunning(state);
        const bool sent = member && syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0;
        close(handle);
        return sent;
    }
    if (errno != ENOSYS) return false;
#endif
    return readProcessGroup(pid, state, group) && group == leader && isRunning(state) && kill(pid_t(pid), SIGKILL) == 0;
}

}  // namespace platform

// A detached start through a double fork, and a close-on-exec pipe that tells whether the
// program's exec took place.
#include "platform/linuxdetachedstart.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linuxchildsignals.h"

extern char** environ;

namespace platform {

namespace {

// Between fork and exec, only async-signal-safe calls.
[[noreturn]] void failStart(int reportEnd, int error) {
    ssize_t written = write(reportEnd, &error, sizeof error);
    (void)written;
    _exit(127);
}

}  // namespace

int startOnItsOwn(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder) {
    // Made before the fork: the child allocates nothing.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (child == 0) {
        restoreDefaultSignals();
        setsid();
        // The grandchild's parent ends at once, so init adopts it and the IDE never has to reap it.
        const pid_t started = _Fork();
        if (started < 0) failStart(report[1], errno);
        if (started > 0) _exit(0);
        if (!folder.empty() && chdir(folder.c_str()) != 0) failStart(report[1], errno);
        execve(program.c_str(), argv.data(), environ);
        failStart(report[1], errno);
    }
    close(report[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Nothing to read: the exec closed the last write end.
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == ssize_t(sizeof error) ? error : 0;
}

}  // namespace platform

// The tool's guardian through fork, waitpid, sigsuspend and the parent-death signal.
#include "platform/linuxgroupguardian.h"

#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/linuxchildsignals.h"
#include "platform/linuxprocessgroup.h"

namespace platform {

namespace {

// What wakes the guardian: a child's end, the IDE's death (sent as SIGTERM) and whatever the
// group is sent from outside, none of which ends it before its tool.
constexpr int wakingSignals[] = {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM};
// How often the guardian looks whether the members it asked to end have ended.
constexpr long endCheckNs = 5 * 1000 * 1000;

// The IDE's pid, and whether the IDE asked the group to end (its SIGTERM).
pid_t theIde = 0;
volatile sig_atomic_t endAsked = 0;

void wake(int) {}
void noteEndRequest(int, siginfo_t* info, void*) {
    if (info->si_pid == theIde) endAsked = 1;
}

long long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The guardian holds nothing open: the tool's output pipes and the IDE's note that the tool
// started must close when the tool's ends do.
void closeEveryFile() {
    if (close_range(0, ~0U, 0) == 0) return;
    rlimit limit{};
    const long long count = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? (long long)limit.rlim_cur : 1024;
    for (long long fd = 0; fd < count && fd < (1 << 20); ++fd) close(int(fd));
}

// Reaps every child that has ended; true while any child is left. As a subreaper the guardian
// is the parent of every orphan below it, so no child left means no descendant left.
bool childrenLeft() {
    for (;;) {
        const pid_t ended = waitpid(-1, nullptr, WNOHANG);
        if (ended > 0) continue;
        return !(ended < 0 && errno == ECHILD);
    }
}

[[noreturn]] void endAsTheToolEnded(int status) {
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    // Any core dump was the tool's to write.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    kill(getpid(), signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

// Whether a member of the group other than the guardian still runs. As a subreaper the
// guardian is the parent of every orphan below it, so without a child it has no member left;
// with one (a daemon that left the group by setsid is a child too) the process table tells.
bool othersRun() { return childrenLeft() && processGroupRuns(getpid(), getpid()); }

// Until no other member runs, or for ms at most.
void waitWhileOthersRun(int ms) {
    const long long until = monotonicMs() + ms;
    while (othersRun() && monotonicMs() < until) {
        const timespec pause{0, endCheckNs};
        nanosleep(&pause, nullptr);
    }
}

// The members still running, killed one by one: the guardian itself stays, to end as the tool
// ended. One forked while the table was read is met by the next reading.
void killOthers() {
    const pid_t self = getpid();
    for (int reading = 0; reading < 3 && othersRun(); ++reading)
        forEachRunningMember(self, [self](int64_t pid) {
            if (pid != self) killRunningMember(self, pid);
            return true;
        });
}

[[noreturn]] void endTheGroup() {
    // The guardian's own SIGTERM stays blocked while it asks the group. It is a member still, so
    // the number is this group's: the kill ends the guardian too.
    endProcessGroup(getpid(), waitWhileOthersRun, othersRun);
    _exit(0);
}

// The decimal digits of value, ending in a NUL, at the end of a buffer of 24.
const char* decimal(long long value, char (&buffer)[24]) {
    char* at = buffer + sizeof buffer - 1;
    *at = 0;
    do {
        *--at = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && at > buffer);
    return at;
}

}  // namespace

void guardToolProcessGroup(int64_t ide, const char* guardianProgram) {
    // Nothing may reach the IDE's handlers here, nor the tool's defaults before they are set.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The IDE went before the request took hold.
    if (getppid() != pid_t(ide)) _exit(1);

    const pid_t guardian = getpid();
    const pid_t tool = _Fork();
    if (tool <= 0) {
        if (tool < 0) prctl(PR_SET_CHILD_SUBREAPER, 0);
        // A tool whose guardian is gone (killed on its own) is asked to end.
        if (tool == 0) prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (tool == 0 && getppid() != guardian) _exit(1);
        restoreDefaultSignals();
        return;
    }
    closeEveryFile();
    if (guardianProgram && *guardianProgram) {
        char ideText[24], toolText[24];
        char* const arguments[] = {const_cast<char*>(guardianProgram), const_cast<char*>(decimal(ide, ideText)),
                                   const_cast<char*>(decimal(tool, toolText)), nullptr};
        char* const noEnvironment[] = {nullptr};
        execve(guardianProgram, arguments, noEnvironment);
    }
    runToolGuardian(ide, tool);
}

bool canGuard(int64_t tool) {
    if (getpgrp() != getpid() || tool <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, id_t(tool), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

void runToolGuardian(int64_t ide, int64_t tool) {
    theIde = pid_t(ide);
    // None of the IDE's handlers (its run guard's, Qt's) has any business here.
    restoreDefaultSignalActions();
    struct sigaction action = {};
    action.sa_handler = wake;
    sigfillset(&action.sa_mask);
    for (int signal : wakingSignals) sigaction(signal, &action, nullptr);
    action.sa_sigaction = noteEndRequest;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGTERM, &action, nullptr);
    sigset_t waiting;
    sigemptyset(&waiting);
    bool toolEnded = false;
    int toolStatus = 0;
    for (;;) {
        // Signals stay blocked between the looks and the wait, so none is missed.
        if (getppid() != pid_t(ide)) endTheGroup();
        int status = 0;
        pid_t ended;
        while (!toolEnded && (ended = waitpid(-1, &status, WNOHANG)) > 0) {
            if (ended != pid_t(tool)) continue;
            toolEnded = true;
            toolStatus = status;
        }
        if (toolEnded && !endAsked) {
            // The group ends with the tool: what it left running is asked to end, and killed
            // after the grace, as the IDE ends a group.
            if (othersRun()) endProcessGroup(getpid(), waitWhileOthersRun, othersRun, killOthers);
            endAsTheToolEnded(toolStatus);
        }
        // Asked by the IDE to end, the group keeps the IDE's end of its output open until every
        // member has ended: a member that still writes in its grace is heard, not killed by
        // its pipe.
        if (toolEnded && !othersRun()) endAsTheToolEnded(toolStatus);
        sigsuspend(&waiting);
    }
}

}  // namespace platform

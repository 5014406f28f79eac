// External tools run in a process group of their own, so that a tool that outlasts its time
// is stopped together with everything it started.
#pragma once

#include <cstdint>

namespace platform {

// How long the members of a group asked to end have before the ones still running are killed.
constexpr int processGroupGraceMs = 1000;

// Signals every process of the group that leader leads: a request to end, or a kill.
void terminateProcessGroup(int64_t leader);
void killProcessGroup(int64_t leader);

// Ends the group that leader leads: SIGTERM to every member, processGroupGraceMs for all of
// them to end (waitUpTo(ms) returns once none runs, or when the time is up), then kill() only
// while a member still runs (runs()): the number of a group that has emptied may already name
// another process's group. A kill is delivered a moment later: waitUpTo has another grace for
// it. Answers whether it killed. Async-signal-safe when its arguments are: both the IDE and a
// tool's guardian end a group through it.
template <typename WaitUpTo, typename Runs, typename Kill>
bool endProcessGroup(int64_t leader, WaitUpTo waitUpTo, Runs runs, Kill kill) {
    terminateProcessGroup(leader);
    waitUpTo(processGroupGraceMs);
    if (!runs()) return false;
    kill();
    waitUpTo(processGroupGraceMs);
    return true;
}
// The kill is SIGKILL to the whole group.
template <typename WaitUpTo, typename Runs>
bool endProcessGroup(int64_t leader, WaitUpTo waitUpTo, Runs runs) {
    return endProcessGroup(leader, waitUpTo, runs, [leader] { killProcessGroup(leader); });
}

// Whether the kernel knows any process of that group, one that has ended and waits to be
// reaped included. Cheap: no process table is read.
bool processGroupHasMembers(int64_t leader);

// Visits the pid of every process of that group that still runs (one that has ended but is not
// yet reaped does not: a killed tool's children wait for their new parent to reap them), until
// visit answers false. The process table is read only when the group has members, by system
// calls alone, so that a guardian may call it where only async-signal-safe calls are allowed.
void visitRunningMembers(int64_t leader, bool (*visit)(int64_t pid, void* context), void* context);
template <typename Visit>
void forEachRunningMember(int64_t leader, Visit visit) {
    visitRunningMembers(
        leader, [](int64_t pid, void* context) { return bool((*static_cast<Visit*>(context))(pid)); }, &visit);
}
// Whether a process of that group other than the one given (-1: none) still runs.
bool processGroupRuns(int64_t leader, int64_t apartFrom = -1);

// SIGKILL to that process only while it is still a running member of that group: a pid read
// from the process table may have ended, and its number gone to another, since. False when it
// was not sent.
bool killRunningMember(int64_t leader, int64_t pid);

}  // namespace platform

// External tools run in a process group of their own, so that a tool that outlasts its time
// is stopped together with everything it started.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// How long the members of a group asked to end have before the ones still running are killed.
constexpr int processGroupGraceMs = 1000;

// Signals every process of the group that leader leads: a request to end, or a kill.
void terminateProcessGroup(int64_t leader);
void killProcessGroup(int64_t leader);

// Whether the kernel knows any process of that group, one that has ended and waits to be
// reaped included. Cheap: no process table is read.
bool processGroupHasMembers(int64_t leader);
// Visits the pid of every process of that group that still runs, until visit answers false.
// The process table is read only when the group has members.
void forEachRunningMember(int64_t leader, const std::function<bool(int64_t pid)>& visit);
// Whether a process of that group still runs (one that has ended but is not yet reaped does
// not: a killed tool's children wait for their new parent to reap them).
bool processGroupRuns(int64_t leader);

}  // namespace platform

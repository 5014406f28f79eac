// External tools run in a process group of their own, so that a tool that outlasts its time
// is stopped together with everything it started.
#pragma once

#include <cstdint>

namespace platform {

// In the child between fork and exec: the child leads a new process group.
void becomeProcessGroupLeader();

// Signals every process of the group that leader leads: a request to end, or a kill.
void terminateProcessGroup(int64_t leader);
void killProcessGroup(int64_t leader);

// Whether a process of that group still runs (one that has ended but is not yet reaped does
// not: a killed tool's children wait for their new parent to reap them).
bool processGroupRuns(int64_t leader);

}  // namespace platform

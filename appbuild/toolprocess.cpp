// Tool processes and their groups.
#include "appbuild/toolprocess.h"

#include "platform/linuxprocessgroup.h"

namespace {

// How long a group asked to end may take before it is killed.
constexpr int terminateGraceMs = 1000;

}  // namespace

void ToolProcess::setupChildProcess() { platform::becomeProcessGroupLeader(); }

void endProcessGroup(QProcess& process) {
    const qint64 leader = process.processId();
    platform::terminateProcessGroup(leader);
    process.waitForFinished(terminateGraceMs);
    platform::killProcessGroup(leader);
    process.waitForFinished(terminateGraceMs);
}

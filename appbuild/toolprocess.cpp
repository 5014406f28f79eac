// Tool processes and their groups.
#include "appbuild/toolprocess.h"

#include <QThread>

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
    // A kill is delivered a moment later: the group has ended only once none of it runs,
    // so that nothing it held (a port, a file) is still held when the caller goes on.
    for (int waited = 0; waited < terminateGraceMs && platform::processGroupRuns(leader); waited += 5)
        QThread::msleep(5);
}

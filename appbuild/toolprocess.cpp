// Tool processes and their groups.
#include "appbuild/toolprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "platform/linuxparentdeath.h"
#include "platform/linuxprocessgroup.h"

namespace {

// How long a group asked to end may take before it is killed, and a killed one to go.
constexpr int terminateGraceMs = 1000;

// Until no member of the group runs (a killed tool's children wait for their new parent to
// reap them: they run no more) or the time is up.
void waitWhileGroupRuns(qint64 leader, const QDeadlineTimer& until) {
    while (platform::processGroupRuns(leader) && !until.hasExpired()) QThread::msleep(5);
}

}  // namespace

ToolProcess::ToolProcess() : parent(QCoreApplication::applicationPid()) {}

void ToolProcess::setupChildProcess() {
    platform::becomeProcessGroupLeader();
    platform::endWithParent(parent);
}

bool endProcessGroup(QProcess& process) {
    const qint64 leader = process.processId();
    platform::terminateProcessGroup(leader);
    QDeadlineTimer grace(terminateGraceMs);
    process.waitForFinished(int(grace.remainingTime()));
    waitWhileGroupRuns(leader, grace);
    if (!platform::processGroupRuns(leader)) return false;
    platform::killProcessGroup(leader);
    QDeadlineTimer killed(terminateGraceMs);
    process.waitForFinished(int(killed.remainingTime()));
    // A kill is delivered a moment later: the group has ended only once none of it runs, so
    // that nothing it held (a port, a file) is still held when the caller goes on.
    waitWhileGroupRuns(leader, killed);
    return true;
}

// Tool processes and their groups.
#include "appbuild/toolprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QThread>

#include "platform/linuxgroupguardian.h"
#include "platform/linuxprocessgroup.h"

namespace {

// How often the wait asks the kernel whether the group has members, and how often, while it
// has, the process table is read to see whether any of them still runs: a read takes
// milliseconds, on the GUI thread.
constexpr int memberCheckMs = 5;
constexpr int runningCheckMs = 100;

// Until no member of the group runs (a killed tool's children wait for their new parent to
// reap them: they run no more) or the time is up.
void waitWhileGroupRuns(qint64 leader, const QDeadlineTimer& until) {
    QElapsedTimer sinceRead;
    while (!until.hasExpired() && platform::processGroupHasMembers(leader)) {
        if (!sinceRead.isValid() || sinceRead.elapsed() >= runningCheckMs) {
            if (!platform::processGroupRuns(leader)) return;
            sinceRead.start();
        }
        QThread::msleep(memberCheckMs);
    }
}

// The guardian's own program, beside the IDE's (ide/toolguardian.cpp).
const char* const guardianName = "vornic-tool-guardian";

}  // namespace

ToolProcess::ToolProcess() : parent(QCoreApplication::applicationPid()) {
    const QFileInfo guardian(QCoreApplication::applicationDirPath() + "/" + guardianName);
    if (guardian.isFile() && guardian.isExecutable()) guardianProgram = QFile::encodeName(guardian.filePath());
    connect(this, &QProcess::started, this, [this] { leader = processId(); });
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this] { endWhatTheGuardianLeft(); });
}

ToolProcess::~ToolProcess() {
    if (state() != QProcess::NotRunning) endProcessGroup(*this);
    // QProcess's own end must find nothing left to end.
    disconnect(this, nullptr, this, nullptr);
}

void ToolProcess::setupChildProcess() { platform::guardToolProcessGroup(parent, guardianProgram.constData()); }

void ToolProcess::endWhatTheGuardianLeft() {
    // The number stays the group's while any member holds it, so a group found running is this one.
    if (ending || leader <= 0 || !platform::processGroupRuns(leader)) return;
    const QScopedValueRollback<bool> underWay(ending, true);
    const qint64 group = leader;
    platform::endProcessGroup(
        group, [group](int ms) { waitWhileGroupRuns(group, QDeadlineTimer(ms)); },
        [group] { return platform::processGroupRuns(group); });
}

bool endProcessGroup(ToolProcess& process) {
    const QScopedValueRollback<bool> underWay(process.ending, true);
    const qint64 leader = process.processId();
    const auto waitUpTo = [&](int ms) {
        const QDeadlineTimer until(ms);
        process.waitForFinished(int(until.remainingTime()));
        // The group has ended only once none of it runs, so that nothing it held (a port, a
        // file) is still held when the caller goes on.
        waitWhileGroupRuns(leader, until);
    };
    return platform::endProcessGroup(leader, waitUpTo, [&] { return platform::processGroupRuns(leader); });
}

// Tool processes and their groups.
#include "appbuild/toolprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
}

void ToolProcess::setupChildProcess() { platform::guardToolProcessGroup(parent, guardianProgram.constData()); }

bool endProcessGroup(QProcess& process) {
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

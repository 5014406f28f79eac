// The tool runner over QProcess, with the child in a process group of its own.
#include "appbuild/runprocess.h"

#include <QDeadlineTimer>
#include <algorithm>

#include "appbuild/ilogger.h"
#include "appbuild/processlogger.h"
#include "appbuild/toolprocess.h"
#include "base/qt/qtstrings.h"

namespace {

std::atomic<int> timeoutLimitMs{0};
std::atomic<bool> toolsStopped{false};
// How many times tools were stopped: a tool that runs across a stop ends, even when tools are
// allowed again before its wait has looked.
std::atomic<int> stops{0};
// How often a running tool's wait looks whether tools were stopped.
constexpr int stopCheckMs = 20;

// Which stop ended a run, if any: the IDE's quitting or the task's own.
enum class Stopped { No, Quitting, OnRequest };

}  // namespace

ToolStop::ToolStop() : stopsBefore(stops) {}
bool ToolStop::requested() const { return asked || quitting(); }
bool ToolStop::quitting() const { return stops != stopsBefore; }

void stopTools() {
    toolsStopped = true;
    ++stops;
}
void allowToolsAgain() { toolsStopped = false; }

QString stoppedToolLine(const ToolStopped& stopped) {
    // A quit goes on with tools stopped; a cancelled one allowed them again.
    if (stopped.forQuit() && !toolsStopped) return toolStoppedForCancelledQuitText(stopped.program());
    return QString::fromLatin1(stopped.what());
}

void setRunProcessTimeoutLimit(int limitMs) { timeoutLimitMs = limitMs; }

void runProcess(const QString& program, const QString& workingFolder, const QStringList& arguments,
                ILogger& logger, int timeoutMs, const QProcessEnvironment& extraEnvironment, const ToolStop* stop) {
    if (int limit = timeoutLimitMs; limit > 0) timeoutMs = std::min(timeoutMs, limit);
    // Read in this order, against stopTools' order: a stop in between is seen by one or the other.
    const int stopsBefore = stops;
    const auto stopped = [&] {
        if (stops != stopsBefore || (stop && stop->quitting())) return Stopped::Quitting;
        return stop && stop->requested() ? Stopped::OnRequest : Stopped::No;
    };
    if (toolsStopped) throw ToolStopped(program, true);
    if (const Stopped why = stopped(); why != Stopped::No) throw ToolStopped(program, why == Stopped::Quitting);
    logger.info("Running: " + toStdStringLatin1(program));

    ToolProcess process;
    ProcessLogger processLogger(&process, &logger);
    process.setProgram(program);
    process.setWorkingDirectory(workingFolder);
    process.setArguments(arguments);
    if (!extraEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(extraEnvironment);
        process.setProcessEnvironment(environment);
    }

    const QDeadlineTimer deadline(timeoutMs);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        if (process.state() != QProcess::NotRunning) {
            endProcessGroup(process);
            throw ToolFailed(toolTimedOutText(program, timeoutMs));
        }
        throw ToolFailed(toolStartFailedText(program, failedStartProblem(program, workingFolder, process.errorString())));
    }
    // Nothing is ever written to a tool: one that asks for input reads end of file at once.
    process.closeWriteChannel();
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(stopCheckMs)) {
        if (const Stopped why = stopped(); why != Stopped::No) {
            endProcessGroup(process);
            throw ToolStopped(program, why == Stopped::Quitting);
        }
        if (deadline.hasExpired()) {
            endProcessGroup(process);
            throw ToolFailed(toolTimedOutText(program, timeoutMs));
        }
    }
    if (process.exitStatus() != QProcess::NormalExit) throw ToolFailed(toolSignalledText(program, process.exitCode()));
    if (process.exitCode() != 0) throw ToolFailed(toolExitFailedText(program, process.exitCode()));
}

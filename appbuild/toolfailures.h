// How the tool runner tells a tool that failed: one text for each way a tool can fail, kept in
// one place so that every check that tells a tool's failure (the build's check before anything
// is removed among them) tells it as a run would.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

// Why a program cannot be started by this user, with the code a shell gives for it: 127 where it
// is not there, 126 where it is there but cannot be executed (no permission to, a folder, not a
// regular file). exitCode 0 where it can be started.
struct ToolStartProblem {
    int exitCode = 0;
    QString reason;  // the system's text, "Permission denied"
};
constexpr int toolNotFoundCode = 127;
constexpr int toolNotExecutableCode = 126;

// The start's own check, before the start: a name without "/" is looked for in PATH, a relative
// path from the working folder, as the start finds them.
ToolStartProblem toolStartProblem(const QString& program, const QString& workingFolder = QString());
// Why a start that failed failed: the check above, or, where it finds nothing wrong (a program of
// another machine, a missing interpreter, no process left to fork), the start's own error text
// (QProcess::errorString()) with code 126.
ToolStartProblem failedStartProblem(const QString& program, const QString& workingFolder, const QString& startError);

// "Could not start " + program + ": " + reason + "\nExit code: " + the code.
QString toolStartFailedText(const QString& program, const ToolStartProblem& problem);
// program + " failed.\nExit code: " + code: it exited with a code other than 0.
QString toolExitFailedText(const QString& program, int exitCode);
// program + " failed.\nEnded by signal " + number + " (" + its name + ")".
QString toolSignalledText(const QString& program, int signal);
// program + " was stopped: it did not finish within " + seconds + " seconds".
QString toolTimedOutText(const QString& program, int timeoutMs);
// program + " was stopped: Vornic Mobile was asked to quit" (true also when the quit is then
// cancelled: a build tells it before the answer), or " was stopped" when the user stopped it.
QString toolStoppedText(const QString& program, bool quitting);
// program + " was stopped when Vornic Mobile was asked to quit; the quit was cancelled".
QString toolStoppedForCancelledQuitText(const QString& program);

// A tool run that failed, its text one of the above.
class ToolFailed : public std::runtime_error {
public:
    explicit ToolFailed(const QString& text);
};
// A tool run ended on request (the IDE quitting, the user's Stop or Close), not by a fault of
// its own: nothing to show the user in a box.
class ToolStopped : public ToolFailed {
public:
    // The text is toolStoppedText's.
    ToolStopped(const QString& program, bool quitting);
    const QString& program() const { return tool; }
    bool forQuit() const { return quitting; }

private:
    QString tool;
    bool quitting;
};

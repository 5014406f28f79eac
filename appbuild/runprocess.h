// The tool runner: starts an external program, logs its output as it arrives and fails the
// build when the program fails.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <atomic>

#include "appbuild/toolfailures.h"

class ILogger;

// A stop for the tools of one task (a tool the IDE waits for): request(), from any thread, ends
// the tool that runs with it at once, and every later run with it fails at once; a stopTools()
// after its making does the same, also once tools are allowed again.
class ToolStop {
public:
    ToolStop();
    void request() { asked = true; }
    bool requested() const;
    // Whether the stop came from the IDE quitting.
    bool quitting() const;

private:
    std::atomic<bool> asked{false};
    const int stopsBefore;
};

// Logs "Running: " + program, then runs it in the working folder with each argument passed
// as one argument, standard input at end of file, in a process group of its own, its
// standard output logged as info and its standard error as error. The extra variables join
// the child's environment only (key tool passwords travel this way); nothing logs the
// environment or the arguments. The group ends with the tool: what the tool leaves running
// in it is ended too.
// Throws ToolFailed with the texts of appbuild/toolfailures.h: a program that cannot be started
// ("Could not start ", the reason and 127 or 126), one that exits with a code other than 0 or
// is ended by a signal, one that outlasts the time-out (its whole group is then ended: SIGTERM,
// a second's grace, SIGKILL). After stopTools(), or the given stop's request, it ends its tool's
// group at once, as at a time-out, and throws ToolStopped; every later call then throws it at
// once.
void runProcess(const QString& program, const QString& workingFolder, const QStringList& arguments,
                ILogger& logger, int timeoutMs,
                const QProcessEnvironment& extraEnvironment = QProcessEnvironment(),
                const ToolStop* stop = nullptr);

// The IDE is quitting: every tool that runs, on whichever thread, is ended with its group
// within a moment, and none starts until allowToolsAgain().
void stopTools();

// The IDE stays after all (its close was cancelled): tools may run again.
void allowToolsAgain();

// The log line of a run that a stop ended, told once the run is over: a stop for the IDE's
// quitting says so while the IDE quits, and that the quit was cancelled once tools are allowed
// again; any other stop as thrown.
QString stoppedToolLine(const ToolStopped& stopped);

// Test scaffolding: every time-out is cut to at most limitMs; 0 restores the callers' own.
void setRunProcessTimeoutLimit(int limitMs);

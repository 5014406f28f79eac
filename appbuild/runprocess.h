// The tool runner: starts an external program, logs its output as it arrives and fails the
// build when the program fails.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class ILogger;

// Logs "Running: " + program, then runs it in the working folder with each argument passed
// as one argument, standard input at end of file, in a process group of its own, its
// standard output logged as info and its standard error as error. The extra variables join
// the child's environment only (key tool passwords travel this way); nothing logs the
// environment or the arguments.
// Throws program + " failed.\nExit code: " + code when it exits with a code other than 0 or
// is killed; the code is 0 when it could not start (its reason logged as an error line) or
// outlasted the time-out (the whole group is then ended: SIGTERM, then SIGKILL).
// After stopTools() it ends its tool's group at once, as at a time-out, and throws
// program + " was stopped: Vornic Mobile is quitting"; every later call throws that at once.
void runProcess(const QString& program, const QString& workingFolder, const QStringList& arguments,
                ILogger& logger, int timeoutMs,
                const QProcessEnvironment& extraEnvironment = QProcessEnvironment());

// The IDE is quitting: every tool that runs, on whichever thread, is ended with its group
// within a moment, and none starts until allowToolsAgain().
void stopTools();

// The IDE stays after all (its close was cancelled): tools may run again.
void allowToolsAgain();

// Test scaffolding: every time-out is cut to at most limitMs; 0 restores the callers' own.
void setRunProcessTimeoutLimit(int limitMs);

// Stand-in tools: small shell scripts that take the place of the SDK tools a build runs.
// Each records its calls (working folder, arguments, chosen environment variables) in a log
// that the test reads back, and then behaves as told: output, an exit code, a long sleep.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "appbuild/shellquoted.h"
#include "tests/appbuild/kit/testfolders.h"

struct StandInBehaviour {
    int exitCode = 0;
    QByteArray standardOutput;   // written as given, before the exit
    QByteArray standardError;
    // Shell lines run after the call is recorded and before the output, in the tool's
    // working folder with its arguments ("$1" ...); VORNIC_CALL_LOG names the call log.
    QString script;
    // Waits this long before exiting, in a grandchild ("sleep N & wait"); the tool's own
    // pid and the grandchild's are written to <tool>.pids in the tools' folder.
    int sleepSeconds = 0;
    // Variables whose values the call records; unset ones are not recorded.
    QStringList recordedVariables;
};

struct StandInCall {
    QString tool;        // its file name
    QString folder;      // the working folder, as `pwd -P` gives it
    QStringList arguments;
    QMap<QString, QString> environment;  // the recorded variables that were set
};

class StandInTools : public TestFolder {
public:
    // Writes an executable script (mode 0755) named name below subFolder (which may be empty
    // or hold several parts, "sdk/platform-tools"); answers its full path.
    QString add(const QString& name, const StandInBehaviour& behaviour = StandInBehaviour(),
                const QString& subFolder = QString()) const;

    // Every call so far, in order; clearCalls() forgets them.
    std::vector<StandInCall> calls() const;
    void clearCalls() const;
    // The two pids a sleeping tool wrote (its own, its grandchild's); empty until it wrote them.
    std::vector<long> pids(const QString& name) const;

    QString callLog() const { return path("calls.log"); }
};

// Whether a process of that pid still exists (zombies count as gone).
bool processAlive(long pid);

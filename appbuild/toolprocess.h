// An external tool's process in a process group of its own, so that the tool and everything
// it starts can be ended together; a group that ends with the tool, and when the IDE ends,
// however the IDE ends.
#pragma once

#include <QProcess>

class ToolProcess final : public QProcess {
public:
    ToolProcess();
    // A tool still running is ended with its group first (endProcessGroup).
    ~ToolProcess() override;

protected:
    // Between fork and exec: the child becomes the guardian and leader of a new process group
    // and starts the tool in it, with default signals and none blocked. The process this object
    // sees is the guardian: it ends as the tool ends, once what the tool left running in the
    // group has ended too, and it ends the whole group when the IDE dies (also when the IDE is
    // killed); the end of the thread that started it is not taken for the IDE's. The guardian
    // becomes "vornic-tool-guardian" from beside the IDE's program; without it, it stays a copy
    // of the IDE.
    void setupChildProcess() override;

private:
    friend bool endProcessGroup(ToolProcess& process);
    // The guardian ended: one that was killed (or crashed) before it could end the group leaves
    // members running, which are ended here as endProcessGroup ends them.
    void endWhatTheGuardianLeft();

    qint64 parent;  // the IDE's process
    QByteArray guardianProgram;  // its path, or empty
    qint64 leader = 0;  // the guardian's pid, the group's number, once started
    bool ending = false;  // endProcessGroup is under way
};

// Ends the group the running process leads as platform::endProcessGroup does: SIGTERM to every
// member, a moment's grace (the leader is reaped meanwhile), SIGKILL only while a member still
// runs. Returns once none of the group runs (or after another moment); answers whether it killed.
bool endProcessGroup(ToolProcess& process);

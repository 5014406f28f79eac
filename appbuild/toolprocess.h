// An external tool's process in a process group of its own, so that the tool and everything
// it starts can be ended together; and one that ends when the IDE ends, however the IDE ends.
#pragma once

#include <QProcess>

class ToolProcess final : public QProcess {
public:
    ToolProcess();

protected:
    // Between fork and exec: the child leads a new process group and asks to be ended when
    // the IDE ends (also when the IDE is killed). The request follows the thread that starts
    // the tool: a tool is started only by a thread that outlives it (the GUI thread, or the
    // build thread, which waits for its tools).
    void setupChildProcess() override;

private:
    qint64 parent;  // the IDE's process
};

// Ends the group the running process leads: SIGTERM to every member, a moment's grace for all
// of them to end (the leader is reaped meanwhile), then SIGKILL only while a member still
// runs: the number of a group that has emptied may already name another process's group.
// Returns once none of the group runs (or after another moment); answers whether it killed.
bool endProcessGroup(QProcess& process);

// An external tool's process in a process group of its own, so that the tool and everything
// it starts can be ended together.
#pragma once

#include <QProcess>

class ToolProcess final : public QProcess {
protected:
    // Between fork and exec: the child leads a new process group.
    void setupChildProcess() override;
};

// Ends the group the running process leads: SIGTERM to every member, a moment's grace for all
// of them to end (the leader is reaped meanwhile), then SIGKILL only while a member still
// runs: the number of a group that has emptied may already name another process's group.
// Returns once none of the group runs (or after another moment); answers whether it killed.
bool endProcessGroup(QProcess& process);

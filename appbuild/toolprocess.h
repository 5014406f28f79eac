// An external tool's process in a process group of its own, so that the tool and everything
// it starts can be ended together.
#pragma once

#include <QProcess>

class ToolProcess final : public QProcess {
protected:
    // Between fork and exec: the child leads a new process group.
    void setupChildProcess() override;
};

// Ends the group the running process leads: SIGTERM, a moment's grace, then SIGKILL for
// whatever outlived the leader or ignored the request; returns once none of the group runs
// (or after another moment).
void endProcessGroup(QProcess& process);

// An external tool's process in a process group of its own, so that the tool and everything
// it starts can be ended together; and a group that ends when the IDE ends, however the IDE
// ends.
#pragma once

#include <QProcess>

class ToolProcess final : public QProcess {
public:
    ToolProcess();

protected:
    // Between fork and exec: the child becomes the guardian and leader of a new process group
    // and starts the tool in it, with default signals and none blocked. The process this object
    // sees is the guardian: it ends as the tool ends, and it ends the whole group when the IDE
    // dies (also when the IDE is killed); the end of the thread that started it is not taken
    // for the IDE's. The guardian becomes "vornic-tool-guardian" from beside the IDE's
    // program; without it, it stays a copy of the IDE.
    void setupChildProcess() override;

private:
    qint64 parent;  // the IDE's process
    QByteArray guardianProgram;  // its path, or empty
};

// Ends the group the running process leads as platform::endProcessGroup does: SIGTERM to every
// member, a moment's grace (the leader is reaped meanwhile), SIGKILL only while a member still
// runs. Returns once none of the group runs (or after another moment); answers whether it killed.
bool endProcessGroup(QProcess& process);

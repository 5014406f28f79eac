// A tool's process group ended as the IDE ends it: every member is asked first and has the
// grace to finish (a child that saves its work on SIGTERM keeps it), and only a member still
// running after that is killed; and a tool ends with the process that started it, even when
// that process is killed.
#include <gtest/gtest.h>

#include <QProcess>
#include <signal.h>

#include "appbuild/toolprocess.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

long pidIn(const TestFolder& folder, const QString& name) { return folder.read(name).trimmed().toLong(); }

// A group of two: the leader ends at once when asked; its child, in the same group, runs the
// given SIGTERM trap. Each writes its pid once it runs.
QString groupScript(const QString& childTrap) {
    return "(trap " + shellQuoted(childTrap) + " TERM; echo $BASHPID >child.pid; while :; do sleep 0.05; done) &\n"
           "trap 'exit 0' TERM\n"
           "echo $$ >leader.pid\n"
           "while :; do sleep 0.05; done\n";
}

TEST(ToolProcessGroup, EveryMemberHasTheGraceAndOnlyOneStillRunningIsKilled) {
    struct Case {
        const char* name;
        const char* childTrap;
        bool saved;   // the child's work was written
        bool killed;  // endProcessGroup had to kill
    };
    const Case cases[] = {
        // Needs 300 ms to save its work, well inside the grace.
        {"saves", "sleep 0.3; echo saved >saved; exit 0", true, false},
        {"ends at once", "exit 0", false, false},
        // Outlives the grace.
        {"ignores the request", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        ToolProcess process;
        process.setWorkingDirectory(folder.path());
        process.start("/bin/bash", {"-c", groupScript(c.childTrap)});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return pidIn(folder, "child.pid") > 0 && pidIn(folder, "leader.pid") > 0; }));
        const long child = pidIn(folder, "child.pid");
        EXPECT_EQ(pidIn(folder, "leader.pid"), process.processId());

        EXPECT_EQ(endProcessGroup(process), c.killed);
        EXPECT_EQ(process.state(), QProcess::NotRunning);
        EXPECT_FALSE(processAlive(child));
        EXPECT_EQ(folder.exists("saved"), c.saved);
    }
}

TEST(ToolProcessGroup, AToolEndsWhenTheProcessThatStartedItIsKilled) {
    TestFolder folder;
    QProcess parent;
    const QString tool = "echo $$ >" + shellQuoted(folder.path("tool.pid")) + "; exec sleep 60";
    parent.start(VORNIC_TOOL_PARENT, {"/bin/sh", "-c", tool});
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return pidIn(folder, "tool.pid") > 0; }));
    const long pid = pidIn(folder, "tool.pid");
    ASSERT_TRUE(processAlive(pid));

    parent.kill();
    ASSERT_TRUE(parent.waitForFinished());
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); }, 1000)) << "tool " << pid << " outlived its parent";
    if (processAlive(pid)) kill(pid_t(pid), SIGKILL);
}

}  // namespace

// A tool's process group ended as the IDE ends it: every member is asked first and has the
// grace to finish (a child that saves its work on SIGTERM keeps it, and what it says is heard),
// and only a member still running after that is killed, at little cost to the thread that
// waits; a tool's whole group ends with the tool, and with the process that started it, even
// when that process or the group's guardian is killed; and whatever the IDE starts (a tool, a
// program on its own, the desktop's opener) starts with the signals of a fresh process.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <signal.h>
#include <thread>

#include "appbuild/runprocess.h"
#include "appbuild/toolprocess.h"
#include "base/qt/shellopener.h"
#include "platform/linuxprocessgroup.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/threadtime.h"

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

// A tool with a child and a grandchild, each running the given SIGTERM trap and writing its
// pid into the folder once it runs. They write nothing to their output: a killed starter's
// pipes have no reader, and a write there ends the writer at once.
QString familyScript(const TestFolder& folder, const QString& trap) {
    const QString t = "trap " + shellQuoted(trap) + " TERM; ";
    const QString loop = "while :; do sleep 0.05; done";
    return "exec >/dev/null 2>&1; cd " + shellQuoted(folder.path()) + "\n" + t + "echo $$ >tool.pid\n" +
           "(" + t + "(" + t + "echo $BASHPID >grandchild.pid; " + loop + ") & echo $BASHPID >child.pid; " + loop +
           ") &\n" + loop + "\n";
}

TEST(ToolProcessGroup, EveryMemberHasTheGraceAndOnlyOneStillRunningIsKilled) {
    struct Case {
        const char* name;
        const char* childTrap;
        bool saved;   // the child's work was written
        bool killed;  // endProcessGroup had to kill
    };
    const Case cases[] = {
        // Needs 300 ms to save its work, well inside the grace, and says so on its way: the
        // tool's output stays heard (and no closed pipe ends the saver).
        {"saves", "sleep 0.3; echo saving >&2; echo saved >saved; exit 0", true, false},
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
        // The tool runs in the group that the process the IDE sees leads.
        EXPECT_EQ(getpgid(pid_t(pidIn(folder, "leader.pid"))), process.processId());

        EXPECT_EQ(endProcessGroup(process), c.killed);
        EXPECT_EQ(process.state(), QProcess::NotRunning);
        EXPECT_FALSE(processAlive(child));
        EXPECT_EQ(folder.exists("saved"), c.saved);
        EXPECT_EQ(process.readAllStandardError().contains("saving"), c.saved);
    }
}

// Ending a group asks the kernel whether members are left, and reads the whole process table
// only now and then while some are: the waiting thread (the GUI's) spends a few reads on a
// second's grace, and none once the group is empty.
TEST(ToolProcessGroup, EndingAGroupReadsTheProcessTableSeldomAndNotOnceItIsEmpty) {
    TestFolder folder;
    ToolProcess process;
    process.setWorkingDirectory(folder.path());
    process.start("/bin/bash", {"-c", groupScript("")});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return pidIn(folder, "child.pid") > 0; }));
    const qint64 leader = process.processId();
    constexpr int samples = 10;
    double before = threadSeconds();
    for (int i = 0; i < samples; ++i) platform::forEachRunningMember(leader, [](int64_t) { return true; });
    const double oneRead = (threadSeconds() - before) / samples;

    before = threadSeconds();
    EXPECT_TRUE(endProcessGroup(process));  // the child outlives its grace of a second
    const double ending = threadSeconds() - before;
    // Reading the table every 5 ms would take some 200 reads.
    EXPECT_LT(ending, 40 * oneRead) << ending * 1000 << " ms; one read " << oneRead * 1000 << " ms";
    EXPECT_FALSE(processAlive(pidIn(folder, "child.pid")));

    // A group that has ended whole: its tool reaped by the guardian, the guardian by us.
    ToolProcess ended;
    ended.start("/bin/true", QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 empty = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    ASSERT_FALSE(platform::processGroupHasMembers(empty));
    constexpr int asks = 200;
    before = threadSeconds();
    for (int i = 0; i < asks; ++i) EXPECT_FALSE(platform::processGroupRuns(empty));
    const double asking = threadSeconds() - before;
    EXPECT_LT(asking, 5 * oneRead) << asks << " questions took " << asking * 1000 << " ms";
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

// The process that started the tool killed (the IDE's SIGKILL, a crash): the tool's children
// and their children end too, each asked first and given the grace, a member that ignores
// the request killed after it. The guardian is the program of its own beside the starter, or,
// without one there, the starter's copy.
TEST(ToolProcessGroup, WhenTheStartingProcessIsKilledTheToolsChildrenAndGrandchildrenEndToo) {
    struct Case {
        const char* name;
        const char* trap;
        bool saves;    // each member writes its pid into "saved" on its way out
        bool ignores;  // each member outlives the grace
    };
    const Case cases[] = {
        {"end when asked", "exit 0", false, false},
        {"save within the grace", "sleep 0.3; echo $BASHPID >>saved; exit 0", true, false},
        {"ignore the request", "", false, true},
    };
    const QStringList members = {"tool.pid", "child.pid", "grandchild.pid"};
    for (bool ownProgram : {true, false}) {
        SCOPED_TRACE(ownProgram ? "the guardian's own program" : "the starter's copy");
        TestFolder starter;
        QString parentProgram = VORNIC_TOOL_PARENT;
        if (ownProgram) {
            parentProgram = starter.path("vornic-tool-parent");
            ASSERT_TRUE(QFile::copy(VORNIC_TOOL_PARENT, parentProgram));
            ASSERT_TRUE(QFile::copy(VORNIC_TOOL_GUARDIAN, starter.path("vornic-tool-guardian")));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TestFolder folder;
            QProcess parent;
            parent.start(parentProgram, {"/bin/bash", "-c", familyScript(folder, c.trap)});
            ASSERT_TRUE(parent.waitForStarted());
            ASSERT_TRUE(waitUntil([&] {
                return std::all_of(members.begin(), members.end(), [&](const QString& m) { return pidIn(folder, m) > 0; });
            }));
            std::vector<long> pids;
            for (const QString& member : members) pids.push_back(pidIn(folder, member));
            auto anyAlive = [&] { return std::any_of(pids.begin(), pids.end(), processAlive); };
            auto allAlive = [&] { return std::all_of(pids.begin(), pids.end(), processAlive); };
            ASSERT_TRUE(allAlive());
            const QString guardian = QFile::symLinkTarget(QString("/proc/%1/exe").arg(getpgid(pid_t(pids[0]))));
            EXPECT_EQ(QFileInfo(guardian).fileName(), ownProgram ? "vornic-tool-guardian" : "vornic-tool-parent");

            QElapsedTimer clock;
            clock.start();
            parent.kill();
            ASSERT_TRUE(parent.waitForFinished());
            if (c.ignores) {
                QThread::msleep(500);
                EXPECT_TRUE(allAlive()) << "killed before the grace was over";
            }
            EXPECT_TRUE(waitUntil([&] { return !anyAlive(); }, 4000)) << "a member outlived the killed parent";
            EXPECT_LT(clock.elapsed(), 4000);
            if (c.saves) {
                EXPECT_EQ(folder.read("saved").split('\n').size(), 4) << folder.read("saved").toStdString();
            }
            for (long pid : pids)
                if (processAlive(pid)) kill(pid_t(pid), SIGKILL);
        }
    }
}

// A tool that ends (exits, here with 0 or 3) while what it started still runs in its group:
// the group ends with it as the IDE ends a group (each member asked, the grace, a kill for one
// still running), the run tells the tool's own exit, and a child that left the group on purpose
// (setsid, as adb's server does) stays.
TEST(ToolProcessGroup, WhatAToolLeavesRunningInItsGroupEndsWithIt) {
    const QString setsid = QString::fromStdString(installedTool("setsid"));
    if (setsid.isEmpty()) GTEST_SKIP() << "no setsid here (util-linux brings it)";
    struct Case {
        const char* name;
        const char* trap;
        bool saves;
        int exitCode;
    };
    const Case cases[] = {
        {"end when asked", "exit 0", false, 0},
        {"save within the grace", "sleep 0.3; echo $BASHPID >>saved; exit 0", true, 0},
        {"ignore the request", "", false, 0},
        {"ignore the request, the tool failing", "", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const QString t = "trap " + shellQuoted(c.trap) + " TERM; ";
        const QString loop = "while :; do sleep 0.05; done";
        const QString script =
            "exec >/dev/null 2>&1; cd " + shellQuoted(folder.path()) + "\n" +
            "(" + t + "(" + t + "echo $BASHPID >grandchild.pid; " + loop + ") & echo $BASHPID >child.pid; " + loop +
            ") &\n" +
            shellQuoted(setsid) + " sh -c 'echo $$ >daemon.pid; exec sleep 60' &\n"
            "while [ ! -s child.pid ] || [ ! -s grandchild.pid ] || [ ! -s daemon.pid ]; do sleep 0.01; done\n"
            ": >exited; exit " + QString::number(c.exitCode) + "\n";
        std::string message = "still running";
        std::thread build([&] {
            RecordingLogger log;
            try {
                runProcess("/bin/bash", folder.path(), {"-c", script}, log, 10000);
                message.clear();
            } catch (const std::exception& e) {
                message = e.what();
            }
        });
        if (!waitUntil([&] { return folder.exists("exited"); })) {
            build.join();
            FAIL() << "the tool never ended: " << message;
        }
        QElapsedTimer sinceExit;
        sinceExit.start();
        const std::vector<long> members = {pidIn(folder, "child.pid"), pidIn(folder, "grandchild.pid")};
        const long daemon = pidIn(folder, "daemon.pid");
        EXPECT_TRUE(waitUntil([&] { return std::none_of(members.begin(), members.end(), processAlive); }, 1500))
            << "a member outlived its tool by a second and a half";
        build.join();
        EXPECT_LT(sinceExit.elapsed(), 2500) << "the run waited on";
        EXPECT_EQ(message, c.exitCode == 0 ? "" : "/bin/bash failed.\nExit code: 3");
        if (c.saves) {
            EXPECT_EQ(folder.read("saved").split('\n').size(), 3) << folder.read("saved").toStdString();
        }
        EXPECT_TRUE(processAlive(daemon)) << "a process that left the group was ended";
        for (long pid : members)
            if (processAlive(pid)) kill(pid_t(pid), SIGKILL);
        kill(pid_t(daemon), SIGKILL);
    }
}

// The guardian itself killed (SIGKILL) while its tool and the tool's children run: the IDE ends
// the group as the guardian would have, whether it waits on a thread of its own (a build's tool,
// a tool it waits for) or in the event loop (the web server).
TEST(ToolProcessGroup, WhenTheGuardianIsKilledTheIdeEndsItsGroup) {
    const QStringList memberFiles = {"tool.pid", "child.pid", "grandchild.pid"};
    for (bool inTheEventLoop : {false, true}) {
        SCOPED_TRACE(inTheEventLoop ? "waited for in the event loop" : "waited for on a thread");
        for (const char* trap : {"exit 0", ""}) {
            SCOPED_TRACE(*trap ? "members end when asked" : "members ignore the request");
            TestFolder folder;
            const QString script = familyScript(folder, trap);
            std::string message;
            std::thread build;
            ToolProcess server;
            if (inTheEventLoop) {
                server.start("/bin/bash", {"-c", script});
                ASSERT_TRUE(server.waitForStarted());
            } else {
                build = std::thread([&] {
                    RecordingLogger log;
                    try {
                        runProcess("/bin/bash", folder.path(), {"-c", script}, log, 30000);
                    } catch (const std::exception& e) {
                        message = e.what();
                    }
                });
            }
            ASSERT_TRUE(waitUntil([&] {
                return std::all_of(memberFiles.begin(), memberFiles.end(), [&](const QString& m) { return pidIn(folder, m) > 0; });
            }));
            std::vector<long> pids;
            for (const QString& member : memberFiles) pids.push_back(pidIn(folder, member));
            const pid_t guardian = getpgid(pid_t(pids[0]));
            ASSERT_GT(guardian, 0);
            ASSERT_EQ(kill(guardian, SIGKILL), 0);
            QElapsedTimer sinceKill;
            sinceKill.start();
            if (inTheEventLoop) {
                QEventLoop loop;
                QObject::connect(&server, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                                 &QEventLoop::quit);
                if (server.state() != QProcess::NotRunning) loop.exec();
            }
            EXPECT_TRUE(waitUntil([&] { return std::none_of(pids.begin(), pids.end(), processAlive); },
                                  int(std::max<qint64>(0, 1500 - sinceKill.elapsed()))))
                << "a member ran on a second and a half after its guardian was killed";
            if (build.joinable()) build.join();
            if (!inTheEventLoop) {
                EXPECT_EQ(message, "/bin/bash failed.\nEnded by signal 9 (Killed)");
            }
            for (long pid : pids)
                if (processAlive(pid)) kill(pid_t(pid), SIGKILL);
        }
    }
}

// Started by hand, the guardian's program guards nothing and ends no one's group: it is not the
// leader of its group, nor the parent of the tool it is told.
TEST(ToolProcessGroup, TheGuardiansProgramStartedByHandRefuses) {
    const QList<QStringList> uses = {{}, {"1"}, {"x", "2"}, {"1", "2"}, {"1", QString::number(getpid())}};
    for (const QStringList& arguments : uses) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess guardian;
        guardian.start(VORNIC_TOOL_GUARDIAN, arguments);
        ASSERT_TRUE(guardian.waitForFinished(5000));
        EXPECT_EQ(guardian.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(guardian.exitCode(), 64);
    }
}

// ---- the signals of what the IDE starts ----

// What a started program finds: its blocked and ignored signals, as /proc tells them.
QByteArray signalProbe(const QString& output) {
    return ("#!/bin/sh\n"
            "while read -r key value; do case $key in SigBlk:|SigIgn:) echo \"$key $value\";; esac; done "
            "</proc/$$/status >" + shellQuoted(output) + "\n")
        .toUtf8();
}

// As in the IDE: SIGXFSZ ignored, SIGHUP too (a shell's nohup), and SIGINT and SIGUSR2 blocked
// in the starting thread; Qt ignores SIGPIPE itself once it starts a process.
class IdeLikeSignals {
public:
    IdeLikeSignals() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        for (size_t i = 0; i < ignored.size(); ++i) sigaction(ignored[i], &ignore, &before[i]);
    }
    ~IdeLikeSignals() {
        for (size_t i = 0; i < ignored.size(); ++i) sigaction(ignored[i], &before[i], nullptr);
    }
    IdeLikeSignals(const IdeLikeSignals&) = delete;
    IdeLikeSignals& operator=(const IdeLikeSignals&) = delete;

    // Runs start with SIGINT and SIGUSR2 blocked in the calling thread.
    static void blocked(const std::function<void()>& start) {
        sigset_t some, old;
        sigemptyset(&some);
        sigaddset(&some, SIGINT);
        sigaddset(&some, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &some, &old);
        start();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

private:
    const std::array<int, 3> ignored{SIGXFSZ, SIGHUP, SIGPIPE};
    std::array<struct sigaction, 3> before{};
};

TEST(StartedPrograms, EachStartsWithNoSignalIgnoredOrBlocked) {
    struct Case {
        const char* name;
        std::function<void(const QString& program, const QString& folder)> start;
    };
    const Case cases[] = {
        {"a tool, started on the build thread",
         [](const QString& program, const QString& folder) {
             std::thread build([&] {
                 IdeLikeSignals::blocked([&] {
                     RecordingLogger log;
                     runProcess(program, folder, {}, log, 30000);
                 });
             });
             build.join();
         }},
        {"a program started on its own",
         [](const QString& program, const QString& folder) {
             IdeLikeSignals::blocked([&] { EXPECT_TRUE(startDetached(program, folder)); });
         }},
        {"the desktop's opener",
         [](const QString& program, const QString&) {
             ScopedEnvironment environment;
             environment.set("PATH", QFileInfo(program).path() + ":" + qEnvironmentVariable("PATH"));
             IdeLikeSignals::blocked([] { EXPECT_TRUE(openWithShell(QUrl("http://127.0.0.1:1/index.html"))); });
         }},
    };
    IdeLikeSignals ideLike;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        // Named as the desktop's opener, for the case that looks it up.
        folder.write("bin/xdg-open", signalProbe(folder.path("signals")), 0755);
        c.start(folder.path("bin/xdg-open"), folder.path());
        ASSERT_TRUE(waitUntil([&] { return folder.read("signals").count('\n') == 2; }, 5000));
        EXPECT_EQ(folder.read("signals").toStdString(), "SigBlk: 0000000000000000\nSigIgn: 0000000000000000\n");
    }
}

}  // namespace

// The tool runner against stand-in tools: exit codes, output as info and error lines, the
// arguments and working folder, a child-only environment, standard input at end of file, a
// time-out that ends the tool with everything it started and says so, and a tool that cannot
// start, told with the shells' codes; no failure is ever told with the exit code 0.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <stdexcept>
#include <thread>

#include "appbuild/runprocess.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

constexpr int longTimeoutMs = 30000;

// The message runProcess throws, or "" when the tool succeeds.
std::string run(const QString& tool, RecordingLogger& log, const QStringList& arguments = {},
                const QString& folder = QString(), int timeoutMs = longTimeoutMs,
                const QProcessEnvironment& environment = QProcessEnvironment()) {
    try {
        runProcess(tool, folder, arguments, log, timeoutMs, environment);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::string couldNotStartText(const QString& tool, const char* reason, int code) {
    return ("Could not start " + tool + ": " + reason + "\nExit code: " + QString::number(code)).toStdString();
}

TEST(RunProcess, ExitCodesDecideAndOutputIsLoggedByStream) {
    StandInTools tools;
    struct Case {
        const char* name;
        StandInBehaviour behaviour;
        QString failure;  // after the tool's path; "": succeeds
    };
    StandInBehaviour warns;
    warns.standardOutput = "compiling\n";
    warns.standardError = "warning: deprecated\n";
    StandInBehaviour three;
    three.exitCode = 3;
    three.standardError = "no device\n";
    StandInBehaviour crashes;
    crashes.script = "kill -KILL $$";
    StandInBehaviour terminated;
    terminated.script = "kill -TERM $$";
    const Case cases[] = {{"warns", warns, ""},
                          {"three", three, " failed.\nExit code: 3"},
                          // Ended by a signal: told as such, not as an exit code it never gave.
                          {"crashes", crashes, " failed.\nEnded by signal 9 (Killed)"},
                          {"terminated", terminated, " failed.\nEnded by signal 15 (Terminated)"}};
    for (const Case& c : cases) {
        QString tool = tools.add(c.name, c.behaviour);
        RecordingLogger log;
        std::string message = run(tool, log);
        EXPECT_EQ(message, c.failure.isEmpty() ? "" : (tool + c.failure).toStdString()) << c.name;
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0], (LoggedLine{LoggedLine::Info, "Running: " + tool.toStdString()}));
        std::string out, err;
        for (const LoggedLine& line : log.lines)
            (line.level == LoggedLine::Error ? err : out) += line.text;
        EXPECT_EQ(out, "Running: " + tool.toStdString() + c.behaviour.standardOutput.toStdString()) << c.name;
        EXPECT_EQ(err, c.behaviour.standardError.toStdString()) << c.name;
    }
}

TEST(RunProcess, EachArgumentArrivesWholeInTheWorkingFolder) {
    StandInTools tools;
    tools.makeFolder("project dir");
    QString tool = tools.add("android");
    RecordingLogger log;
    const QStringList arguments = {"update", "with space", "it's", "x;touch PWNED", "$HOME", ""};
    EXPECT_EQ(run(tool, log, arguments, tools.path("project dir")), "");
    auto calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tool, "android");
    EXPECT_EQ(calls[0].folder, tools.path("project dir"));
    EXPECT_EQ(calls[0].arguments, arguments);
    EXPECT_FALSE(tools.exists("project dir/PWNED"));
    // Nothing but the "Running: " line tells of the call.
    EXPECT_EQ(log.joined(), "Running: " + tool.toStdString() + "\n");
}

TEST(RunProcess, ExtraVariablesReachOnlyTheChildAndAreNeverLogged) {
    StandInTools tools;
    StandInBehaviour behaviour;
    behaviour.recordedVariables = QStringList({"VORNIC_STORE_PASSWORD", "HOME"});
    QString tool = tools.add("keytool", behaviour);
    QProcessEnvironment extra;
    extra.insert("VORNIC_STORE_PASSWORD", "s3cret pass");
    RecordingLogger log;
    EXPECT_EQ(run(tool, log, {"-genkey"}, tools.path(), longTimeoutMs, extra), "");
    auto calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].environment.value("VORNIC_STORE_PASSWORD"), "s3cret pass");
    EXPECT_EQ(calls[0].environment.value("HOME"), qEnvironmentVariable("HOME"));  // the rest inherited
    EXPECT_FALSE(qEnvironmentVariableIsSet("VORNIC_STORE_PASSWORD"));
    EXPECT_EQ(log.joined().find("s3cret"), std::string::npos);

    // Without extra variables the child sees the process's own environment.
    tools.clearCalls();
    EXPECT_EQ(run(tool, log), "");
    EXPECT_FALSE(tools.calls().at(0).environment.contains("VORNIC_STORE_PASSWORD"));
}

TEST(RunProcess, AToolAskingForInputReadsEndOfFile) {
    StandInTools tools;
    StandInBehaviour asks;
    asks.script = "printf 'Enter keystore password: '; if read answer; then echo got; else echo eof; fi";
    QString tool = tools.add("prompts", asks);
    RecordingLogger log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(tool, log, {}, QString(), 20000), "");
    EXPECT_LT(clock.elapsed(), 10000);
    std::string out;
    for (size_t i = 1; i < log.lines.size(); ++i) out += log.lines[i].text;
    EXPECT_EQ(out, "Enter keystore password: eof\n");
}

TEST(RunProcess, ATimeOutEndsTheToolAndEverythingItStarted) {
    StandInTools tools;
    StandInBehaviour sleeps;
    sleeps.sleepSeconds = 30;
    sleeps.standardOutput = "started\n";
    QString tool = tools.add("emcc", sleeps);
    RecordingLogger log;
    QElapsedTimer clock;
    clock.start();
    setRunProcessTimeoutLimit(500);
    std::string message = run(tool, log, {}, QString(), 300000);
    setRunProcessTimeoutLimit(0);
    EXPECT_EQ(message, tool.toStdString() + " was stopped: it did not finish within 1 second");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(log.lines.at(1).text, "started\n");
    std::vector<long> pids = tools.pids("emcc");
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pids[0]) && !processAlive(pids[1]); }, 5000))
        << "tool " << pids[0] << " or its child " << pids[1] << " survived";
}

// The IDE quitting stops a tool that runs on another thread (a build's) at once, with what
// it started, and no tool starts after that.
TEST(RunProcess, StoppedToolsEndWithTheirGroupAndNoneStartsAfter) {
    StandInTools tools;
    StandInBehaviour sleeps;
    sleeps.sleepSeconds = 30;
    QString tool = tools.add("emcc", sleeps);
    RecordingLogger log;
    std::string message;
    std::thread build([&] { message = run(tool, log); });
    ASSERT_TRUE(waitUntil([&] { return tools.pids("emcc").size() == 2; }));
    const std::vector<long> pids = tools.pids("emcc");
    QElapsedTimer clock;
    clock.start();
    stopTools();
    build.join();
    EXPECT_LT(clock.elapsed(), 5000);
    const std::string stopped = tool.toStdString() + " was stopped: Vornic Mobile was asked to quit";
    EXPECT_EQ(message, stopped);
    for (long pid : pids) EXPECT_FALSE(processAlive(pid)) << pid;

    tools.clearCalls();
    RecordingLogger after;
    EXPECT_EQ(run(tool, after), stopped);
    EXPECT_TRUE(tools.calls().empty());
    EXPECT_TRUE(after.lines.empty());
    allowToolsAgain();
    EXPECT_EQ(run(tools.add("android"), after), "");
}

// Each way a tool cannot start, told as such with the code a shell gives: 127 where it is not
// there, 126 where it cannot be executed; the log holds the "Running: " line alone, and the
// start's own check (which the build's check before anything is removed uses) says the same.
TEST(RunProcess, AToolThatCannotStartIsToldWithTheShellsCodes) {
    StandInTools tools;
    tools.write("mode-0644", "#!/bin/sh\nexit 0\n", 0644);
    tools.write("bin/on-path-0644", "#!/bin/sh\nexit 0\n", 0644);
    tools.makeFolder("a-folder");
    tools.write("no-interpreter", "#!/nonexistent/sh -e\nexit 0\n", 0755);
    tools.write("other-machine", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\xb7\0", 20) +
                                     QByteArray(200, '\0'), 0755);
    ScopedEnvironment environment;
    environment.set("PATH", tools.path("bin") + ":" + qEnvironmentVariable("PATH"));
    struct Case {
        QString tool;
        const char* reason;
        int code;
        bool seenBefore;  // the start's own check finds it before any start
    };
    const Case cases[] = {
        {tools.path("missing-tool"), "No such file or directory", 127, true},
        {tools.path("mode-0644/under-a-file"), "Not a directory", 127, true},
        {"vornic-no-such-tool", "No such file or directory", 127, true},
        {tools.path("mode-0644"), "Permission denied", 126, true},
        {"on-path-0644", "Permission denied", 126, true},
        {tools.path("a-folder"), "Is a directory", 126, true},
        {tools.path("no-interpreter"), "bad interpreter /nonexistent/sh: No such file or directory", 126, true},
        // Found and executable, refused by the system itself: its own reason.
        {tools.path("other-machine"), "Exec format error", 126, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        RecordingLogger log;
        EXPECT_EQ(run(c.tool, log), couldNotStartText(c.tool, c.reason, c.code));
        EXPECT_EQ(log.joined(), "Running: " + c.tool.toStdString() + "\n");
        const ToolStartProblem problem = toolStartProblem(c.tool);
        EXPECT_EQ(problem.exitCode, c.seenBefore ? c.code : 0);
        EXPECT_EQ(problem.reason.toStdString(), c.seenBefore ? c.reason : "");
    }
    EXPECT_EQ(toolStartProblem("sh").exitCode, 0);
    EXPECT_EQ(toolStartProblem(tools.add("fine")).exitCode, 0);
    // A relative path from the working folder, as the start takes it.
    EXPECT_EQ(toolStartProblem("./fine", tools.path()).exitCode, 0);
    EXPECT_EQ(toolStartProblem("./mode-0644", tools.path()).exitCode, 126);
}

}  // namespace

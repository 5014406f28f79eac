// The tool runner against stand-in tools: exit codes, output as info and error lines, the
// arguments and working folder, a child-only environment, standard input at end of file, a
// time-out that ends the tool with everything it started, and a tool that cannot start.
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

std::string failedText(const QString& tool, int code) {
    return (tool + " failed.\nExit code: " + QString::number(code)).toStdString();
}

TEST(RunProcess, ExitCodesDecideAndOutputIsLoggedByStream) {
    StandInTools tools;
    struct Case {
        const char* name;
        StandInBehaviour behaviour;
        int failureCode;  // -1: succeeds
    };
    StandInBehaviour warns;
    warns.standardOutput = "compiling\n";
    warns.standardError = "warning: deprecated\n";
    StandInBehaviour three;
    three.exitCode = 3;
    three.standardError = "no device\n";
    StandInBehaviour crashes;
    crashes.script = "kill -KILL $$";
    const Case cases[] = {{"warns", warns, -1}, {"three", three, 3}, {"crashes", crashes, 9}};
    for (const Case& c : cases) {
        QString tool = tools.add(c.name, c.behaviour);
        RecordingLogger log;
        std::string message = run(tool, log);
        EXPECT_EQ(message, c.failureCode < 0 ? "" : failedText(tool, c.failureCode)) << c.name;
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
    EXPECT_EQ(message, failedText(tool, 0));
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
    const std::string stopped = tool.toStdString() + " was stopped: Vornic Mobile is quitting";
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

TEST(RunProcess, AToolThatCannotStartFailsWithExitCodeZero) {
    StandInTools tools;
    tools.write("not-executable", "#!/bin/sh\nexit 0\n", 0644);
    const QString missing = tools.path("missing-tool");
    for (const QString& tool : {missing, tools.path("not-executable")}) {
        RecordingLogger log;
        EXPECT_EQ(run(tool, log), failedText(tool, 0)) << tool.toStdString();
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0].text, "Running: " + tool.toStdString());
        EXPECT_EQ(log.lines[1].level, LoggedLine::Error);
        EXPECT_FALSE(log.lines[1].text.empty());
    }
}

}  // namespace

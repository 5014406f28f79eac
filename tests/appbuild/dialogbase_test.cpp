// The builder dialog base with a stand-in builder: opening, the options' round, the build on
// its own thread with its log lines arriving in order on the GUI thread, success and failure,
// the previous folder, "Please wait for build to complete", and the referenced assets.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "appbuild/appdialogbase.h"
#include "appbuild/buildfiles.h"
#include "appbuild/buildstop.h"
#include "appbuild/runprocess.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

// A builder whose options are a name and whose build is a function of the test. Every
// operation the base calls on the GUI thread is recorded.
class StandInDialog final : public AppDialogBase {
public:
    StandInDialog() : log(new QTextEdit(this)) {}

    std::function<void(ILogger&)> body = [](ILogger&) {};
    std::function<void(ILogger&)> check = [](ILogger&) {};
    bool optionFileLoads = true;
    bool optionsValid = true;
    QString folder = "/nonexistent/vornicmobile_test_project/";
    QString optionFile, saveFailure;

    std::vector<std::string> calls;
    std::vector<Qt::HANDLE> logThreads;  // where info, warn and error ran
    std::atomic<int> builds{0};
    std::atomic<Qt::HANDLE> buildThread{nullptr};
    bool controlsEnabled = false;

    QTextEdit* log;

    using AppDialogBase::chooseOutputFolder;
    using AppDialogBase::optionFilePath;
    using AppDialogBase::programPath;

    void info(const std::string& text) override {
        logThreads.push_back(QThread::currentThreadId());
        AppDialogBase::info(text);
    }

protected:
    QTextEdit* logWidget() override { return log; }
    void loadToolPaths() override {
        calls.push_back("loadToolPaths");
        info("tool search line, gone once the dialog opens");
    }
    bool loadOptions() override {
        calls.push_back("loadOptions");
        return optionFileLoads;
    }
    void setDefaultOptions() override { calls.push_back("setDefaultOptions"); }
    void optionsToWidgets() override { calls.push_back("optionsToWidgets"); }
    void setControlsEnabled(bool on) override {
        calls.push_back(on ? "enable" : "disable");
        controlsEnabled = on;
    }
    bool validateOptions() override {
        calls.push_back("validateOptions");
        return optionsValid;
    }
    void widgetsToOptions() override { calls.push_back("widgetsToOptions"); }
    // Saves are told as a dialog tells them: failing with saveFailure when it is set.
    void saveOptions() override {
        calls.push_back("saveOptions");
        if (!optionFile.isEmpty()) reportOptionFileSave(optionFile, saveFailure);
    }
    void checkBuild(ILogger& logger) override {
        calls.push_back("checkBuild");
        check(logger);
    }
    QString projectFolder() override {
        calls.push_back("projectFolder");
        return folder;
    }
    void releaseProjectFolder() override { calls.push_back("releaseProjectFolder"); }
    void recordBuildOutput() override { calls.push_back("recordBuildOutput"); }
    void clearBuildOutput() override { calls.push_back("clearBuildOutput"); }
    void runBuild(ILogger& logger) override {
        ++builds;
        buildThread = QThread::currentThreadId();
        body(logger);
    }
};

class DialogBase : public testing::Test {
protected:
    ScriptedDialogs dialogs;
    StandInDialog dialog;

    void buildAndWait() {
        dialog.build();
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }));
    }
    std::vector<std::string> callsSince(size_t first) const {
        return std::vector<std::string>(dialog.calls.begin() + long(first), dialog.calls.end());
    }
};

const QColor blue(Qt::darkBlue), yellow(Qt::darkYellow), red(Qt::darkRed);

void expectShown(const QTextEdit* log, const std::vector<std::pair<QString, QColor>>& expected) {
    std::vector<ShownLine> shown = shownLines(log);
    ASSERT_EQ(shown.size(), expected.size()) << shownText(log).toStdString();
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].first) << "line " << i;
        EXPECT_EQ(shown[i].colour, expected[i].second) << "line " << i << ": " << shown[i].text.toStdString();
    }
}

TEST_F(DialogBase, ABuildsLinesArriveInOrderOnTheGuiThreadBeforeItsResult) {
    constexpr int manyLines = 300;
    dialog.body = [](ILogger& log) {
        log.info("Building");
        log.warn("careful");
        log.error("red line");
        for (int i = 0; i < manyLines; ++i) log.info("line " + std::to_string(i));
    };
    dialog.build();
    EXPECT_TRUE(dialog.isBuilding());
    EXPECT_FALSE(dialog.controlsEnabled);
    ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }));
    EXPECT_TRUE(dialog.controlsEnabled);

    // No previous folder: nothing is said of one.
    std::vector<std::pair<QString, QColor>> expected = {{"Building", blue}, {"careful", yellow}, {"red line", red}};
    for (int i = 0; i < manyLines; ++i) expected.push_back({"line " + QString::number(i), blue});
    expected.push_back({"Build succeeded", blue});
    expectShown(dialog.log, expected);

    EXPECT_EQ(dialog.builds, 1);
    EXPECT_NE(dialog.buildThread.load(), QThread::currentThreadId());
    for (Qt::HANDLE thread : dialog.logThreads) EXPECT_EQ(thread, QThread::currentThreadId());
    // The options are saved before the build, again without the last build's output once the
    // check has passed and before anything is removed, and again with this build's output.
    EXPECT_EQ(dialog.calls, std::vector<std::string>({"validateOptions", "widgetsToOptions", "saveOptions",
                                                      "checkBuild", "clearBuildOutput", "saveOptions", "disable",
                                                      "projectFolder", "releaseProjectFolder",
                                                      "recordBuildOutput", "saveOptions", "optionsToWidgets",
                                                      "enable"}));
}

TEST_F(DialogBase, AFailedBuildShowsItsMessageInRedAndCanBuildAgain) {
    dialog.body = [](ILogger& log) {
        log.info("Copying asset files");
        throw std::runtime_error("Copy file failed. a.png => /p/assets/a.png");
    };
    buildAndWait();
    size_t first = dialog.calls.size();
    dialog.body = [](ILogger&) { throw 42; };  // not a standard exception: still no crash
    buildAndWait();
    expectShown(dialog.log, {{"Copying asset files", blue},
                             {"Build failed", red},
                             {"Copy file failed. a.png => /p/assets/a.png", red},
                             {"Build failed", red},
                             {"An exception occurred", red}});
    EXPECT_EQ(callsSince(first), std::vector<std::string>({"validateOptions", "widgetsToOptions", "saveOptions",
                                                           "checkBuild", "clearBuildOutput", "saveOptions", "disable",
                                                           "projectFolder", "releaseProjectFolder",
                                                           "clearBuildOutput", "saveOptions", "optionsToWidgets",
                                                           "enable"}));
    EXPECT_TRUE(dialog.controlsEnabled);
}

TEST_F(DialogBase, TheDialogStaysResponsiveAndShowsLinesWhileItBuilds) {
    std::atomic<bool> release{false};
    dialog.body = [&](ILogger& log) {
        log.info("waiting for the GUI");
        while (!release) QThread::msleep(5);
        log.info("released");
    };
    dialog.build();
    // The line is shown while the build still runs, and the GUI thread's timers fire.
    ASSERT_TRUE(waitUntil([&] { return shownText(dialog.log).contains("waiting for the GUI"); }));
    EXPECT_TRUE(dialog.isBuilding());
    QTimer::singleShot(20, [&] { release = true; });
    ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }));
    EXPECT_TRUE(shownText(dialog.log).endsWith("released\nBuild succeeded"));
}

TEST_F(DialogBase, CreateTwiceStartsOneBuildAndInvalidOptionsNone) {
    TestFolder f;
    f.write("vornicmobile_test_project/old.txt", "");
    dialog.folder = f.path("vornicmobile_test_project/");
    std::atomic<bool> release{false};
    dialog.body = [&](ILogger&) {
        while (!release) QThread::msleep(5);
    };
    dialog.build();
    dialog.build();
    release = true;
    ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }));
    EXPECT_EQ(dialog.builds, 1);
    EXPECT_EQ(shownText(dialog.log).count("Removing previous folder"), 1);

    size_t first = dialog.calls.size();
    dialog.optionsValid = false;
    dialog.build();
    EXPECT_FALSE(dialog.isBuilding());
    EXPECT_EQ(callsSince(first), std::vector<std::string>({"validateOptions"}));
}

TEST_F(DialogBase, ThePreviousProjectFolderGoesAndAFailureAsks) {
    TestFolder f;
    f.write("build_Ball/vornicmobile_test_project/old.txt", "");
    f.write("build_Ball/keep.txt", "");
    dialog.folder = f.path("build_Ball/vornicmobile_test_project/");
    buildAndWait();
    EXPECT_FALSE(f.exists("build_Ball/vornicmobile_test_project"));
    EXPECT_TRUE(f.exists("build_Ball/keep.txt"));  // the rest of the output folder stays
    EXPECT_TRUE(dialogs.dialogs.empty());

    // What nobody can delete: the question, Cancel, then OK.
    dialog.folder = "/proc/self/fdinfo/";
    dialog.log->clear();
    size_t first = dialog.calls.size();
    dialogs.answers = {"Cancel", "OK"};
    dialog.build();
    EXPECT_FALSE(dialog.isBuilding());
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    const IdeDialogRequest& question = dialogs.dialogs[0];
    EXPECT_EQ(question.kind, IdeDialogKind::OkCancelQuestion);
    EXPECT_EQ(question.title, "Could not delete previous folder");
    // The entry is named with the system's reason.
    EXPECT_TRUE(QRegularExpression("^Unable to delete the previous build folder.\nCould not delete file: "
                                   "/proc/self/fdinfo/[0-9]+: (Operation not permitted|Permission denied)\n")
                    .match(question.text)
                    .hasMatch())
        << question.text.toStdString();
    EXPECT_TRUE(question.text.endsWith("\nBuild anyway?"));
    expectShown(dialog.log, {{"Removing previous folder: /proc/self/fdinfo/", blue}, {"User aborted build", yellow}});
    EXPECT_EQ(callsSince(first), std::vector<std::string>({"validateOptions", "widgetsToOptions", "saveOptions",
                                                           "checkBuild", "clearBuildOutput", "saveOptions",
                                                           // Show and Run off while the question is open
                                                           "disable", "projectFolder", "releaseProjectFolder",
                                                           "clearBuildOutput", "saveOptions", "optionsToWidgets",
                                                           "enable"}));
    EXPECT_TRUE(dialog.controlsEnabled);
    buildAndWait();
    EXPECT_EQ(dialogs.dialogs.size(), 2u);
    EXPECT_TRUE(shownText(dialog.log).endsWith("Build succeeded"));
}

// What the build needs is checked before the previous project folder goes: a check that fails
// keeps that folder and the output recorded for it, and nothing is built. "Removing previous
// folder" is said only when there is one.
TEST_F(DialogBase, ACheckThatFailsKeepsThePreviousFolderAndItsOutput) {
    TestFolder f;
    f.write("vornicmobile_test_project/the last good build.txt", "good");
    const QString folder = f.path("vornicmobile_test_project/");
    dialog.folder = folder;
    dialog.check = [](ILogger& log) {
        log.error("File not found: /app/Standalone/windows/zlib1.dll");
        throw std::runtime_error("The player template is missing or incomplete");
    };
    dialog.build();
    EXPECT_FALSE(dialog.isBuilding());
    EXPECT_EQ(dialog.builds, 0);
    EXPECT_EQ(f.read("vornicmobile_test_project/the last good build.txt"), "good");
    expectShown(dialog.log, {{"File not found: /app/Standalone/windows/zlib1.dll", red},
                             {"Build failed", red},
                             {"The player template is missing or incomplete", red}});
    EXPECT_EQ(dialog.calls,
              std::vector<std::string>({"validateOptions", "widgetsToOptions", "saveOptions", "checkBuild"}));
    EXPECT_TRUE(dialogs.dialogs.empty());

    dialog.check = [](ILogger&) {};
    for (bool there : {true, false}) {
        dialog.log->clear();
        buildAndWait();
        if (there)
            expectShown(dialog.log, {{"Removing previous folder: " + folder, blue}, {"Build succeeded", blue}});
        else
            expectShown(dialog.log, {{"Build succeeded", blue}});
        EXPECT_FALSE(f.exists("vornicmobile_test_project"));
    }
}

// The option file must stop naming the last build's output before that output goes: when it
// is there and cannot be saved, the build does not start and the last one stays as it was.
// Without a file nothing names the output, and the build goes ahead.
TEST_F(DialogBase, AnOptionFileThatCannotForgetTheLastOutputKeepsTheLastBuild) {
    TestFolder f;
    f.write("vornicmobile_test_project/the last good build.txt", "good");
    f.write("Ball.options", "recorded");
    dialog.folder = f.path("vornicmobile_test_project/");
    dialog.optionFile = f.path("Ball.options");
    dialog.saveFailure = "Permission denied";
    dialog.build();
    EXPECT_FALSE(dialog.isBuilding());
    EXPECT_EQ(dialog.builds, 0);
    EXPECT_EQ(f.read("vornicmobile_test_project/the last good build.txt"), "good");
    const QString couldNotSave = "Could not save option file " + f.path("Ball.options") + ": Permission denied";
    expectShown(dialog.log, {{couldNotSave, red},
                             {couldNotSave, red},
                             {"Build failed", red},
                             {"The option file could not be saved, and would go on naming the last build's output "
                              "while this build replaces it",
                              red}});
    EXPECT_EQ(dialog.calls, std::vector<std::string>({"validateOptions", "widgetsToOptions", "saveOptions",
                                                      "checkBuild", "clearBuildOutput", "saveOptions",
                                                      "optionsToWidgets"}));

    QFile::remove(f.path("Ball.options"));
    dialog.log->clear();
    buildAndWait();
    EXPECT_EQ(dialog.builds, 1);
    EXPECT_TRUE(shownText(dialog.log).contains("Build succeeded")) << shownText(dialog.log).toStdString();
}

// The IDE quitting while the build copies: the copy stops between its chunks and the build
// ends within a moment as a failed one, however long the copying would have gone on.
TEST_F(DialogBase, QuittingWhileTheBuildCopiesEndsItWithinAMoment) {
    TestFolder f;
    f.write("big.bin", QByteArray(4 << 20, 'b'));
    std::atomic<int> copies{0};
    dialog.body = [&](ILogger& log) {
        log.info("Copying asset files");
        QElapsedTimer copying;
        copying.start();
        // Long enough to tell waiting for the end from stopping.
        while (copying.elapsed() < 8000) {
            copyFileOverwrite(f.path("big.bin"), f.path("copy.bin"));
            ++copies;
        }
    };
    dialog.build();
    ASSERT_TRUE(waitUntil([&] { return copies > 0; }));
    QElapsedTimer ending;
    ending.start();
    dialog.endBuildForQuit();
    EXPECT_LT(ending.elapsed(), 1000);
    EXPECT_FALSE(dialog.isBuilding());
    std::vector<ShownLine> shown = shownLines(dialog.log);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text, "Build failed");
    EXPECT_EQ(shown.back().text, buildStoppedText);
    EXPECT_EQ(dialog.calls.back(), "enable");
    EXPECT_EQ(dialog.calls[dialog.calls.size() - 4], "clearBuildOutput");
    // The next build is not stopped.
    allowToolsAgain();
    dialog.body = [&](ILogger&) { copyFileOverwrite(f.path("big.bin"), f.path("copy.bin")); };
    buildAndWait();
    EXPECT_TRUE(shownText(dialog.log).endsWith("Build succeeded"));
}

TEST_F(DialogBase, OpeningLoadsOrDefaultsTheOptionsAndClearsTheLog) {
    struct Case {
        QString program;
        bool fileLoads;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> loaded = {"loadToolPaths", "loadOptions", "optionsToWidgets", "enable"};
    const std::vector<std::string> defaulted = {"loadToolPaths", "loadOptions", "setDefaultOptions",
                                                "optionsToWidgets", "enable"};
    const Case cases[] = {
        {"/games/Ball.vrnm", true, loaded},
        {"/games/Ball.vrnm", false, defaulted},
        {"/games/unnamed.vrnm", true, {"loadToolPaths", "setDefaultOptions", "optionsToWidgets", "enable"}},
        {"/games/myunnamed.vrnm", true, loaded},  // only the exact name is unnamed
    };
    CompiledProgram program;
    for (const Case& c : cases) {
        dialog.calls.clear();
        dialog.optionFileLoads = c.fileLoads;
        dialog.log->setPlainText("a line of the last opening");
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.openForProgram(c.program, program.vm.get(), program.compiler.get());
        EXPECT_EQ(dialog.calls, c.calls) << c.program.toStdString();
        EXPECT_EQ(dialog.programPath, c.program);
        EXPECT_TRUE(dialog.log->document()->isEmpty());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DialogBase, ClosingWhileBuildingAsksToWaitAndTheDialogComesBack) {
    std::atomic<bool> release{false};
    dialog.body = [&](ILogger&) {
        while (!release) QThread::msleep(5);
    };
    int opened = 0;
    bool closing = false;
    // Each time the modal loop runs: the first time start a build, try the title bar's close
    // and press Escape; the second time let the build end and close the dialog for good.
    auto inLoop = [&] {
        ++opened;
        if (opened == 1) {
            dialog.build();
            QCloseEvent close;
            closing = true;
            QCoreApplication::sendEvent(&dialog, &close);
            closing = false;
            EXPECT_FALSE(close.isAccepted());
            dialog.reject();
        } else {
            release = true;
            waitUntil([&] { return !dialog.isBuilding(); });
            dialog.reject();
        }
    };
    // The message of the modal loop (not the close event's) precedes its next round.
    dialogs.onMessage = [&](const std::string&) {
        if (!closing) QTimer::singleShot(0, &dialog, inLoop);
    };
    QTimer::singleShot(0, &dialog, inLoop);
    CompiledProgram program;
    dialog.openForProgram("/games/Ball.vrnm", program.vm.get(), program.compiler.get());
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>({"Please wait for build to complete", "Please wait for build to complete"}));
    EXPECT_FALSE(dialog.isBuilding());
    EXPECT_TRUE(shownText(dialog.log).endsWith("Build succeeded"));

    // Once no build runs the window closes.
    QCloseEvent close;
    QCoreApplication::sendEvent(&dialog, &close);
    EXPECT_TRUE(close.isAccepted());
}

// The IDE quitting while a build runs a tool: the tool ends with what it started, the build
// ends as a failed one and the dialog returns at once, whether the IDE ended the build first
// or only the application's loops ended (no loop runs after that, nor any "Please wait").
TEST_F(DialogBase, QuittingDuringABuildEndsItsToolsAndTheDialogReturns) {
    for (bool endedFirst : {true, false}) {
        SCOPED_TRACE(endedFirst ? "the build ended first" : "the loops ended only");
        StandInDialog dialog;
        StandInTools tools;
        StandInBehaviour sleeps;
        sleeps.sleepSeconds = 30;
        const QString tool = tools.add("emcc", sleeps);
        dialog.body = [&](ILogger& log) { runProcess(tool, tools.path(), {}, log, 300000); };
        QTimer::singleShot(0, &dialog, [&] {
            dialog.build();
            ASSERT_TRUE(waitUntil([&] { return tools.pids("emcc").size() == 2; }));
            if (endedFirst) dialog.endForQuit();
            QCoreApplication::quit();
        });
        QElapsedTimer clock;
        clock.start();
        CompiledProgram program;
        dialog.openForProgram("/games/Ball.vrnm", program.vm.get(), program.compiler.get());
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(dialog.isBuilding());
        EXPECT_FALSE(dialog.isVisible());
        for (long pid : tools.pids("emcc")) EXPECT_FALSE(processAlive(pid)) << pid;
        std::vector<ShownLine> shown = shownLines(dialog.log);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2].text, "Build failed");
        EXPECT_EQ(shown.back().text, tool + " was stopped: Vornic Mobile was asked to quit");
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(dialog.calls.back(), "enable");

        allowToolsAgain();
        // One application loop clears the quit, so the tests that follow run loops again.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

TEST_F(DialogBase, ToolOutputShowsStandardErrorRedAndStandardOutputBlue) {
    StandInTools tools;
    StandInBehaviour chatty;
    chatty.standardOutput = "BUILD SUCCESSFUL";
    chatty.standardError = "warning: <b>not markup</b>";
    QString tool = tools.add("ant", chatty);
    dialog.body = [&](ILogger& log) { runProcess(tool, tools.path(), {"debug"}, log, 30000); };
    buildAndWait();
    std::vector<ShownLine> shown = shownLines(dialog.log);
    ASSERT_EQ(shown.size(), 4u) << shownText(dialog.log).toStdString();
    EXPECT_EQ(shown[0].text, "Running: " + tool);
    // The two streams' chunks come in the order the tool wrote them or not: look each up.
    for (size_t i = 1; i < 3; ++i) {
        if (shown[i].colour == red)
            EXPECT_EQ(shown[i].text, "warning: <b>not markup</b>");
        else
            EXPECT_EQ(shown[i].text, "BUILD SUCCESSFUL");
    }
    EXPECT_NE(shown[1].colour, shown[2].colour);
    EXPECT_EQ(shown[3].text, "Build succeeded");
}

TEST(DialogBaseNames, BuildFolderBaseNameAndOptionFile) {
    StandInDialog dialog;
    dialog.programPath = "/home/u/Games/My.Game.vrnm";
    EXPECT_EQ(dialog.programBaseName(), "My.Game");
    EXPECT_EQ(dialog.defaultBuildFolder(), "/home/u/Games/build_My.Game/");
    EXPECT_EQ(dialog.optionFilePath(".androidoptions"), "/home/u/Games/My.Game.androidoptions");
}

TEST(DialogBaseNames, TheOutputFolderButtonAsksForAFolder) {
    StandInDialog dialog;
    ScriptedDialogs dialogs;
    QLineEdit edit("/home/u/Games/build_Ball/");
    dialogs.answers = {"/home/u/Apps"};
    dialog.chooseOutputFolder(&edit);
    EXPECT_EQ(edit.text(), "/home/u/Apps");
    dialog.chooseOutputFolder(&edit);  // cancelled
    EXPECT_EQ(edit.text(), "/home/u/Apps");
    ASSERT_EQ(dialogs.dialogs.size(), 2u);
    EXPECT_EQ(dialogs.dialogs[0].kind, IdeDialogKind::Folder);
    EXPECT_EQ(dialogs.dialogs[0].title, "Select output folder");
    EXPECT_EQ(dialogs.dialogs[0].text, "/home/u/Games/build_Ball/");
}

TEST(DialogBaseAssets, TheProgramsStringsNameItsDefaultAssets) {
    ProgramFolder folder;
    folder.write("Ball.vrnm", "");
    folder.write("gfx/ball.png", "");
    folder.write("a.png", "");
    folder.write("Snd/Hit.WAV", "");
    folder.write("a..b.png", "");
    TestFolder shared;
    shared.write("a.png", "");
    CompiledProgram program;
    std::string source = "language vornic\n"
                         "printr \"gfx\\ball.png\"\n"
                         "printr \"../" + QFileInfo(shared.path()).fileName().toStdString() + "/a.png\"\n"
                         "printr \"" + shared.path("a.png").toStdString() + "\"\n"
                         "printr \"a.png\"\n"
                         "printr \"a.png\" + \"\"\n"
                         "printr \"Snd/Hit.wav\"\n"
                         "printr \"gfx\"\n"
                         "printr \"missing.png\"\n"
                         "printr \"a..b.png\"\n"
                         "printr \"hello world\"\n";
    ASSERT_TRUE(program.compile(source)) << program.errorText();
    StandInDialog dialog;
    QStringList assets = {"stale.png"};
    dialog.addReferencedAssets(assets);  // not opened for a program: none
    EXPECT_TRUE(assets.isEmpty());
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.openForProgram(folder.path("Ball.vrnm"), program.vm.get(), program.compiler.get());
    dialog.addReferencedAssets(assets);
    EXPECT_EQ(assets, QStringList({"gfx/ball.png", "a.png", "snd/hit.wav"}));
}

}  // namespace

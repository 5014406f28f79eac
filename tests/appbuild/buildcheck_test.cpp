// The check each builder makes before anything is removed, tried against what its steps will
// do: a file it copies must be one it can read and that lies inside its folder (also through
// links), a tool it runs one this user can run. Each failure names the file and the system's
// reason, also where a folder on the way may not be entered. Modes that root reads anyway are
// tried as a user that may not.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "appbuild/androidprojectbuild.h"
#include "appbuild/webassemblybuild.h"
#include "appbuild/windowsappsettings.h"
#include "appbuild/windowsbuild.h"
#include "base/qt/qtstrings.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/restrictedchild.h"
#include "tests/writefailures.h"

namespace {

void setMode(const QString& path, mode_t mode) { chmod(QFile::encodeName(path).constData(), mode); }

class BuildCheck : public testing::Test {
protected:
    TemporaryAppFolder app;
    ProgramFolder program;
    TestFolder elsewhere;
    AndroidAppSettings android;
    AndroidToolPaths androidTools;
    WebAssemblyAppSettings webAssembly;
    WebAssemblyToolPaths webAssemblyTools;
    WindowsAppSettings windows;

    void SetUp() override {
        for (const TemplateFiles& files : {TemporaryAppFolder::androidTemplate(), TemporaryAppFolder::webAssemblyTemplate(),
                                           TemporaryAppFolder::windowsTemplate()})
            app.writeTemplate(files);
        program.write("gfx/ball.png", tinyPng());
        program.write("Ball.keystore", "store");
        program.write("tools/android", "#!/bin/sh\n", 0755);
        program.write("tools/ant", "#!/bin/sh\n", 0755);
        program.write("sdk/emcc", "#!/bin/sh\n", 0755);
        elsewhere.write("secret.png", "secret");
        // What the checks read, others may read (temporary folders are their owner's alone), and
        // the output folder takes their project folder.
        for (const QString& folder : {app.path(), program.path(), elsewhere.path()}) setMode(folder, 0755);
        program.makeFolder("out");
        setMode(program.path("out"), 0777);

        const QStringList assets = {"gfx/ball.png"};
        android.outputFolder = program.path("out");
        android.releaseBuild = true;
        android.keyStoreFile = program.path("Ball.keystore");
        android.assetFiles = assets;
        androidTools.androidPath = program.path("tools/android");
        androidTools.antPath = program.path("tools/ant");
        webAssembly.outputFolder = program.path("out");
        webAssembly.fileName = "ball";
        webAssembly.assetFiles = assets;
        webAssemblyTools.emsdkPath = program.path("sdk");
        windows.outputFolder = program.path("out");
        windows.fileName = "ball";
        windows.assetFiles = assets;
    }
    void TearDown() override { clearSettingsStore(); }  // the SDK folder the tool paths saved

    struct Builder {
        const char* name;
        std::function<void(ILogger&)> check;
    };
    std::vector<Builder> builders() {
        return {{"Android", [this](ILogger& log) { checkAndroidBuild(android, androidTools, log); }},
                {"WebAssembly", [this](ILogger& log) { checkWebAssemblyBuild(webAssembly, webAssemblyTools, log); }},
                {"Windows", [this](ILogger& log) { checkWindowsBuild(windows, log); }}};
    }
    // The check's error lines and its failure, each followed by '\n'; "passed\n" when it passes.
    static std::string outcome(const std::function<void(ILogger&)>& check) {
        RecordingLogger log;
        std::string text;
        try {
            check(log);
            text = "passed\n";
        } catch (const std::exception& e) {
            text = std::string(e.what()) + "\n";
        }
        std::string lines;
        for (const std::string& line : log.errorTexts()) lines += line + "\n";
        return lines + text;
    }
    // As a user that may not read what root reads anyway, or as the test runs.
    static std::string outcomeAs(bool anotherUser, const std::function<void(ILogger&)>& check) {
        if (!anotherUser) return outcome(check);
        const ChildAnswer answer = runAsUnusedUser([&] { return outcome(check); });
        return answer.ran ? answer.text : "skipped: " + answer.whyNot;
    }
    static std::string expected(const QString& line, const char* failure) {
        return toStdStringLatin1(line) + "\n" + failure + "\n";
    }
};

TEST_F(BuildCheck, EachBuilderPassesWhatItCanUse) {
    for (const Builder& builder : builders()) {
        SCOPED_TRACE(builder.name);
        EXPECT_EQ(outcomeAs(true, builder.check), "passed\n");
    }
}

// The program's assets: one this user may not read, one in a folder this user may not enter
// (there, but not to be looked at: not "File not found"), a link that leads out of the
// program's folder (which the copy refuses), a FIFO. Each builder names it with its reason.
TEST_F(BuildCheck, AnAssetTheCopyCouldNotTakeIsNamedWithItsReason) {
    program.write("my assets/tune.txt", "tune");
    setMode(program.path("my assets"), 0);
    ASSERT_TRUE(QFile::link(elsewhere.path("secret.png"), program.path("gfx/out.png")));
    HeldFifo fifo(program.path("gfx/fifo.png").toStdString());
    ASSERT_TRUE(fifo.ready());
    const char* const cannotCopy = "An asset file cannot be copied";
    struct Case {
        const char* what;
        QString asset;
        bool anotherUser;
        QString line;
    };
    const Case cases[] = {
        {"mode 0", "gfx/ball.png", true, "Could not read file: " + program.path("gfx/ball.png") + ": Permission denied"},
        {"a folder of mode 0", "my assets/tune.txt", true,
         "Could not read file: " + program.path("my assets/tune.txt") + ": Permission denied"},
        {"a link out", "gfx/out.png", false, "Not inside " + program.path() + "/: " + program.path("gfx/out.png")},
        {"a FIFO", "gfx/fifo.png", false, "Could not read file: " + program.path("gfx/fifo.png") + ": Not a regular file"},
    };
    setMode(program.path("gfx/ball.png"), 0);
    for (const Case& c : cases) {
        android.assetFiles = webAssembly.assetFiles = windows.assetFiles = QStringList{c.asset};
        for (const Builder& builder : builders()) {
            SCOPED_TRACE(std::string(c.what) + ", " + builder.name);
            const std::string got = outcomeAs(c.anotherUser, builder.check);
            if (got.rfind("skipped: ", 0) == 0) GTEST_SKIP() << "cannot run as another user here: " << got;
            EXPECT_EQ(got, expected(c.line, cannotCopy));
        }
    }
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");
}

// A template file the copy takes, one the build relies on or not, that this user may not read.
TEST_F(BuildCheck, ATemplateFileThatCannotBeReadIsNamed) {
    app.write("Standalone/Android/res/extra.xml", "<x/>");
    app.write("Standalone/webassembly/extra.js", "//");
    app.write("standalone/windows/installer/extra.txt", "x");
    const struct {
        const char* builder;
        QString file;  // below the application folder
    } cases[] = {
        {"Android", "Standalone/Android/res/extra.xml"},
        {"WebAssembly", "Standalone/webassembly/extra.js"},
        {"Windows", "Standalone/windows/zlib1.dll"},
        {"Windows", "standalone/windows/installer/extra.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        setMode(app.path(c.file), 0);
        for (const Builder& builder : builders()) {
            if (std::string(builder.name) != c.builder) continue;
            const std::string got = outcomeAs(true, builder.check);
            if (got.rfind("skipped: ", 0) == 0) GTEST_SKIP() << "cannot run as another user here: " << got;
            EXPECT_EQ(got, expected("Could not read file: " + app.path(c.file) + ": Permission denied",
                                    "The player template cannot be copied"));
        }
        setMode(app.path(c.file), 0644);
    }
}

// Android's own: the key store this user may not read, an icon that is no regular file (one
// that is missing gives the template's), and tools this user may not run, root included.
TEST_F(BuildCheck, TheAndroidKeyStoreIconAndToolsAreTriedAsTheBuildUsesThem) {
    const auto check = [this](ILogger& log) { checkAndroidBuild(android, androidTools, log); };
    setMode(program.path("Ball.keystore"), 0);
    std::string got = outcomeAs(true, check);
    if (got.rfind("skipped: ", 0) == 0) GTEST_SKIP() << "cannot run as another user here: " << got;
    EXPECT_EQ(got, expected("Could not read file: " + program.path("Ball.keystore") + ": Permission denied",
                            "The key store file cannot be read"));
    setMode(program.path("Ball.keystore"), 0644);

    android.iconFile = program.path("missing.png");
    EXPECT_EQ(outcome(check), "passed\n");
    HeldFifo fifo(program.path("icon.png").toStdString());
    ASSERT_TRUE(fifo.ready());
    android.iconFile = program.path("icon.png");
    EXPECT_EQ(outcome(check), expected("Could not read file: " + program.path("icon.png") + ": Not a regular file",
                                       "The icon file cannot be copied"));
    android.iconFile.clear();

    for (const char* tool : {"tools/android", "tools/ant"}) {
        SCOPED_TRACE(tool);
        setMode(program.path(tool), 0644);
        EXPECT_EQ(outcome(check), expected("Could not start " + program.path(tool) + ": Permission denied",
                                           "An Android build tool cannot be started"));
        setMode(program.path(tool), 0755);
    }
    // A tool that is not there is missing, as before.
    androidTools.antPath = program.path("tools/nothing");
    EXPECT_EQ(outcome(check), expected("File not found: " + program.path("tools/nothing"),
                                       "An Android build tool is missing"));
    androidTools.antPath = program.path("tools/ant");

    // In a folder this user may not enter, the icon, the key store and a tool are there, and
    // named with the reason.
    program.write("locked/icon.png", tinyPng());
    program.write("locked/Ball.keystore", "store");
    program.write("locked/ant", "#!/bin/sh\n", 0755);
    setMode(program.path("locked"), 0);
    const QString reason = ": Permission denied";
    const struct {
        const char* what;
        std::function<void()> choose;
        std::string told;
    } cases[] = {
        {"icon", [&] { android.iconFile = program.path("locked/icon.png"); },
         expected("Could not read file: " + program.path("locked/icon.png") + reason, "The icon file cannot be copied")},
        {"key store", [&] { android.keyStoreFile = program.path("locked/Ball.keystore"); },
         expected("Could not read file: " + program.path("locked/Ball.keystore") + reason,
                  "The key store file cannot be read")},
        {"Ant", [&] { androidTools.antPath = program.path("locked/ant"); },
         expected("Could not start " + program.path("locked/ant") + reason, "An Android build tool cannot be started")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AndroidAppSettings options = android;
        const AndroidToolPaths tools = androidTools;
        c.choose();
        got = outcomeAs(true, check);
        if (got.rfind("skipped: ", 0) == 0) GTEST_SKIP() << "cannot run as another user here: " << got;
        EXPECT_EQ(got, c.told);
        android = options;
        androidTools = tools;
    }
}

// The template's folder behind a folder this user may not enter: there, not missing.
TEST_F(BuildCheck, ATemplateBehindAFolderThatMayNotBeEnteredIsNamedWithTheReason) {
    setMode(app.path("Standalone"), 0);
    const struct {
        const char* builder;
        QString folder;
    } cases[] = {{"Android", "Standalone/Android/"}, {"WebAssembly", "Standalone/webassembly/"}};
    for (const auto& c : cases) {
        for (const Builder& builder : builders()) {
            if (std::string(builder.name) != c.builder) continue;
            SCOPED_TRACE(builder.name);
            const std::string got = outcomeAs(true, builder.check);
            if (got.rfind("skipped: ", 0) == 0) GTEST_SKIP() << "cannot run as another user here: " << got;
            EXPECT_EQ(got, expected("Could not open folder: " + app.path(c.folder) + ": Permission denied",
                                    "The player template cannot be copied"));
        }
    }
    setMode(app.path("Standalone"), 0755);
}

// The compiler the WebAssembly build script runs, not executable: root is refused as well.
TEST_F(BuildCheck, TheEmscriptenCompilerMustBeOneThisUserCanRun) {
    const auto check = [this](ILogger& log) { checkWebAssemblyBuild(webAssembly, webAssemblyTools, log); };
    setMode(program.path("sdk/emcc"), 0644);
    EXPECT_EQ(outcome(check), expected("Could not start " + program.path("sdk/emcc") + ": Permission denied",
                                       "The Emscripten SDK's compiler cannot be started"));
    QFile::remove(program.path("sdk/emcc"));
    program.makeFolder("sdk/emcc");
    EXPECT_EQ(outcome(check), expected("Could not start " + program.path("sdk/emcc") + ": Is a directory",
                                       "The Emscripten SDK's compiler cannot be started"));
}

}  // namespace

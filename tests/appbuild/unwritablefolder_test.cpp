// Each builder with an output folder it may not write: as a user who may not write there, and
// on a read-only mount. The build names the project folder it could not make and the system's
// reason, before anything else is tried.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <type_traits>
#include <sys/stat.h>

#include "appbuild/androidprojectbuild.h"
#include "appbuild/projectfolders.h"
#include "appbuild/webassemblybuild.h"
#include "appbuild/windowsappsettings.h"
#include "appbuild/windowsbuild.h"
#include "base/qt/qtstrings.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/restrictedchild.h"

namespace {

class UnwritableOutputFolder : public testing::Test {
protected:
    TemporaryAppFolder app;
    ProgramFolder program;
    CompiledProgram compiled;

    struct Builder {
        const char* name;
        QString (*projectFolder)(const QString& outputFolder);
        // Builds into the output folder; the failure's text, or "built".
        std::function<std::string(const QString& outputFolder)> build;
    };
    std::vector<Builder> builders;

    void SetUp() override {
        for (const TemplateFiles& files : {TemporaryAppFolder::androidTemplate(), TemporaryAppFolder::webAssemblyTemplate(),
                                           TemporaryAppFolder::windowsTemplate()})
            app.writeTemplate(files);
        program.write("gfx/ball.png", tinyPng());
        program.write("tools/android", "#!/bin/sh\n", 0755);
        program.write("tools/ant", "#!/bin/sh\n", 0755);
        program.write("sdk/emcc", "#!/bin/sh\n", 0755);
        ASSERT_TRUE(compiled.compile("language vornic\nprintr \"gfx/ball.png\"\n")) << compiled.errorText();
        // What the builds read, others may read (temporary folders are their owner's alone).
        for (const QString& folder : {app.path(), program.path()}) chmod(QFile::encodeName(folder).constData(), 0755);

        builders = {
            {"Android", androidProjectFolder,
             [this](const QString& out) {
                 AndroidAppSettings options = ballIn<AndroidAppSettings>(out);
                 options.packageName = "com.mycompany.ball";
                 options.versionCode = 1;
                 options.versionName = "1.0";
                 AndroidToolPaths tools;
                 tools.androidPath = program.path("tools/android");
                 tools.antPath = program.path("tools/ant");
                 return failureOf([&](ILogger& log) { buildAndroidProject(options, tools, *compiled.vm, *compiled.compiler, log); });
             }},
            {"WebAssembly", webAssemblyProjectFolder,
             [this](const QString& out) {
                 const WebAssemblyAppSettings options = ballIn<WebAssemblyAppSettings>(out);
                 WebAssemblyToolPaths tools;
                 tools.emsdkPath = program.path("sdk");
                 return failureOf(
                     [&](ILogger& log) { buildWebAssemblyProject(options, tools, *compiled.vm, *compiled.compiler, log); });
             }},
            {"Windows", windowsProjectFolder,
             [this](const QString& out) {
                 const WindowsAppSettings options = ballIn<WindowsAppSettings>(out);
                 return failureOf([&](ILogger& log) { buildWindowsProject(options, *compiled.vm, *compiled.compiler, log); });
             }},
        };
    }
    void TearDown() override { clearSettingsStore(); }  // the SDK folder the WebAssembly build saved

    // The program "Ball" with its asset, built into out; the Android record names no file.
    template <class Options>
    static Options ballIn(const QString& out) {
        Options options;
        options.outputFolder = out;
        options.title = "Ball";
        if constexpr (!std::is_same_v<Options, AndroidAppSettings>) options.fileName = "ball";
        options.assetFiles = QStringList{"gfx/ball.png"};
        return options;
    }
    static std::string failureOf(const std::function<void(ILogger&)>& build) {
        RecordingLogger log;
        try {
            build(log);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "built";
    }
    // The project folder is named without its trailing separator.
    static std::string couldNotCreate(QString folder, const char* reason) {
        if (folder.endsWith('/')) folder.chop(1);
        return toStdStringLatin1("Could not create folder: " + folder + ": " + reason);
    }
};

// The output folder below a folder of root's that others may only read and enter.
TEST_F(UnwritableOutputFolder, AUserWhoMayNotWriteThereIsToldPermissionDenied) {
    program.makeFolder("locked");
    chmod(QFile::encodeName(program.path("locked")).constData(), 0755);
    const QString out = program.path("locked/build_Ball");
    for (const Builder& builder : builders) {
        SCOPED_TRACE(builder.name);
        const ChildAnswer answer = runAsUnusedUser([&] { return builder.build(out); });
        if (!answer.ran) GTEST_SKIP() << "cannot run as another user here: " << answer.whyNot;
        EXPECT_EQ(answer.text, couldNotCreate(builder.projectFolder(out), "Permission denied"));
    }
    EXPECT_FALSE(program.exists("locked/build_Ball"));
}

// The output folder on a read-only mount: root too is told why.
TEST_F(UnwritableOutputFolder, AReadOnlyMountIsToldReadOnlyFileSystem) {
    program.makeFolder("mounted");
    const QString out = program.path("mounted/build_Ball");
    for (const Builder& builder : builders) {
        SCOPED_TRACE(builder.name);
        const ChildAnswer answer = runWithReadOnlyFolder(QFile::encodeName(program.path("mounted")).toStdString(),
                                                          [&] { return builder.build(out); });
        if (!answer.ran) GTEST_SKIP() << "cannot mount a folder read-only here: " << answer.whyNot;
        EXPECT_EQ(answer.text, couldNotCreate(builder.projectFolder(out), "Read-only file system"));
    }
    EXPECT_FALSE(program.exists("mounted/build_Ball"));
}

}  // namespace

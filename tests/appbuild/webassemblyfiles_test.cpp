// The WebAssembly builder's files and settings: the build and run scripts (their exact text,
// and run by bash against stand-in tools), the ".webassemblyoptions" file, plain file names,
// and the SDK folder in the settings store with its search.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <thread>

#include "appbuild/buildfiles.h"
#include "appbuild/webassemblyappsettings.h"
#include "appbuild/webassemblyscripts.h"
#include "appbuild/webassemblytoolpaths.h"
#include "tests/appbuild/kit/appbuildkit.h"

namespace {

// The compiler flags that every expected build script and every recorded argument list is built
// from, so changing them changes what each test here expects. The leading space separates them
// from the quoted compiler path, which is why the argument check below drops it with mid(1).
const QString emccArguments =
    " -s WASM=1 -s USE_GLFW=3 -s CASE_INSENSITIVE_FS=1 -s PRECISE_F32=1 -O3 -s TOTAL_MEMORY=67108864"
    " --js-library helpers.js --pre-js helperspre.js --preload-file vornicmobile"
    " --preload-file assets@/readonly -o ";

// Runs a script with bash in a folder; its exit code.
int runBash(const QString& script, const QString& folder) {
    QProcess bash;
    bash.setWorkingDirectory(folder);
    bash.start("/bin/bash", {script});
    bash.waitForFinished(10000);
    // A crash gives -1, so callers comparing against a script's own exit code, such as 0 or 3,
    // cannot mistake a crash for it.
    return bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
}

// ---- the scripts ----

TEST(WebAssemblyScripts, BuildScriptNamesTheCompilerAndThePageAsSingleWords) {
    // Each case pairs an SDK folder and a file name with the single-quoted words the script must
    // hold. Backslashes become slashes and ".", ".." and doubled slashes are cleaned, so
    // "/opt/./sdk//x/../" gives "/opt/sdk/". A quote inside a value is written as '\'' so the word
    // stays one word. A name starting with '@' gets "./" in front, giving './@game.html'.
    struct Case {
        QString sdk, fileName, environment, emcc, page;
    } cases[] = {
        {"/emsdk", "game", "'/emsdk/emsdk_env.sh'", "'/emsdk/emscripten/incoming/emcc'", "'game.html'"},
        {"C:\\emsdk\\", "game", "'C:/emsdk/emsdk_env.sh'", "'C:/emsdk/emscripten/incoming/emcc'", "'game.html'"},
        {"/opt/./sdk//x/../", "my game", "'/opt/sdk/emsdk_env.sh'", "'/opt/sdk/emscripten/incoming/emcc'",
         "'my game.html'"},
        {"/it's here", "it's; $(rm -rf ~)", "'/it'\\''s here/emsdk_env.sh'",
         "'/it'\\''s here/emscripten/incoming/emcc'", "'it'\\''s; $(rm -rf ~).html'"},
        // The compiler reads "@name" as a file of arguments; elsewhere an '@' is a letter.
        {"/emsdk", "@game", "'/emsdk/emsdk_env.sh'", "'/emsdk/emscripten/incoming/emcc'", "'./@game.html'"},
        {"/emsdk", "a@b `c` $d %e", "'/emsdk/emsdk_env.sh'", "'/emsdk/emscripten/incoming/emcc'",
         "'a@b `c` $d %e.html'"},
    };
    for (const Case& c : cases) {
        // The whole script is compared: the shebang, then the environment script sourced only if
        // it exists, then the compiler line ending in the bitcode input. The SDK is printed on
        // failure to tell the cases apart.
        EXPECT_EQ(webAssemblyBuildScript(c.sdk, c.fileName),
                  "#!/bin/bash\nif [ -f " + c.environment + " ]; then . " + c.environment + "; fi\n" + c.emcc +
                      emccArguments + c.page + " vornic.bc\n")
            << c.sdk.toStdString();
    }
    // The run script enters "distributed" before serving index.html, and the trailing slash of
    // "/emsdk/" is not doubled in the paths.
    EXPECT_EQ(webAssemblyRunScript("/emsdk/"),
              "#!/bin/bash\ncd distributed\nif [ -f '/emsdk/emsdk_env.sh' ]; then . '/emsdk/emsdk_env.sh'; fi\n"
              "'/emsdk/emscripten/incoming/emrun' --hostname=127.0.0.1 --port=8080 index.html\n");
}

// The layouts are tried in order: emscripten/incoming, then upstream/emscripten, then the SDK
// root. With none present the first is returned, and with {"emcc", "upstream/emscripten/emcc"}
// upstream wins because it is checked before the root.
TEST(WebAssemblyScripts, TheToolIsTheFirstLayoutThatHoldsIt) {
    struct Case {
        QStringList present;
        QString expected;
    } cases[] = {
        {{}, "emscripten/incoming/emcc"},
        {{"upstream/emscripten/emcc"}, "upstream/emscripten/emcc"},
        {{"emcc"}, "emcc"},
        {{"emcc", "upstream/emscripten/emcc"}, "upstream/emscripten/emcc"},
        {{"emcc", "emscripten/incoming/emcc", "upstream/emscripten/emcc"}, "emscripten/incoming/emcc"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so a tool written for an earlier case cannot be found.
        TestFolder sdk;
        for (const QString& tool : c.present) sdk.write(tool, "#!/bin/sh\n", 0755);
        EXPECT_EQ(emscriptenTool(sdk.path() + "/", "emcc"), sdk.path(c.expected)) << c.present.join(' ').toStdString();
    }
}

// bash itself reads the scripts: each value arrives as one argument and runs nothing.
TEST(WebAssemblyScripts, BashPassesEveryValueWholeAndTheCompilersStatus) {
    StandInTools tools;
    // The SDK path holds a quote, a command substitution and a semicolon. If bash ran any of them,
    // a file named "pwned" would appear, which the checks at the end look for.
    const QString sdk = "sdk 'q' $(touch pwned); x";
    StandInBehaviour failing;
    // Exit code 3 lets the test tell the compiler's status, passed on by bash, apart from bash's
    // own.
    failing.exitCode = 3;
    // Only this variable is recorded, to show whether the environment script was sourced in the
    // same shell before the compiler ran.
    failing.recordedVariables = QStringList{"VORNIC_SDK_ENVIRONMENT"};
    tools.add("emcc", failing, sdk);
    tools.write(sdk + "/emsdk_env.sh", "export VORNIC_SDK_ENVIRONMENT=taken\n");
    TestFolder project;
    const QString fileName = "it's; $(touch pwned) `touch pwned`";
    project.write("build.sh", webAssemblyBuildScript(tools.path(sdk), fileName).toUtf8());

    // The script ends with the compiler line, so its exit code is the compiler's 3.
    EXPECT_EQ(runBash(project.path("build.sh"), project.path()), 3);
    std::vector<StandInCall> calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].folder, project.path());
    EXPECT_EQ(calls[0].arguments.join(' '), emccArguments.mid(1) + fileName + ".html vornic.bc");
    // 22 is the 20 flag words plus the page and vornic.bc. The file name holds spaces, so a name
    // that bash split would raise the count even though the joined text above would still match.
    EXPECT_EQ(calls[0].arguments.size(), 22);
    EXPECT_EQ(calls[0].environment.value("VORNIC_SDK_ENVIRONMENT"), "taken");
    EXPECT_FALSE(project.exists("pwned"));
    EXPECT_FALSE(tools.exists("pwned"));

    // Without an environment script the compiler still runs, and its success is the script's.
    QFile::remove(tools.path(sdk + "/emsdk_env.sh"));
    // emcc is added again with a default behaviour, which the next check expects to succeed, and
    // earlier calls are cleared so only the second run is counted.
    tools.add("emcc", StandInBehaviour(), sdk);
    tools.clearCalls();
    EXPECT_EQ(runBash(project.path("build.sh"), project.path()), 0);
    ASSERT_EQ(tools.calls().size(), 1u);
    // An empty environment shows the guard skipped the missing environment script rather than
    // failing the build.
    EXPECT_TRUE(tools.calls()[0].environment.isEmpty());
}

// Run's command serves the page of the folder it is given, with the SDK's server, and
// executes nothing that folder holds.
TEST(WebAssemblyScripts, RunCommandServesTheDistributedPageOnTheLoopbackAddress) {
    StandInTools tools;
    const QString sdk = "sdk $(touch pwned)";
    StandInBehaviour server;
    server.recordedVariables = QStringList{"VORNIC_SDK_ENVIRONMENT"};
    // emrun exists only under upstream/emscripten, so finding it goes through the layout search.
    tools.add("emrun", server, sdk + "/upstream/emscripten");
    tools.write(sdk + "/emsdk_env.sh", "export VORNIC_SDK_ENVIRONMENT=taken\n");
    TestFolder project;
    project.write("distributed/index.html", "<html/>");
    // A run.sh in the project and one in distributed would each create "ran" if executed. Their
    // absence afterwards shows the command runs neither.
    project.write("run.sh", "#!/bin/bash\ntouch ran\n", 0755);
    project.write("distributed/run.sh", "#!/bin/bash\ntouch ran\n", 0755);

    ServerCommand command = webAssemblyRunCommand(tools.path(sdk), project.path() + "/");
    EXPECT_EQ(command.server, tools.path(sdk + "/upstream/emscripten/emrun"));
    EXPECT_EQ(command.program, "/bin/bash");
    ASSERT_EQ(command.arguments.size(), 6);
    // The SDK, the project folder and the server reach bash as separate arguments rather than as
    // text inside a script, so the "$(touch pwned)" in the SDK path is never read as a command.
    EXPECT_EQ(command.arguments.mid(3), QStringList({tools.path(sdk), project.path() + "/", command.server}));
    QProcess bash;
    bash.setWorkingDirectory(project.path());
    bash.start(command.program, command.arguments);
    ASSERT_TRUE(bash.waitForFinished(10000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();

    std::vector<StandInCall> calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tool, "emrun");
    // The server runs inside the distributed folder of the folder it was given.
    EXPECT_EQ(calls[0].folder, project.path("distributed"));
    EXPECT_EQ(calls[0].arguments, QStringList({"--no_browser", "--hostname=127.0.0.1", "--port=8080", "index.html"}));
    EXPECT_EQ(calls[0].environment.value("VORNIC_SDK_ENVIRONMENT"), "taken");
    EXPECT_FALSE(project.exists("ran"));
    EXPECT_FALSE(project.exists("distributed/ran"));
    EXPECT_FALSE(tools.exists("pwned"));
}

// ---- the option file ----

WebAssemblyAppSettings someOptions() {
    // These values are both what gets saved and the starting state that a refused load must leave
    // untouched. The output folder holds a space to show that paths are kept whole.
    WebAssemblyAppSettings o;
    o.outputFolder = "/home/u/out put/";
    o.title = "Ball Game";
    o.fileName = "ball";
    o.displayMode = DISPLAY_STRETCH;
    o.resolutionIndex = 15;
    o.fullscreenAllowed = false;
    o.fullscreenResize = true;
    o.fullscreenHideCursor = true;
    o.assetFiles = QStringList{"snd/hit.wav", "gfx/ball.png"};
    o.builtProjectFolder = "/home/u/out put/vornicmobile_webassembly_project/";
    return o;
}

void expectSame(const WebAssemblyAppSettings& a, const WebAssemblyAppSettings& b) {
    EXPECT_EQ(a.outputFolder, b.outputFolder);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.fileName, b.fileName);
    EXPECT_EQ(a.displayMode, b.displayMode);
    EXPECT_EQ(a.resolutionIndex, b.resolutionIndex);
    EXPECT_EQ(a.fullscreenAllowed, b.fullscreenAllowed);
    EXPECT_EQ(a.fullscreenResize, b.fullscreenResize);
    EXPECT_EQ(a.fullscreenHideCursor, b.fullscreenHideCursor);
    EXPECT_EQ(a.assetFiles, b.assetFiles);
    EXPECT_EQ(a.builtProjectFolder, b.builtProjectFolder);
}

TEST(WebAssemblyOptions, SavedLineByLineAndLoadedBack) {
    TestFolder f;
    someOptions().save(f.path("ball.webassemblyoptions"));
    // The lines are: version 1, folder, title, file name, display mode (DISPLAY_STRETCH is 1),
    // resolution index, three booleans written as true/false, built project folder, then the asset
    // count followed by each asset.
    EXPECT_EQ(f.read("ball.webassemblyoptions"),
              "1\n/home/u/out put/\nBall Game\nball\n1\n15\nfalse\ntrue\ntrue\n"
              "/home/u/out put/vornicmobile_webassembly_project/\n2\nsnd/hit.wav\ngfx/ball.png\n");
    WebAssemblyAppSettings loaded;
    ASSERT_TRUE(loaded.load(f.path("ball.webassemblyoptions")));
    expectSame(loaded, someOptions());
}

TEST(WebAssemblyOptions, LoadingReadsWhatItCanAndRefusesOtherVersions) {
    // Version 2 and "x" are refused and change nothing. Values are trimmed, so " true " reads
    // true, while "True" and "x" do not. A non-numeric mode, and resolutions 16, 99 and -1, become
    // 0. Backslashes in assets become slashes, and assets with ".." or an absolute path are
    // dropped.
    struct Case {
        const char* file;
        bool loads;
        int displayMode, resolutionIndex;
        bool allowed;
        QStringList assets;
    } cases[] = {
        {"2\n/o/\nt\nf\n1\n5\nfalse\ntrue\ntrue\n\n0\n", false, DISPLAY_STRETCH, 15, false, {"snd/hit.wav", "gfx/ball.png"}},
        {"x\n", false, DISPLAY_STRETCH, 15, false, {"snd/hit.wav", "gfx/ball.png"}},
        {" 1 \n/o/\nt\nf\n 7 \n 3 \n true \nx\nx\n\n1\ngfx\\ball.png\n", true, 7, 3, true, {"gfx/ball.png"}},
        {"1\n/o/\nt\nf\nx\n99\nTrue\n", true, 0, 0, false, {}},
        {"1\n/o/\nt\nf\n0\n-1\ntrue\nfalse\nfalse\n\n4\n../secret.txt\n/etc/passwd\nok.png\n", true, 0, 0, true, {"ok.png"}},
        {"1\n/o/\nt\nf\n2\n16\ntrue\n", true, 2, 0, true, {}},
    };
    for (const Case& c : cases) {
        TestFolder f;
        f.write("p.webassemblyoptions", c.file);
        // Starting from someOptions shows which fields a load touches: a refused file leaves each
        // as it was, while an accepted one resets fields it cannot read.
        WebAssemblyAppSettings o = someOptions();
        EXPECT_EQ(o.load(f.path("p.webassemblyoptions")), c.loads) << c.file;
        EXPECT_EQ(o.displayMode, c.displayMode) << c.file;
        EXPECT_EQ(o.resolutionIndex, c.resolutionIndex) << c.file;
        EXPECT_EQ(o.fullscreenAllowed, c.allowed) << c.file;
        EXPECT_EQ(o.assetFiles, c.assets) << c.file;
    }
    WebAssemblyAppSettings o = someOptions();
    // A missing file is refused and leaves every field as it was.
    EXPECT_FALSE(o.load("/nonexistent/p.webassemblyoptions"));
    expectSame(o, someOptions());
}

// ---- the SDK folder ----

class WebAssemblyToolPathsTest : public testing::Test {
protected:
    // The store is cleared on both sides of each test, so a folder saved in one test is never
    // loaded in another.
    void SetUp() override { clearSettingsStore(); }
    void TearDown() override { clearSettingsStore(); }
};

TEST_F(WebAssemblyToolPathsTest, EveryInstanceLoadsAndSavesTheStoredFolder) {
    {
        // Construction loads the stored folder, which is empty here, and leaving the block saves
        // the new one, as the check below shows.
        WebAssemblyToolPaths paths;
        EXPECT_EQ(paths.emsdkPath, "");
        paths.emsdkPath = "/opt/emsdk/";
    }
    EXPECT_EQ(storedSetting("webassembly.emsdkpath"), "/opt/emsdk/");
    WebAssemblyToolPaths dialogs;
    EXPECT_EQ(dialogs.emsdkPath, "/opt/emsdk/");

    // A copy saves from the thread it goes on.
    dialogs.emsdkPath = "/from/the/build/";
    // The copy is destroyed on the new thread when the lambda ends, and that destruction alone
    // stores the changed folder.
    std::thread([copy = dialogs] {}).join();
    EXPECT_EQ(storedSetting("webassembly.emsdkpath"), "/from/the/build/");
}

TEST_F(WebAssemblyToolPathsTest, AutoSearchFindsTheSdkFolderOnlyWhenNoneIsSet) {
    StandInTools tools;
    tools.add("emsdk", StandInBehaviour(), "emsdk-main");
    ScopedEnvironment environment;
    environment.set("EMSDK", tools.path("emsdk-main"));
    environment.set("PATH", "/nonexistent");
    RecordingLogger log;
    WebAssemblyToolPaths paths;
    paths.autoSearch(log);
    // The found folder is stored with a trailing slash, unlike the variable's value.
    EXPECT_EQ(paths.emsdkPath, tools.path("emsdk-main") + "/");
    EXPECT_EQ(log.texts(), std::vector<std::string>({
                               "Looking for: emsdk",
                               "Found EMSDK environment variable, value: " + tools.path("emsdk-main").toStdString(),
                               "Checking for: " + tools.path("emsdk-main/emsdk").toStdString(),
                               "Found at: " + tools.path("emsdk-main/emsdk").toStdString(),
                           }));

    RecordingLogger quiet;
    paths.emsdkPath = "/kept";
    // A folder that is already set stops the search before it logs anything.
    paths.autoSearch(quiet);
    EXPECT_EQ(paths.emsdkPath, "/kept");
    EXPECT_TRUE(quiet.lines.empty());

    // With EMSDK gone and PATH pointing nowhere, the search fails, leaves the folder empty and
    // logs the failure last.
    environment.unset("EMSDK");
    RecordingLogger notFound;
    paths.emsdkPath.clear();
    paths.autoSearch(notFound);
    EXPECT_EQ(paths.emsdkPath, "");
    EXPECT_EQ(notFound.texts().back(), "Could not find: emsdk");
}

}  // namespace

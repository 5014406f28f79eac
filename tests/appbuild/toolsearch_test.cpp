// The tool search against stand-in tools: a stored path is kept, an empty one is found below
// its environment variable's folder, then in PATH order, with every step in the log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "appbuild/androidtoolpaths.h"
#include "appbuild/toolsearch.h"
#include "appbuild/webassemblytoolpaths.h"
#include "base/qt/settingsstore.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/toolenvironment.h"

namespace {

class ToolSearch : public testing::Test {
protected:
    StandInTools tools;
    ScopedEnvironment environment;
    RecordingLogger log;

    // The store is cleared so that no tool path left by another test is kept instead of searched.
    // PATH is emptied so that only the folders a test puts into it are searched, and never the
    // machine's own tools.
    void SetUp() override {
        clearSettingsStore();
        environment.set("PATH", "");
    }
    // Expected paths as std::string, the type that findTool returns and that the log texts use, so
    // each comparison stays within one type.
    std::string dir(const QString& relative) const { return tools.path(relative).toStdString(); }
};

// With PATH "empty:bin1:bin2", the search checks the variable's folder first, here
// sdk/platform-tools, which has no adb. It then walks PATH from left to right. bin1/adb wins over
// bin2/adb, and the empty folder passes without a log line of its own.
TEST_F(ToolSearch, TheVariablesFolderFirstThenPathInOrder) {
    // The folder exists, so the miss comes from the missing file and not from a missing folder.
    tools.makeFolder("sdk/platform-tools");  // no adb there
    tools.add("adb", {}, "bin1");
    tools.add("adb", {}, "bin2");
    environment.set("android_sdk", tools.path("sdk"));
    environment.set("PATH", tools.path("empty") + ":" + tools.path("bin1") + ":" + tools.path("bin2"));

    // The "Checking for" line is the variable's value, then the subfolder, then the tool name,
    // joined by "/".
    EXPECT_EQ(findTool("adb", "android_sdk", "platform-tools", log), dir("bin1/adb"));
    EXPECT_EQ(log.texts(), std::vector<std::string>({
                               "Looking for: adb",
                               "Found android_sdk environment variable, value: " + dir("sdk"),
                               "Checking for: " + dir("sdk") + "/platform-tools/adb",
                               "Not found",
                               "Searching PATH environment variable for: adb",
                               "Found at: " + dir("bin1/adb"),
                           }));

    // Once the variable's folder holds it, PATH is not searched.
    tools.add("adb", {}, "sdk/platform-tools");
    // Only the lines of the second search are kept, so the checks below cannot match lines from
    // the first one.
    log.lines.clear();
    EXPECT_EQ(findTool("adb", "android_sdk", "platform-tools", log), dir("sdk/platform-tools/adb"));
    EXPECT_EQ(log.lines.back().text, "Found at: " + dir("sdk/platform-tools/adb"));
    // With no "PATH" anywhere in the joined log, no "Searching PATH environment variable" line was
    // written, so the search stopped at the variable's folder.
    EXPECT_EQ(log.joined().find("PATH"), std::string::npos);
}

// The variable is set as ANT_HOME and asked for as ant_home. The lookup matches it in any case,
// while the log line spells it as asked. The value's trailing "/" stays in the logged value, but
// the found path has a single separator between "ant" and "bin".
TEST_F(ToolSearch, TheVariableMatchesInAnyCaseAndKeepsItsSpellingInTheLog) {
    tools.add("ant", {}, "ant/bin");
    environment.set("ANT_HOME", tools.path("ant") + "/");
    EXPECT_EQ(findTool("ant", "ant_home", "bin", log), dir("ant/bin/ant"));
    EXPECT_EQ(log.lines.at(1).text, "Found ant_home environment variable, value: " + dir("ant") + "/");
}

// Every way to the planted tool is refused. Empty PATH parts, "." and the trimmed relative "
// program " all lead to the current folder. The JAVA_HOME copy is not executable. The search
// therefore ends with "" and an error line.
TEST_F(ToolSearch, NothingIsTakenFromTheCurrentFolderOrWithoutTheExecuteBit) {
    // A planted tool in the program's folder, reachable through empty and relative PATH parts.
    tools.add("keytool", {}, "program");
    // Mode 0644 gives read but no execute bit. The variable's folder holds a file of the right
    // name, and the log must still say "Not found".
    tools.write("jdk/bin/keytool", "#!/bin/sh\n", 0644);
    // The current folder is restored right after the call and before any check. A failing check
    // therefore cannot leave the tests that follow running in "program".
    QString before = QDir::currentPath();
    QDir::setCurrent(tools.path("program"));
    environment.set("PATH", ":.: program :" + tools.path("jdk/bin") + ":");
    environment.set("JAVA_HOME", tools.path("jdk"));
    std::string found = findTool("keytool", "JAVA_HOME", "bin", log);
    QDir::setCurrent(before);
    EXPECT_EQ(found, "");
    EXPECT_EQ(log.texts(), std::vector<std::string>({
                               "Looking for: keytool",
                               "Found JAVA_HOME environment variable, value: " + dir("jdk"),
                               "Checking for: " + dir("jdk") + "/bin/keytool",
                               "Not found",
                               "Searching PATH environment variable for: keytool",
                               "File keytool not found in path",
                               "Could not find: keytool",
                           }));
    // Only the closing "Could not find" line is an error. Every line before it, including "Not
    // found" and "File keytool not found in path", is logged as info.
    EXPECT_EQ(log.lines.back().level, LoggedLine::Error);
    for (size_t i = 0; i + 1 < log.lines.size(); ++i) EXPECT_EQ(log.lines[i].level, LoggedLine::Info);
}

// Spaces around a PATH part are trimmed before the folder is tried, so "  <tools>  " finds
// tools/android. With PATH unset, findInPath logs the same two lines as a search that found
// nothing.
TEST_F(ToolSearch, PathPartsAreTrimmedAndAnUnsetPathFindsNothing) {
    tools.add("android", {}, "tools");
    environment.set("PATH", "  " + tools.path("tools") + "  ");
    EXPECT_EQ(findInPath("android", log), dir("tools/android"));
    environment.unset("PATH");
    log.lines.clear();
    EXPECT_EQ(findInPath("android", log), "");
    EXPECT_EQ(log.texts(), std::vector<std::string>({"Searching PATH environment variable for: android",
                                                     "File android not found in path"}));
}

// autoSearch searches only for the fields that are empty. It searches android, adb and ant in that
// order, each through the variable's folder or PATH. keyToolPath is already filled, so it gets no
// search and no "Looking for" line.
TEST_F(ToolSearch, AutoSearchFillsOnlyEmptyPathsInItsOrder) {
    tools.add("android", {}, "sdk/tools");
    tools.add("adb", {}, "sdk/platform-tools");
    tools.add("ant", {}, "bin");
    environment.set("android_sdk", tools.path("sdk"));
    environment.set("PATH", tools.path("bin"));
    AndroidToolPaths paths;
    // A path that does not exist: it is still kept, so a filled field is not checked for
    // existence.
    paths.keyToolPath = "/wrong/but/kept";
    paths.autoSearch(log);
    EXPECT_EQ(paths.androidPath.toStdString(), dir("sdk/tools/android"));
    EXPECT_EQ(paths.adbPath.toStdString(), dir("sdk/platform-tools/adb"));
    EXPECT_EQ(paths.antPath.toStdString(), dir("bin/ant"));
    EXPECT_EQ(paths.keyToolPath, "/wrong/but/kept");
    // Only the opening line of each search is collected, so the order of the searches can be
    // compared without their other lines.
    std::vector<std::string> looked;
    for (const std::string& text : log.texts())
        if (text.rfind("Looking for: ", 0) == 0) looked.push_back(text);
    EXPECT_EQ(looked, std::vector<std::string>({"Looking for: android", "Looking for: adb", "Looking for: ant"}));

    // A filled value is never searched again.
    log.lines.clear();
    // Every field is filled now, so the second run searches nothing and logs nothing at all.
    paths.autoSearch(log);
    EXPECT_TRUE(log.lines.empty());
}

// save writes each field under its own key. The keys differ in case ("AndroidPath" beside
// "antPath"), so they have to stay spelt exactly as they are. load reads the keys back. A key that
// is absent leaves its field as it was rather than clearing it.
TEST_F(ToolSearch, ToolPathsLiveUnderTheirSettingsKeys) {
    AndroidToolPaths paths;
    paths.androidPath = "/sdk/tools/android";
    paths.antPath = "/ant/bin/ant";
    paths.keyToolPath = "/jdk/bin/keytool";
    paths.adbPath = "/sdk/platform-tools/adb";
    paths.save();
    EXPECT_EQ(storedSetting("android.AndroidPath"), "/sdk/tools/android");
    EXPECT_EQ(storedSetting("android.antPath"), "/ant/bin/ant");
    EXPECT_EQ(storedSetting("android.keyToolPath"), "/jdk/bin/keytool");
    EXPECT_EQ(storedSetting("android.adbPath"), "/sdk/platform-tools/adb");

    AndroidToolPaths loaded;
    loaded.load();
    EXPECT_EQ(loaded.antPath, "/ant/bin/ant");
    EXPECT_EQ(loaded.adbPath, "/sdk/platform-tools/adb");

    // A store without the keys leaves the paths as they are.
    clearSettingsStore();
    loaded.load();
    EXPECT_EQ(loaded.androidPath, "/sdk/tools/android");
    EXPECT_EQ(loaded.keyToolPath, "/jdk/bin/keytool");
}

// Two IDEs over one store: a tool path one of them changed and wrote stays when the other,
// which read the store before and changed nothing, writes its own back (its dialog's close).
TEST_F(ToolSearch, AToolPathAnotherIdeWroteStaysWhenThisOneChangedNothing) {
    // Both objects load the store before either one writes. first changes adbPath and firstSdk
    // changes emsdkPath, and each saves. The second pair changed nothing and saves afterwards. The
    // first pair's values must survive, which requires save to write only what changed since load.
    AndroidToolPaths first, second;
    first.load();
    second.load();
    WebAssemblyToolPaths firstSdk, secondSdk;
    first.adbPath = "/sdk/platform-tools/adb";
    first.save();
    firstSdk.emsdkPath = "/opt/emsdk/";
    firstSdk.save();
    second.save();
    secondSdk.save();
    EXPECT_EQ(storedSetting("android.adbPath"), "/sdk/platform-tools/adb");
    EXPECT_EQ(storedSetting("webassembly.emsdkpath"), "/opt/emsdk/");
    // A QSettings on the same organisation and application reads the store directly. contains()
    // can then tell a key that was never written from one that was written empty.
    EXPECT_FALSE(QSettings(settingsOrganisation, settingsApplication).contains("android.antPath"))
        << "a path nobody changed is not written";
}

// The environment every builder and IDE test program starts in: none of the variables that
// the tool search or the real tools read, in any case, and a PATH of the stand-ins' commands.
TEST_F(ToolSearch, TheTestsToolEnvironmentHoldsNoToolVariable) {
    // Names in several cases, such as "Ant_Home", "java_home" and "ClassPath", check that the
    // removal matches a variable whatever its case.
    const char* const decoys[] = {"ANDROID_SDK", "Ant_Home",  "java_home",  "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS",
                                  "EMSDK",       "EM_CONFIG", "EMCC_CFLAGS", "WINEPREFIX",   "CLASSPATH",
                                  "ClassPath"};
    for (const char* name : decoys) environment.set(name, tools.path("decoy"));
    ASSERT_TRUE(enterToolEnvironmentOfItsOwn(tools.path("commands")));
    for (const char* name : decoys) EXPECT_FALSE(qEnvironmentVariableIsSet(name)) << name;
    // PATH holds exactly the commands folder and nothing more. It is compared as bytes in the form
    // QFile::encodeName gives, which is how the environment holds it.
    EXPECT_EQ(qgetenv("PATH"), QFile::encodeName(tools.path("commands")));
    // The commands folder offers an executable sh, so shell scripts can run when PATH names that
    // folder alone.
    EXPECT_TRUE(QFileInfo(tools.path("commands/sh")).isExecutable());
}

}  // namespace

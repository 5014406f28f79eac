// The Android build through the dialog with stand-in tools and a template made by the test:
// the project's files, the tools' calls, the version code, release signing without a
// password left anywhere, crafted options, failures, and the package buttons.
#include "tests/appbuild/androidfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include "appbuild/androidprojectbuild.h"
#include "base/qt/qtstrings.h"
#include "tests/writefailures.h"

namespace {

class AndroidBuild : public AndroidFixture {
protected:
    // Paths are relative to projectFolder(), which ends in a slash (calls[0].folder + "/" equals
    // it below); a file that cannot be opened reads as an empty array, so a missing file and an
    // empty one compare alike.
    QByteArray projectFile(const QString& relative) const {
        QFile file(projectFolder() + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the template as the fixture wrote it under the app folder, so any part a test removed
    // reads as empty; templateFileOf ignores the disk.
    QByteArray templateFile(const QString& relative) const { return app.read("Standalone/Android/" + relative); }
    // A file of the kit's template, before it is written anywhere.
    static QByteArray templateFileOf(const QString& relative) {
        // A path with no entry gives an empty array, as projectFile does for an absent file.
        for (const auto& [path, bytes] : TemporaryAppFolder::androidTemplate())
            if (path == "Standalone/Android/" + relative) return bytes;
        return QByteArray();
    }
    QStringList toolsCalled() const {
        QStringList tools;
        for (const StandInCall& call : standIns.tools.calls()) tools << call.tool + " " + call.arguments.join(' ');
        return tools;
    }
};

// One debug build with both orientations and a new title: each project file is compared byte for
// byte, the two tools are checked in order with their folder and arguments, and the log must match
// line for line.
TEST_F(AndroidBuild, ADebugBuildFillsTheProjectAndRunsTheToolsInOrder) {
    openAnd([&] {
        // "Both" orientations must come out as fullSensor in the manifest checked below.
        find<QRadioButton>("orientationBothRadio")->click();
        edit("titleEdit")->setText("Ball Game");
        buildAndWait();
        EXPECT_TRUE(button("showApkButton")->isEnabled());
        EXPECT_TRUE(button("installAndRunButton")->isEnabled());
        // The build used version code 1 and the field now shows the next one, 2.
        EXPECT_EQ(edit("versionCodeEdit")->text(), "2");
    });
    const QString proj = projectFolder();
    EXPECT_EQ(projectFile("assets/vornicmobile/program.vm"), compiled.programVm());
    EXPECT_EQ(projectFile("assets/vornicmobile/charset.png"), templateFile("assets/vornicmobile/charset.png"));
    EXPECT_EQ(projectFile("assets/gfx/ball.png"), tinyPng());
    EXPECT_EQ(projectFile("assets/snd/hit.wav"), "RIFF hit");
    // The index lists the copied assets by their path below assets/, one per line, each ending in
    // a line feed.
    EXPECT_EQ(projectFile("assets/_index.txt"), "gfx/ball.png\nsnd/hit.wav\n");
    // The activity name is the package followed by ".Main".
    EXPECT_EQ(projectFile("AndroidManifest.xml"),
              "<manifest package=\"com.mycompany.Ball\" android:versionCode=\"1\"\n"
              "    android:versionName=\"1.0\">\n"
              "  <activity android:name=\"com.mycompany.Ball.Main\" android:screenOrientation=\"fullSensor\"/>\n"
              "</manifest>\n");
    EXPECT_EQ(projectFile("res/values/strings.xml"),
              "<resources>\n  <string name=\"app_name\">Ball Game</string>\n"
              "  <string name=\"title\">Ball Game</string>\n</resources>\n");
    EXPECT_EQ(projectFile("res/drawable-xxhdpi/ic_launcher.png"), templateFile("res/drawable-xxhdpi/ic_launcher.png"));
    EXPECT_EQ(projectFile("ant.properties"), templateFile("ant.properties"));  // a debug build leaves it
    // Only that the src folder exists is checked, not its contents.
    EXPECT_TRUE(QFileInfo(proj + "src").isDir());
    EXPECT_EQ(projectFile("bin/androidapp-debug.apk"), "package debug");

    // Exactly two calls: the Android tool updates the project under the fixed name androidapp,
    // then Ant builds the debug target, both in the project folder.
    std::vector<StandInCall> calls = standIns.tools.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].tool, "android");
    EXPECT_EQ(calls[0].folder + "/", proj);
    EXPECT_EQ(calls[0].arguments, QStringList({"update", "project", "--path", ".", "--name", "androidapp"}));
    EXPECT_EQ(calls[1].tool, "ant");
    EXPECT_EQ(calls[1].folder + "/", proj);
    EXPECT_EQ(calls[1].arguments, QStringList({"debug"}));

    const QString shown = shownText(log());
    // The first build: there is no previous folder to remove.
    const QString expected = QStringList({"Building Android project",
                                          "Project path: " + proj, "Copying project template files",
                                          "Writing program.vm", "Copying asset files", "Writing asset index",
                                          "Using default icon image", "Updating template files",
                                          "Running: " + standIns.android, "Running: " + standIns.ant, "BUILD DONE\n",
                                          "Build succeeded"})
                                 .join('\n');
    EXPECT_EQ(shown, expected);
    // The option file holds the next version code and the package.
    QList<QByteArray> lines = program.read("Ball.androidoptions").split('\n');
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[4], "2");
    EXPECT_EQ(lines[11], (proj + "bin/androidapp-debug.apk").toUtf8());
    EXPECT_EQ(lines[12], "2");
}

TEST_F(AndroidBuild, TheVersionCodeGrowsWithEachSuccessAndAFailureKeepsIt) {
    // Reads the number between versionCode=" and the next quote: the prefix is 13 characters long,
    // so for versionCode="3" the slice starts right after the opening quote and takes the single
    // digit.
    auto manifestVersion = [&] {
        QByteArray manifest = projectFile("AndroidManifest.xml");
        int at = manifest.indexOf("versionCode=\"") + 13;
        return manifest.mid(at, manifest.indexOf('"', at) - at);
    };
    // Trace: the stored code starts at 1; the first success writes 1 and stores 2, the second
    // writes 2 and stores 3, the failure writes 3 and keeps 3, and the last success writes 3 again
    // and stores 4.
    openAnd([&] {
        buildAndWait();
        EXPECT_EQ(manifestVersion(), "1");
        buildAndWait();
        EXPECT_EQ(manifestVersion(), "2");
        standIns.setAnt(1, "BUILD FAILED: no sdk\n");
        buildAndWait();
        EXPECT_EQ(manifestVersion(), "3");
        EXPECT_EQ(edit("versionCodeEdit")->text(), "3");
        EXPECT_FALSE(button("showApkButton")->isEnabled());
        // A failed tool is reported after "Build failed" as the tool's path, "failed." and its
        // exit code.
        EXPECT_TRUE(shownText(log()).endsWith("Build failed\n" + standIns.ant + " failed.\nExit code: 1"));
        EXPECT_EQ(shownLines(log()).back().colour, QColor(Qt::darkRed));
        EXPECT_TRUE(shownText(log()).contains("BUILD FAILED: no sdk"));
        standIns.setAnt(0);
        buildAndWait();
        EXPECT_EQ(manifestVersion(), "3");
    });
    EXPECT_EQ(program.read("Ball.androidoptions").split('\n')[4], "4");
}

// A release build whose passwords hold a non-ASCII character, a backslash, dollars, a space, an
// apostrophe and an equals sign, run once with Ant succeeding and once failing; either way the
// passwords must reach Ant escaped and then remain in no file and no log line.
TEST_F(AndroidBuild, AReleaseBuildSignsWithEscapedPasswordsAndLeavesThemNowhere) {
    // The store password is built from UTF-8 bytes so that it holds a character outside ASCII.
    const QString storePassword = QString::fromUtf8("St\xc3\xb6re\\Pa$$ 1"), keyPassword = "K3y'pass=word";
    // The key store's name holds a space; only its copy into the project is checked.
    program.write("keys/Ball Release.keystore", "\xFE\xED\xFE\xED store bytes");
    const QString keyStore = program.path("keys/Ball Release.keystore");
    for (int antExit : {0, 1}) {
        SCOPED_TRACE(antExit);
        // Each run starts with an empty call record, so last() below is this run's Ant call.
        standIns.tools.clearCalls();
        standIns.setAnt(antExit);
        openAnd([&] {
            chooseRelease(keyStore, storePassword);
            edit("keyNameEdit")->setText("Smith, John");
            // With a separate key password the alias password differs from the store password;
            // without one, the store password serves for both, as the line-break test shows.
            find<QCheckBox>("separateKeyPasswordCheck2")->click();
            edit("keyNamePasswordEdit")->setText(keyPassword);
            buildAndWait();
            EXPECT_EQ(shownText(log()).contains("Build succeeded"), antExit == 0);
        });
        EXPECT_EQ(standIns.antSaw(), "package=com.mycompany.Ball\nkey.store=Ball Release.keystore\n"
                                     "key.alias=Smith, John\nkey.store.password=St\\u00f6re\\\\Pa$$$$ 1\n"
                                     "key.alias.password=K3y'pass=word\n");
        EXPECT_EQ(standIns.tools.read("ant-saw.mode"), "600\n");
        EXPECT_EQ(toolsCalled().last(), "ant release");
        // The properties file that held the passwords is gone after the build, whether Ant
        // succeeded or failed.
        EXPECT_FALSE(QFileInfo::exists(projectFolder() + "ant.properties"));
        EXPECT_EQ(projectFile("Ball Release.keystore"), program.read("keys/Ball Release.keystore"));
        EXPECT_EQ(projectFile("bin/androidapp-release.apk"), "package release");
        // Nowhere the system writes: the program's and output folder, the templates, the
        // settings store and the home folder; nor the log.
        for (const QString& password : {storePassword, keyPassword, QString("St\\u00f6re")}) {
            for (const QString& folder : {program.path(), app.path(), QDir::homePath()})
                EXPECT_EQ(filesHolding(folder, password), QStringList()) << password.toStdString();
            EXPECT_FALSE(shownText(log()).contains(password)) << password.toStdString();
        }
        QList<QByteArray> lines = program.read("Ball.androidoptions").split('\n');
        EXPECT_EQ(lines[8], "release");
        EXPECT_EQ(lines[9], keyStore.toUtf8());
        EXPECT_EQ(lines[10], "Smith, John");
    }
}

// Ant reads "ant.properties" with its own expansion on top of Java's: "$$" is one '$' and
// "${name}" a property. Each '$' goes doubled, so the store, the key and both passwords
// reach Ant's signing as typed.
TEST_F(AndroidBuild, DollarsReachAntAsTypedInEveryValueOfItsProperties) {
    // The key store's file name and every signing value carry dollars or ${...}, which Ant would
    // collapse or expand if written unchanged.
    program.write("k$$s.keystore", "\xFE\xED\xFE\xED store bytes");
    const QString storePassword = "Pa$$word99", keyPassword = "x${user.name}y", keyName = "k${user.name";
    openAnd([&] {
        chooseRelease(program.path("k$$s.keystore"), storePassword);
        edit("keyNameEdit")->setText(keyName);
        find<QCheckBox>("separateKeyPasswordCheck2")->click();
        edit("keyNamePasswordEdit")->setText(keyPassword);
        buildAndWait();
        EXPECT_TRUE(shownText(log()).endsWith("Build succeeded")) << shownText(log()).toStdString();
    });
    // No message box: the dialog accepts dollars and braces in the key name and in the store's
    // name.
    EXPECT_EQ(dialogs.messages, std::vector<std::string>());
    // Each '$' is doubled in every value, the key store name included, so "k$$s.keystore" is
    // written as "k$$$$s.keystore" and the unclosed "k${user.name" as "k$${user.name".
    EXPECT_EQ(standIns.antSaw(), "package=com.mycompany.Ball\nkey.store=k$$$$s.keystore\nkey.alias=k$${user.name\n"
                                 "key.store.password=Pa$$$$word99\nkey.alias.password=x$${user.name}y\n");
    // The copy in the project keeps its real name, with two dollars.
    EXPECT_EQ(projectFile("k$$s.keystore"), program.read("k$$s.keystore"));

    // The recorded text is read back by a real Ant run to show it decodes to what was typed.
    program.write("ant-saw.properties", standIns.antSaw());
    const QStringList names = {"key.alias", "key.alias.password", "key.store", "key.store.password", "package"};
    const JavaProperties ant = readPropertiesWithAnt(program.path("ant-saw.properties"), names);
    // Without Ant on this machine the check is skipped rather than failed.
    if (ant.toolMissing) GTEST_SKIP() << ant.whyNot.toStdString();
    ASSERT_TRUE(ant.read) << ant.whyNot.toStdString();
    // Exactly the five properties, none added or lost.
    EXPECT_EQ(ant.values.keys(), names);
    // Ant turns "$$$$" back into "$$", matching the file copied into the project.
    EXPECT_EQ(ant.values.value("key.store"), "k$$s.keystore");
    EXPECT_EQ(ant.values.value("key.alias"), keyName);
    EXPECT_EQ(ant.values.value("key.store.password"), storePassword);
    EXPECT_EQ(ant.values.value("key.alias.password"), keyPassword);
    EXPECT_EQ(ant.values.value("package"), "com.mycompany.Ball");
}

// A line break in the key name (an option file splits at line feeds only) would add a
// property that overrides the key store: the dialog refuses it, and the build's own escapes
// keep every value one property as Java reads the file.
TEST_F(AndroidBuild, ALineBreakInTheKeyNameNeitherBuildsNorAddsAProperty) {
    program.write("Ball Release.keystore", "\xFE\xED\xFE\xED store bytes");
    const QString keyStore = program.path("Ball Release.keystore");
    // A carriage return survives the option file, which splits at line feeds only, yet Java would
    // start a new property line at it.
    const QString keyName = "mykey\rkey.store=/elsewhere";
    program.write("Ball.androidoptions", ("6\n" + program.path("out/") + "\nBall\ncom.mycompany.ball\n1\ntrue\n1.0\n\n"
                                          "release\n" + keyStore + "\n" + keyName + "\n\n0\n0\n")
                                             .toUtf8());
    openAnd([&] {
        // The key name is loaded unchanged, so the refusal comes from the dialog's own check at
        // build time.
        EXPECT_EQ(edit("keyNameEdit")->text(), keyName);
        edit("keyFilePasswordEdit")->setText("secret1");
        // No build starts: the dialog switches to the signing tab and focuses the key name field.
        button("createAppButton")->click();
        EXPECT_EQ(currentTab(), "signingTab");
        EXPECT_EQ(focused(), "keyNameEdit");
    });
    EXPECT_EQ(dialogs.messages, std::vector<std::string>(
                                    {"Please enter a code signing key name without control characters (such as line "
                                     "breaks)"}));
    // Not even the Android tool runs.
    EXPECT_TRUE(standIns.tools.calls().empty());

    // Calling buildAndroidProject directly skips the dialog's check, so the build's own escaping
    // meets a carriage return in the key name and a line feed in the store password.
    AndroidAppSettings options;
    options.outputFolder = program.path("out");
    options.title = "Ball";
    options.packageName = "com.mycompany.ball";
    options.versionCode = 1;
    options.versionName = "1.0";
    options.releaseBuild = true;
    options.keyStoreFile = keyStore;
    options.keyName = keyName;
    // A line feed followed by a property, which unescaped would set key.alias.password.
    options.keyStorePassword = "pw\nkey.alias.password=chosen";
    AndroidToolPaths tools;
    tools.androidPath = standIns.android;
    tools.antPath = standIns.ant;
    RecordingLogger logger;
    // No separate key password is set, so the store password is used for the key as well, as the
    // last check shows.
    buildAndroidProject(options, tools, *compiled.vm, *compiled.compiler, logger);
    program.write("ant-saw.properties", standIns.antSaw());
    // Java's own properties reader decides how many properties the file holds; the test is skipped
    // when Java could not read it.
    const JavaProperties java = readPropertiesWithJava(program.path("ant-saw.properties"));
    if (!java.read) GTEST_SKIP() << java.whyNot.toStdString();
    // Only the five expected properties exist, so neither line break started a new one.
    EXPECT_EQ(java.values.keys(),
              QStringList({"key.alias", "key.alias.password", "key.store", "key.store.password", "package"}));
    EXPECT_EQ(java.values.value("key.store"), "Ball Release.keystore");
    EXPECT_EQ(java.values.value("key.alias"), keyName);
    EXPECT_EQ(java.values.value("key.store.password"), options.keyStorePassword);
    EXPECT_EQ(java.values.value("key.alias.password"), options.keyStorePassword);
}

// A release build without its key store stops before anything is written or removed: the
// last good build stays, with its package, and no tool runs.
TEST_F(AndroidBuild, AMissingKeyStoreStopsTheBuildAndKeepsTheLastGoodOne) {
    // A debug build first leaves a good project to keep.
    openAnd([&] {
        buildAndWait();
        ASSERT_TRUE(shownText(log()).endsWith("Build succeeded"));
        standIns.tools.clearCalls();
        log()->clear();
        // The chosen key store path names no file.
        chooseRelease(program.path("missing.keystore"), "secret1");
        buildAndWait();
        // The package from the last good build can still be shown.
        EXPECT_TRUE(button("showApkButton")->isEnabled());
    });
    // The log was cleared, so it holds just these three lines: the missing file, the failure and
    // its reason.
    EXPECT_EQ(shownText(log()).split('\n'), QStringList({"File not found: " + program.path("missing.keystore"),
                                                         "Build failed", "The key store file is missing"}));
    EXPECT_EQ(toolsCalled(), QStringList());
    EXPECT_EQ(projectFile("bin/androidapp-debug.apk"), "package debug");
    EXPECT_EQ(projectFile("assets/vornicmobile/program.vm"), compiled.programVm());
    // ant.properties is still the template's, so nothing was rewritten for the release build.
    EXPECT_EQ(projectFile("ant.properties"), templateFile("ant.properties"));
    // The store password entered was written to no file under the program folder.
    EXPECT_EQ(filesHolding(program.path(), "secret1"), QStringList());
}

// An option file whose values try to break out of the XML they are written into and whose asset
// list points outside the program folder: the build succeeds with the values escaped and those
// assets dropped.
TEST_F(AndroidBuild, ACraftedOptionFileReadsNothingOutsideAndWritesOnlyItsProjectEscaped) {
    TestFolder outside;
    outside.write("secret.txt", "outside secret");
    // A relative path from the program folder up to the outside folder.
    const QString up = "../" + QFileInfo(outside.path()).fileName();
    // The title carries an apostrophe, quotes, an ampersand and angle brackets; the version name a
    // quote that would add an attribute; the assets an upward path, an absolute path, a backslash
    // path, a path climbing out through gfx/.. and a name starting with '@'.
    program.write("Ball.androidoptions",
                  ("6\n" + program.path("out/") + "\nTom's \"Ball\" & <Co>\ncom.mycompany.ball\n5\ntrue\n"
                   "1.0\" android:debuggable=\"true\n\ndebug\n\nball\n\n1\n5\n" + up + "/secret.txt\n" +
                   outside.path("secret.txt") + "\ngfx\\ball.png\ngfx/../" + up + "/secret.txt\n@list\n")
                      .toUtf8());
    // Gives "@list" a real file so it is kept as an ordinary asset.
    program.write("@list", "at asset");
    openAnd([&] {
        // Only the two paths inside the program folder are kept, the backslash turned into a
        // slash.
        EXPECT_EQ(listItems(find<QListWidget>("assetList")), QStringList({"@list", "gfx/ball.png"}));
        buildAndWait();
        EXPECT_TRUE(shownText(log()).contains("Build succeeded"));
    });
    const QString proj = program.path("out/vornicmobile_android_project/");
    QFile manifest(proj + "AndroidManifest.xml");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    // In the manifest the quotes become &quot;, so the version name stays one attribute value.
    EXPECT_TRUE(manifest.readAll().contains("android:versionName=\"1.0&quot; android:debuggable=&quot;true\">"));
    QFile strings(proj + "res/values/strings.xml");
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    // In strings.xml the apostrophe and quotes get a backslash as resource escapes, and &, < and >
    // become XML entities.
    EXPECT_TRUE(strings.readAll().contains("<string name=\"app_name\">Tom\\'s \\\"Ball\\\" &amp; &lt;Co&gt;</string>"));
    QFile index(proj + "assets/_index.txt");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), "@list\ngfx/ball.png\n");
    // The outside secret was copied nowhere under the program folder.
    EXPECT_EQ(filesHolding(program.path(), "outside secret"), QStringList());
    // Only the project and the option file were written.
    QStringList written;
    // Every file under the program folder outside the project is collected by its path relative to
    // that folder.
    QDirIterator files(program.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QString path = files.next().mid(program.path().size() + 1);
        if (!path.startsWith("out/vornicmobile_android_project/")) written << path;
    }
    written.sort();
    // The inputs present before the build plus the option file, and nothing else.
    EXPECT_EQ(written, QStringList({"@list", "Ball.androidoptions", "Ball.vrnm", "gfx/ball.png", "snd/hit.wav"}));
    EXPECT_EQ(toolsCalled(), QStringList({"android update project --path . --name androidapp", "ant debug"}));
}

// Package names with a shell command separator, a quote that would add a manifest attribute, and a
// command substitution: Install and Run and Create App each refuse them with a message.
TEST_F(AndroidBuild, ACraftedPackageNameRunsNothingOnTheHostOrTheDevice) {
    // A package file to install, named in the option file, so Install and Run is not turned away
    // for lack of one.
    program.write("app.apk", "package");
    for (const char* name : {"com.a;touch PWNED", "com.a\" android:debuggable=\"true", "$(touch PWNED).a"}) {
        program.write("Ball.androidoptions", QByteArray("6\n/o/\nBall\n") + name + "\n1\ntrue\n1.0\n\ndebug\n\nb\n" +
                                                 program.path("app.apk").toUtf8() + "\n0\n0\n");
        dialogs.messages.clear();
        openAnd([&] {
            // A real adb path, so the refusal can only come from the package name.
            edit("adbPathEdit")->setText(standIns.adb);
            button("installAndRunButton")->click();
            button("createAppButton")->click();
        });
        // One message from each button.
        EXPECT_EQ(dialogs.messages, std::vector<std::string>({"Please enter a package name like: com.company.product",
                                                              "Please enter a package name like: com.company.product"}))
            << name;
    }
    EXPECT_TRUE(standIns.tools.calls().empty());
    EXPECT_TRUE(dialogs.dialogs.empty());  // not even the device question
    // Nothing created the marker file the crafted names would make.
    EXPECT_FALSE(program.exists("PWNED"));
}

// The project tool and Ant are looked for before anything is written or removed, a bare name
// on PATH as the build would start it: one that is not there, or that this user cannot run
// (root neither, without an execute bit), is named, the last good build stays and no tool
// runs; one found on PATH is run.
TEST_F(AndroidBuild, AMissingBuildToolStopsTheBuildAndKeepsTheLastGoodOne) {
    // A path that names nothing.
    const QString missing = program.path("tools/missing");
    const QString notRunnable = program.path("tools/ant");
    // Mode 0644 gives no execute bit to anyone.
    program.write("tools/ant", "#!/bin/sh\n", 0644);
    const QByteArray path = qgetenv("PATH");
    const char* const isMissing = "An Android build tool is missing";
    const char* const cannotStart = "An Android build tool cannot be started";
    // Each case sets one field to a tool path and names the first log line of the failure and the
    // failure's reason.
    struct Case {
        const char* field;
        QString tool;
        bool onPath;  // the stand-ins' Ant folder leads PATH
        QString told;  // the line naming it; "" when the build goes ahead
        const char* failure;
    } cases[] = {
        {"androidPathEdit", missing, false, "File not found: " + missing, isMissing},
        {"antPathEdit", missing, false, "File not found: " + missing, isMissing},
        {"antPathEdit", "ant", false, "File not found: ant", isMissing},
        {"androidPathEdit", notRunnable, false, "Could not start " + notRunnable + ": Permission denied", cannotStart},
        {"antPathEdit", notRunnable, false, "Could not start " + notRunnable + ": Permission denied", cannotStart},
        {"antPathEdit", "ant", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (" " + c.tool).toStdString());
        environment.set("PATH", c.onPath ? standIns.tools.path("ant/bin") + ":" + QString::fromLocal8Bit(path)
                                         : QString::fromLocal8Bit(path));
        QStringList lines;
        openAnd([&] {
            edit("androidPathEdit")->setText(standIns.android);
            edit("antPathEdit")->setText(standIns.ant);
            buildAndWait();
            // An ASSERT here leaves only the lambda, not the test.
            ASSERT_TRUE(shownText(log()).endsWith("Build succeeded"));
            standIns.tools.clearCalls();
            log()->clear();
            edit(c.field)->setText(c.tool);
            buildAndWait();
            lines = shownText(log()).split('\n');
            EXPECT_TRUE(button("showApkButton")->isEnabled());
        });
        // An empty told marks the case where the build goes ahead.
        if (c.told.isEmpty()) {
            EXPECT_EQ(lines.last(), "Build succeeded");
            EXPECT_EQ(toolsCalled().last(), "ant debug");
            continue;
        }
        // The log was cleared before the second build, so it holds just these three lines.
        EXPECT_EQ(lines, QStringList({c.told, "Build failed", c.failure}));
        EXPECT_EQ(toolsCalled(), QStringList());
        EXPECT_EQ(projectFile("bin/androidapp-debug.apk"), "package debug");
    }
}

// What the build needs from the template is looked for before anything is written or
// removed: the first thing missing is the last line before "Build failed", nothing is built,
// and no project folder is left.
TEST_F(AndroidBuild, AMissingTemplatePartStopsTheBuildAtItsLineAndLeavesNoFolder) {
    // Ends in a slash, as the expected messages append paths to it directly.
    const QString templateFolder = app.path("Standalone/Android/");
    struct Case {
        // The empty string removes the whole template folder, since templateFolder + "" is the
        // folder itself.
        const char* remove;  // below the template folder
        bool release;
        QString missing;
    } cases[] = {
        {"", false, "Folder not found: " + templateFolder},
        {"assets/vornicmobile", false, "Folder not found: " + templateFolder + "assets/vornicmobile/"},
        {"AndroidManifest.xml", false, "File not found: " + templateFolder + "AndroidManifest.xml"},
        {"res/values", false, "File not found: " + templateFolder + "res/values/strings.xml"},
        {"ant.properties", true, "File not found: " + templateFolder + "ant.properties"},
    };
    program.write("Ball.keystore", "\xFE\xED\xFE\xED store");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        // Each case starts from a complete template.
        app.writeTemplate(TemporaryAppFolder::androidTemplate());
        // Folders go with their contents, files singly.
        QFileInfo(templateFolder + c.remove).isDir() ? QDir(templateFolder + c.remove).removeRecursively()
                                                     : QFile::remove(templateFolder + c.remove);
        openAnd([&] {
            // A debug build leaves ant.properties alone, so its absence only shows in a release
            // build.
            if (c.release) chooseRelease(program.path("Ball.keystore"), "secret1");
            buildAndWait();
        });
        QStringList lines;
        for (const ShownLine& line : shownLines(log())) lines << line.text;
        // The failure line must have a line before it, which names the missing part.
        const int failed = lines.indexOf("Build failed");
        ASSERT_GT(failed, 0) << lines.join('\n').toStdString();
        // Removing res/values is reported as strings.xml missing.
        EXPECT_EQ(lines.mid(failed - 1), QStringList({c.missing, "Build failed",
                                                      "The player template is missing or incomplete"}));
        EXPECT_EQ(lines.filter("not found").size(), *c.remove ? 1 : 2);  // and the preview's default icon
        // No output folder was created.
        EXPECT_FALSE(program.exists("build_Ball"));
        EXPECT_TRUE(standIns.tools.calls().empty());
        // Removes the whole kit folder so the next case writes it afresh.
        QDir(app.path("Standalone")).removeRecursively();
    }
}

// The template's default icon missing, then a chosen icon gone with or without the default:
// the log says what is missing each time, and the build goes on.
TEST_F(AndroidBuild, AMissingIconOrDefaultIconIsToldAndTheBuildGoesOn) {
    // The template's icon, which the build copies when no icon is chosen.
    const QString defaultIcon = app.path("Standalone/Android/res/drawable-xxhdpi/ic_launcher.png");
    const QString chosen = program.path("icon.png");
    const QString defaultMissing = "File not found: " + defaultIcon;
    // Told when a chosen icon has gone: the copy attempt, the missing file, and the fallback.
    const QStringList chosenMissing = {"Copying image file: " + chosen, "File not found: " + chosen,
                                       "Icon image file not found. Using default."};
    struct Case {
        bool choose, defaultThere;
        QStringList told;  // the lines after "Writing asset index"
    } cases[] = {
        {false, false, {"Using default icon image", defaultMissing, "Updating template files"}},
        {true, true, chosenMissing + QStringList{"Updating template files"}},
        {true, false, chosenMissing + QStringList{defaultMissing, "Updating template files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.join(" / ").toStdString());
        app.writeTemplate(TemporaryAppFolder::androidTemplate());
        if (!c.defaultThere) QFile::remove(defaultIcon);
        // The icon exists when chosen and is removed before the build.
        program.write("icon.png", tinyPng(0xff00ff00u));
        openAnd([&] {
            if (c.choose) {
                dialogs.answers = {chosen};
                button("chooseImageButton")->click();
            }
            // Removed in every case; when nothing is chosen it does not matter.
            QFile::remove(chosen);
            buildAndWait();
        });
        const QStringList lines = shownText(log()).split('\n');
        const int index = lines.indexOf("Writing asset index");
        ASSERT_GE(index, 0) << lines.join('\n').toStdString();
        // Only as many lines as the case names are compared, starting right after "Writing asset
        // index".
        EXPECT_EQ(lines.mid(index + 1, c.told.size()), c.told);
        EXPECT_TRUE(lines.contains("Build succeeded"));
        for (const ShownLine& line : shownLines(log())) {
            if (line.text.contains("not found")) {
                EXPECT_EQ(line.colour, QColor(Qt::darkRed)) << line.text.toStdString();
            }
        }
        // With the default icon gone no icon reaches the project, which projectFile reads as
        // empty.
        EXPECT_EQ(projectFile("res/drawable-xxhdpi/ic_launcher.png"),
                  c.defaultThere ? templateFile("res/drawable-xxhdpi/ic_launcher.png") : QByteArray());
    }
}

// A template copied from a system that ignores case: its names in any case, its folders in
// twins that differ only in case. The project gets every file once, the names the build and
// the tools rely on in their own spelling.
TEST_F(AndroidBuild, TemplateNamesInAnyCaseAndTwinFoldersAreFound) {
    // Removes the template the fixture wrote, so only these spellings exist.
    QDir(app.path("Standalone")).removeRecursively();
    // The top folders appear under three spellings, which on a case-sensitive file system are
    // separate twin folders whose contents must be merged.
    app.writeTemplate({
        {"Standalone/Android/AndroidManifest.XML", templateFileOf("AndroidManifest.xml")},
        {"Standalone/Android/RES/Values/Strings.xml", templateFileOf("res/values/strings.xml")},
        {"standalone/ANDROID/Assets/VornicMobile/charset.png", "template charset"},
        {"standalone/ANDROID/res/drawable-xxhdpi/IC_Launcher.png", tinyPng()},
        {"standalone/ANDROID/res/layout/Main.xml", "<layout/>"},
        {"STANDALONE/android/Ant.Properties", templateFileOf("ant.properties")},
    });
    program.write("Ball.keystore", "\xFE\xED\xFE\xED store");
    openAnd([&] {
        chooseRelease(program.path("Ball.keystore"), "secret1");
        buildAndWait();
    });
    ASSERT_TRUE(shownText(log()).contains("Build succeeded")) << shownText(log()).toStdString();
    QStringList files;
    QDirIterator it(projectFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(projectFolder()).relativeFilePath(it.next());
    files.sort();
    // Every file once, under the spelling the build expects; Main.xml, which nothing relies on,
    // keeps the template's; ant.properties is absent as after any release build.
    EXPECT_EQ(files, QStringList({"AndroidManifest.xml", "Ball.keystore", "assets/_index.txt", "assets/gfx/ball.png",
                                  "assets/snd/hit.wav", "assets/vornicmobile/charset.png",
                                  "assets/vornicmobile/program.vm", "bin/androidapp-release.apk",
                                  "res/drawable-xxhdpi/ic_launcher.png", "res/layout/Main.xml",
                                  "res/values/strings.xml"}));
    EXPECT_TRUE(projectFile("AndroidManifest.xml").contains("package=\"com.mycompany.Ball\""));
    EXPECT_TRUE(projectFile("res/values/strings.xml").contains(">Ball</string>"));
    // The differently spelled ant.properties was found, since Ant received the signing values.
    EXPECT_TRUE(standIns.antSaw().contains("key.store.password=secret1\n"));
    EXPECT_EQ(projectFile("assets/vornicmobile/program.vm"), compiled.programVm());
}

// The asset index is written whole or not at all: on a disk that fills up part way (a
// file-size limit, the index being the largest file the build writes) the build stops with
// the system's reason before any tool runs.
TEST_F(AndroidBuild, AnAssetIndexThatCannotBeWrittenWholeStopsTheBuildWithTheReason) {
    // The build is called directly, with 60 assets whose long names make the index the largest
    // file.
    AndroidAppSettings options;
    options.outputFolder = program.path("build_Ball");
    options.title = "Ball";
    options.packageName = "com.mycompany.ball";
    for (int i = 0; i < 60; ++i) {
        // Each name is "gfx/", the number, 100 x's and ".png": 109 characters for 0 to 9, 110 for
        // 10 to 59, so with line feeds the index is 10 × 110 + 50 × 111 = 6650 bytes, past 4096,
        // while each asset holds one byte.
        const QString asset = "gfx/" + QString::number(i) + QString(100, 'x') + ".png";
        program.write(asset, "a");
        options.assetFiles << asset;
    }
    AndroidToolPaths tools;
    tools.androidPath = standIns.android;
    tools.antPath = standIns.ant;
    RecordingLogger logger;
    std::string failure;
    // The limit object lives only inside the try block.
    try {
        FileSizeLimit limit(4096);
        buildAndroidProject(options, tools, *compiled.vm, *compiled.compiler, logger);
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    // The error names the index path and the system's reason.
    EXPECT_EQ(failure, "Failed to create asset index file " + toStdStringLatin1(projectFolder()) +
                           "assets/_index.txt: File too large");
    // The assets themselves were copied, so the failure came at the index.
    EXPECT_TRUE(QFileInfo::exists(projectFolder() + "assets/" + options.assetFiles.last()));
    // No index, whole or partial, and no hidden file is left directly in assets.
    EXPECT_EQ(QDir(projectFolder() + "assets").entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(standIns.tools.calls().empty());
}

// A chosen icon replaces the template's launcher icon, and with every asset removed the index is
// still written, empty.
TEST_F(AndroidBuild, TheChosenIconReplacesTheTemplatesAndNoAssetsGiveAnEmptyIndex) {
    program.write("icon.png", tinyPng(0xff00ff00u));
    openAnd([&] {
        dialogs.answers = {program.path("icon.png")};
        button("chooseImageButton")->click();
        find<QListWidget>("assetList")->selectAll();
        button("assetRemoveBtn")->click();
        buildAndWait();
    });
    EXPECT_EQ(projectFile("res/drawable-xxhdpi/ic_launcher.png"), tinyPng(0xff00ff00u));
    EXPECT_EQ(projectFile("assets/_index.txt"), "");
    EXPECT_EQ(projectFile("assets/vornicmobile/charset.png"), templateFile("assets/vornicmobile/charset.png"));
    // No asset folders are made when there are no assets.
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + "assets/gfx"));
}

// ---- the package buttons ----

TEST_F(AndroidBuild, ShowApkNeedsABuiltPackageAndShowsItsFile) {
    openAnd([&] {
        buildAndWait();
        // The package the debug build produced.
        const QString apk = projectFolder() + "bin/androidapp-debug.apk";
        button("showApkButton")->click();
        EXPECT_EQ(dialogs.shownInExplorer, QStringList({apk}));
        // With the package deleted the button reports it by message instead of showing it.
        QFile::remove(apk);
        button("showApkButton")->click();
        EXPECT_EQ(dialogs.messages, std::vector<std::string>({("APK file not found: " + apk).toStdString()}));
    });
}

// The device question is asked on each click until one install and start completes; after that it
// is no longer asked.
TEST_F(AndroidBuild, InstallAndRunAsksForTheDeviceUntilOneFullSuccess) {
    const QString okText = "Please ensure you have an Android phone/tablet connected via USB cable with USB debugging "
                           "enabled. (Otherwise Vornic Mobile may lockup for a few seconds.)\n\nContinue?";
    openAnd([&] {
        buildAndWait();
        standIns.tools.clearCalls();
        const QString bin = projectFolder() + "bin";
        // Cancel: no adb call at all.
        dialogs.answers = {"Cancel"};
        button("installAndRunButton")->click();
        EXPECT_TRUE(standIns.tools.calls().empty());

        standIns.setAdb(0, 1);  // the install fails: the question comes back
        dialogs.answers = {"OK"};
        button("installAndRunButton")->click();
        // The failed install is reported by message box.
        EXPECT_EQ(dialogs.messages, std::vector<std::string>({(standIns.adb + " failed.\nExit code: 1").toStdString()}));

        standIns.setAdb(1);  // not installed before: the uninstall fails, the install goes on
        standIns.tools.clearCalls();
        log()->clear();
        dialogs.answers = {"OK"};
        button("installAndRunButton")->click();
        std::vector<StandInCall> calls = standIns.tools.calls();
        ASSERT_EQ(calls.size(), 3u);
        // Every adb call runs in the project's bin folder, which is why install names the package
        // file alone.
        for (const StandInCall& call : calls) EXPECT_EQ(call.folder, bin);
        // Uninstall, then install with -rdt, then start the package's native activity.
        EXPECT_EQ(calls[0].arguments, QStringList({"uninstall", "com.mycompany.Ball"}));
        EXPECT_EQ(calls[1].arguments, QStringList({"install", "-rdt", "androidapp-debug.apk"}));
        EXPECT_EQ(calls[2].arguments,
                  QStringList({"shell", "am", "start", "-n", "com.mycompany.Ball/android.app.NativeActivity"}));
        EXPECT_EQ(shownText(log()), QStringList({"Running: " + standIns.adb,
                                                 "Uninstall failed (maybe not installed to begin with?), proceeding anyway.",
                                                 "Running: " + standIns.adb, "Running: " + standIns.adb})
                                        .join('\n'));

        button("installAndRunButton")->click();  // no question any more
    });
    // Three questions: the cancelled one, the failed install and the full run; the last click
    // asked none.
    size_t questions = 0;
    for (const IdeDialogRequest& request : dialogs.dialogs) {
        EXPECT_EQ(request.kind, IdeDialogKind::OkCancelQuestion);
        EXPECT_EQ(request.title, "Android device required");
        EXPECT_EQ(request.text, okText);
        ++questions;
    }
    EXPECT_EQ(questions, 3u);
    // Since the clear before the third click: three calls for it and three for the fourth.
    EXPECT_EQ(standIns.tools.calls().size(), 6u);
}

// adb's start hanging (no device answers): the dialog goes on painting while it waits (its
// timers run, the controls are off), and its Close, or a quit signal, ends adb with its group
// within two seconds and closes the dialog; no box is shown, and the device is asked about again.
// A quit signal whose question is answered Cancel ends adb as well, and the dialog stays: the
// log tells that adb was stopped for a quit that was cancelled.
TEST_F(AndroidBuild, AHangingAdbIsEndedByCloseAndByTheQuitSignal) {
    const QString pids = standIns.tools.path("adb.pids");
    StandInBehaviour hangs;
    // Only for the "shell" subcommand, which the start uses, it puts a 60-second sleep in the
    // background, records its own pid and the sleep's in the pids file, and waits, so the start
    // hangs while uninstall and install return.
    hangs.script = "case \"$1\" in shell) sleep 60 & echo \"$$ $!\" >" + shellQuoted(pids) + "; wait;; esac";
    for (ToolEnding ending : {ToolEnding::ByClose, ToolEnding::ByQuit, ToolEnding::ByCancelledQuit}) {
        SCOPED_TRACE(toolEndingName(ending));
        standIns.setAdb(0);
        dialogs.answers.clear();
        dialogs.dialogs.clear();
        // A pids file from the previous round is removed.
        QFile::remove(pids);
        std::vector<long> adb;
        bool paintedWhileWaiting = false, controlsOff = false, closed = false;
        QElapsedTimer sinceEnd;
        openAnd([&] {
            buildAndWait();
            standIns.adb = standIns.tools.add("adb", hangs, "sdk/platform-tools");
            // Polls every 20 ms while the click waits; it can only fire if the dialog keeps the
            // event loop running during the wait.
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // Acts once, when exactly two adb processes are seen, as the hanging start
                // produces.
                if (!adb.empty() || standIns.tools.pids("adb").size() != 2) return;
                adb = standIns.tools.pids("adb");
                paintedWhileWaiting = true;
                // Both the Create App button and the tab widget must be disabled during the wait.
                controlsOff = !button("createAppButton")->isEnabled() && !tabs()->isEnabled();
                // The two seconds allowed for adb to end are measured from here.
                sinceEnd.start();
                endWaitedForTool(ending, dialog.get(), adb);
            });
            watch.start();
            dialogs.answers = {"OK"};
            button("installAndRunButton")->click();
            // The click returns after the wait ends; the dialog's visibility then tells whether it
            // closed.
            closed = !dialog->isVisible();
        });
        ASSERT_EQ(adb.size(), 2u) << "adb's start never ran";
        // The shell and its sleep child must both be gone within what remains of two seconds after
        // the ending; the max keeps the wait from going negative.
        EXPECT_TRUE(waitUntil([&] { return !processAlive(adb[0]) && !processAlive(adb[1]); },
                              int(std::max<qint64>(0, 2000 - sinceEnd.elapsed()))))
            << "adb ran on";
        EXPECT_TRUE(paintedWhileWaiting);
        EXPECT_TRUE(controlsOff);
        // Only a cancelled quit leaves the dialog open.
        EXPECT_EQ(closed, ending != ToolEnding::ByCancelledQuit);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
        // The last log line tells how adb was stopped, in dark yellow.
        EXPECT_EQ(shownLines(log()).back().text, stoppedToolLineFor(standIns.adb, ending));
        EXPECT_EQ(shownLines(log()).back().colour, QColor(Qt::darkYellow));
        // The first two calls are the build's android and ant.
        EXPECT_EQ(toolsCalled().mid(2), QStringList({"adb uninstall com.mycompany.Ball", "adb install -rdt androidapp-debug.apk",
                                                    "adb shell am start -n com.mycompany.Ball/android.app.NativeActivity"}));
        standIns.tools.clearCalls();
        // Only the quit round needs the tools allowed again before the next round.
        if (ending == ToolEnding::ByQuit) {
            allowToolsAgain();
            // One application loop clears the quit, so the loops that follow run again.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
    }
    // Neither run was a complete install and start: the device question stays.
    openAnd([&] {
        dialogs.dialogs.clear();
        dialogs.answers = {"Cancel"};
        button("installAndRunButton")->click();
        // The device question is asked again.
        EXPECT_EQ(dialogs.dialogs.size(), 1u);
    });
}

TEST_F(AndroidBuild, InstallAndRunNeedsAPackageAndTheBridgesPath) {
    openAnd([&] {
        button("installAndRunButton")->click();  // disabled before a build
        EXPECT_TRUE(dialogs.messages.empty());
        buildAndWait();
        // An empty adb path is refused by message; the dialog switches to the build tools tab and
        // focuses the field.
        edit("adbPathEdit")->clear();
        // Another tab is shown first, so the switch can be seen.
        tabs()->setCurrentIndex(0);
        button("installAndRunButton")->click();
        EXPECT_EQ(dialogs.messages, std::vector<std::string>({"Please enter path to adb.exe"}));
        EXPECT_EQ(currentTab(), "buildToolsTab");
        EXPECT_EQ(focused(), "adbPathEdit");
    });
    // No device question was asked either.
    EXPECT_TRUE(dialogs.dialogs.empty());
}

}  // namespace

// The Android dialog's form: opening with the program's options or the defaults, the tool
// paths and their search, validation in order, the signing rows, the choosers, the assets
// and the icon preview.
#include "tests/appbuild/androidfixture.h"

#include <QLabel>

#include "base/qt/applicationfolder.h"

namespace {

class AndroidDialog : public AndroidFixture {};

TEST_F(AndroidDialog, AProgramWithoutOptionsOpensWithTheDefaultsAndTheFoundTools) {
    // A file of another version counts as none.
    program.write("Ball.androidoptions", "7\n/o/\nOther\ncom.other.app\n9\nfalse\n9.9\n\nrelease\n\n\n\n0\n0\n");
    // The lambda runs while the dialog is open; the checks after the call run once it has closed
    // and stored its settings.
    openAnd([&] {
        EXPECT_EQ(dialog->windowTitle(), "Create Android App");
        EXPECT_EQ(currentTab(), "appTab");
        EXPECT_EQ(edit("titleEdit")->text(), "Ball");
        EXPECT_EQ(edit("packageNameEdit")->text(), "com.mycompany.Ball");
        // The default output folder is the program's folder plus "build_", the program's name and
        // a trailing slash.
        EXPECT_EQ(edit("outputFolderEdit")->text(), program.path("build_Ball/"));
        EXPECT_EQ(edit("versionCodeEdit")->text(), "1");
        EXPECT_TRUE(find<QCheckBox>("autoIncCheck")->isChecked());
        EXPECT_EQ(edit("versionNameEdit")->text(), "1.0");
        EXPECT_TRUE(find<QRadioButton>("debugBuildRadio")->isChecked());
        EXPECT_TRUE(find<QRadioButton>("orientationLandscapeRadio")->isChecked());
        EXPECT_EQ(edit("keyNameEdit")->text(), "Ball");
        // The default key store sits beside the program and takes the program's name, just as the
        // key name does.
        EXPECT_EQ(edit("keyFilenameEdit")->text(), program.path("Ball.keystore"));
        EXPECT_EQ(listItems(find<QListWidget>("assetList")), QStringList({"gfx/ball.png", "snd/hit.wav"}));
        EXPECT_FALSE(button("showApkButton")->isEnabled());
        EXPECT_FALSE(button("installAndRunButton")->isEnabled());
        EXPECT_TRUE(button("createAppButton")->isEnabled());
        // The template's icon, found although the template folder is spelt "Standalone/Android".
        EXPECT_FALSE(find<QLabel>("iconImageLabel")->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_TRUE(find<QLabel>("iconImageLabel")->isVisible());

        EXPECT_EQ(edit("androidPathEdit")->text(), standIns.android);
        EXPECT_EQ(edit("adbPathEdit")->text(), standIns.adb);
        EXPECT_EQ(edit("antPathEdit")->text(), standIns.ant);
        EXPECT_EQ(edit("keyToolPathEdit")->text(), QString());
        // The search's lines are gone once the dialog shows.
        EXPECT_EQ(shownText(log()), QString());
    });
    // Closing stores each tool path that was found; the empty key tool path is not checked here.
    EXPECT_EQ(storedSetting(AndroidToolPaths::androidPathKey), standIns.android);
    EXPECT_EQ(storedSetting(AndroidToolPaths::adbPathKey), standIns.adb);
    EXPECT_EQ(storedSetting(AndroidToolPaths::antPathKey), standIns.ant);
}

// A stored path is taken as it stands even when nothing is there; only the fields that start empty
// are searched.
TEST_F(AndroidDialog, StoredToolPathsAreKeptAndAutoSearchFillsOnlyTheEmptyOnes) {
    AndroidToolPaths stored;
    stored.androidPath = "/opt/wrong/android";
    stored.save();
    // With the variable unset, the search at opening cannot find Ant, so its field starts empty.
    environment.unset("ant_home");
    openAnd([&] {
        EXPECT_EQ(edit("androidPathEdit")->text(), "/opt/wrong/android");
        EXPECT_EQ(edit("antPathEdit")->text(), QString());
        environment.set("ant_home", standIns.tools.path("ant"));
        edit("adbPathEdit")->clear();  // the search looks at the paths last taken, not the fields
        button("autoSearchButton")->click();
        EXPECT_EQ(edit("antPathEdit")->text(), standIns.ant);
        // The adb field was cleared, but the search skips adb because its last taken path is set,
        // and it still puts that path back in the field.
        EXPECT_EQ(edit("adbPathEdit")->text(), standIns.adb);
        EXPECT_EQ(edit("androidPathEdit")->text(), "/opt/wrong/android");
        EXPECT_EQ(edit("keyToolPathEdit")->text(), QString());
        // Only the two empty ones are looked for: Ant below its variable's folder, and the key
        // tool, which is nowhere.
        const QString antHome = standIns.tools.path("ant");
        // The log lists only the searches made, in this order: Ant first, then the key tool. The
        // Android tool and adb do not appear because their paths were already set.
        EXPECT_EQ(shownText(log()).split('\n'), QStringList({
                                                    "Looking for: ant",
                                                    "Found ant_home environment variable, value: " + antHome,
                                                    "Checking for: " + antHome + "/bin/ant",
                                                    "Found at: " + standIns.ant,
                                                    "Looking for: keytool",
                                                    "Searching PATH environment variable for: keytool",
                                                    "File keytool not found in path",
                                                    "Could not find: keytool",
                                                }));
    });
    // The wrong Android path stays stored as it was, and the Ant path found by the button is
    // stored as well.
    EXPECT_EQ(storedSetting(AndroidToolPaths::androidPathKey), "/opt/wrong/android");
    EXPECT_EQ(storedSetting(AndroidToolPaths::antPathKey), standIns.ant);
}

TEST_F(AndroidDialog, ValidationNamesTheFirstMissingFieldOnItsTab) {
    // Each step's message is what a click gives with the fields as the earlier steps left them.
    // Only after that check is the step's value typed, which sets up the next step. For example,
    // the first click sees an empty title, and the second sees the title with a line feed.
    struct Step {
        const char* field;  // set to value after the check that names it
        QString value;
        const char* message;
        const char* tab;
    };
    // The order follows the validation: the app tab's fields, then the signing fields with their
    // required and control-character checks, then the signing line-break and leading "-" checks,
    // then the build tools. A value that passes the control-character check but not the line-break
    // check is therefore caught only at the later steps.
    const Step steps[] = {
        {"titleEdit", "Ball\nB", "Please enter a title", "appTab"},
        {"titleEdit", "Ball", "Please enter a title without line breaks", "appTab"},
        {"packageNameEdit", "myapp", "Please enter a package name", "appTab"},
        {"packageNameEdit", "com.a\" android:debuggable=\"true", "Please enter a package name like: com.company.product",
         "appTab"},
        {"packageNameEdit", "com.a;touch PWNED", "Please enter a package name like: com.company.product", "appTab"},
        {"packageNameEdit", "com.mycompany.ball", "Please enter a package name like: com.company.product", "appTab"},
        {"outputFolderEdit", program.path("out\r"),
         "Please select an output folder to create the Android build project", "appTab"},
        {"outputFolderEdit", program.path("out"), "Please enter an output folder without line breaks", "appTab"},
        {"versionCodeEdit", "0", "Please enter an internal version #.\nThis must be a number greater than 0.", "appTab"},
        {"versionCodeEdit", "-3", "Please enter an internal version #.\nThis must be a number greater than 0.", "appTab"},
        {"versionCodeEdit", "1a", "Please enter an internal version #.\nThis must be a number greater than 0.", "appTab"},
        {"versionCodeEdit", "4", "Please enter an internal version #.\nThis must be a number greater than 0.", "appTab"},
        {"versionNameEdit", QString::fromUtf8("1.0\xe2\x80\xa8" "beta"), "Please enter a display version", "appTab"},
        {"versionNameEdit", "1.0", "Please enter a display version without line breaks", "appTab"},
        {"keyFilenameEdit", program.path("Ball\nkey.store=x.keystore"),
         "Please browse to the code signing keyfile. Or click 'Create Key File...' to create a new one.", "signingTab"},
        {"keyFilenameEdit", program.path("Ball\t.keystore"),
         "Please enter a key store file name without control characters (such as line breaks)", "signingTab"},
        {"keyFilenameEdit", program.path(QString::fromUtf8("Ball\xe2\x80\xa9.keystore")),
         "Please enter a key store file name without control characters (such as line breaks)", "signingTab"},
        {"keyFilePasswordEdit", "secret", "Please enter the password to the code signing keyfile", "signingTab"},
        {"keyNameEdit", "mykey\rkey.store=/elsewhere", "Please enter the code signing key name", "signingTab"},
        {"keyNameEdit", QString::fromUtf8("key\xc2\x85"),
         "Please enter a code signing key name without control characters (such as line breaks)", "signingTab"},
        {"keyNameEdit", QString::fromUtf8("ball\xe2\x80\xa8"),
         "Please enter a code signing key name without control characters (such as line breaks)", "signingTab"},
        {"keyNamePasswordEdit", "keysecret", "Please enter the password for the code signing key", "signingTab"},
        // The line and paragraph separators are no control characters, but they break lines.
        {"keyFilenameEdit", program.path("Ball.keystore"), "Please enter a key store file name without line breaks",
         "signingTab"},
        {"keyNameEdit", "-v", "Please enter a code signing key name without line breaks", "signingTab"},
        {"keyNameEdit", "ball ",
         "Please enter a code signing key name that does not start with \"-\" (Ant would take it for an option)",
         "signingTab"},
        {"androidPathEdit", standIns.android, "Please enter the path to 'android.bat'", "buildToolsTab"},
        {"antPathEdit", standIns.ant, "Please enter the path to 'ant.bat'", "buildToolsTab"},
    };
    // Every line edit starts empty, and the release build with a separate key password brings all
    // four signing fields into the checks.
    openAnd([&] {
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) field->clear();
        find<QRadioButton>("releaseBuildRadio")->click();
        find<QCheckBox>("separateKeyPasswordCheck2")->click();
        for (const Step& step : steps) {
            // The tab is reset before each click, so every step starts from the same tab wherever
            // the previous step's validation left it.
            tabs()->setCurrentIndex(2);
            dialogs.messages.clear();
            button("createAppButton")->click();
            // Exactly one message box per click: validation stops at the first failing field.
            EXPECT_EQ(dialogs.messages, std::vector<std::string>({step.message})) << step.field;
            EXPECT_EQ(currentTab(), step.tab) << step.message;
            EXPECT_EQ(focused(), step.field) << step.message;
            // After the last step the key name is "ball ", with a trailing space, and it passes;
            // only a leading "-" is refused.
            edit(step.field)->setText(step.value);
        }
        // The adb and key tool paths are not needed for a build.
        program.write("Ball.keystore", "\xFE\xED\xFE\xED store");
        dialogs.messages.clear();
        button("createAppButton")->click();
        EXPECT_TRUE(dialogs.messages.empty());
        // The build runs in the background; the create button is enabled again only once it has
        // finished.
        ASSERT_TRUE(waitUntil([&] { return shownText(log()).contains("Build "); }));
        ASSERT_TRUE(waitUntil([&] { return button("createAppButton")->isEnabled(); }));
    });
    EXPECT_TRUE(standIns.tools.calls().size() >= 1u);
}

// A line break in any field of the option file is refused, naming the field, before the file
// is written: also in a debug build (the key store and key name are kept all the same), and in
// an icon's file name, which the chooser gives as the file system holds it.
TEST_F(AndroidDialog, ALineBreakInAnyFieldIsRefusedBeforeTheOptionFileIsWritten) {
    // The rows after the format number, in this file's order: output folder, title, package,
    // version code, auto increment, version name, an empty icon, the build type, the key store,
    // the key name, then the remaining rows. The bytes are kept so that the end of the test can
    // prove the file was never rewritten.
    const QByteArray options = ("6\n" + program.path("out/") + "\nBall\ncom.mycompany.ball\n5\ntrue\n1.0\n\ndebug\n" +
                                program.path("Ball.keystore") + "\nball\n\n0\n0\n")
                                   .toUtf8();
    program.write("Ball.androidoptions", options);
    // The icon exists under this name, so the chooser below returns it exactly as it is stored.
    program.write(QString::fromUtf8("icon\xe2\x80\xa8x.png"), tinyPng());
    const QChar nel(0x85), separator(0x2028), paragraph(0x2029);
    const struct {
        const char* field;
        QString value;
        const char* message;
        const char* tab;
    } cases[] = {
        {"titleEdit", "Ball\nGame", "Please enter a title without line breaks", "appTab"},
        {"titleEdit", "Ball\rGame", "Please enter a title without line breaks", "appTab"},
        {"titleEdit", QString("Ball") + separator + "Game", "Please enter a title without line breaks", "appTab"},
        {"titleEdit", QString("Ball") + paragraph, "Please enter a title without line breaks", "appTab"},
        {"outputFolderEdit", program.path("out\vx"), "Please enter an output folder without line breaks", "appTab"},
        {"versionNameEdit", "1.0\f", "Please enter a display version without line breaks", "appTab"},
        {"versionNameEdit", QString("1.0") + nel, "Please enter a display version without line breaks", "appTab"},
        {"keyFilenameEdit", program.path("Ball\n.keystore"), "Please enter a key store file name without line breaks",
         "signingTab"},
        {"keyNameEdit", QString("ball") + separator, "Please enter a code signing key name without line breaks",
         "signingTab"},
    };
    openAnd([&] {
        ASSERT_TRUE(find<QRadioButton>("debugBuildRadio")->isChecked());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " = " + c.value.toStdString());
            QLineEdit* field = edit(c.field);
            // Each case puts the field back as it was, so every click meets only one bad field.
            const QString before = field->text();
            field->setText(c.value);
            tabs()->setCurrentIndex(3);
            dialogs.messages.clear();
            button("createAppButton")->click();
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
            EXPECT_EQ(currentTab(), c.tab);
            // In a debug build the signing rows are hidden, yet their line breaks are still
            // refused; focus can only be checked on a field that is shown.
            if (field->isVisible()) {
                EXPECT_EQ(focused(), c.field);
            }
            field->setText(before);
        }
        // The icon has no edit field, so it is set through the chooser, and focus goes to the
        // chooser's button instead.
        dialogs.answers = {program.path(QString::fromUtf8("icon\xe2\x80\xa8x.png"))};
        button("chooseImageButton")->click();
        tabs()->setCurrentIndex(3);
        dialogs.messages.clear();
        button("createAppButton")->click();
        EXPECT_EQ(dialogs.messages,
                  std::vector<std::string>{"Please choose an icon whose file name holds no line break"});
        EXPECT_EQ(currentTab(), "appTab");
        EXPECT_EQ(focused(), "chooseImageButton");
    });
    // No case wrote the option file, called a tool or created the output folder.
    EXPECT_EQ(program.read("Ball.androidoptions"), options);
    EXPECT_TRUE(standIns.tools.calls().empty());
    EXPECT_FALSE(program.exists("out"));
}

// What is typed is built and kept as typed: spaces at a value's ends and inside it reach the
// app's name and come back in the fields when the dialog opens again (a debug build keeps the
// key store and key name as typed too).
TEST_F(AndroidDialog, TypedValuesAreBuiltAndShownAgainAsTyped) {
    // Spaces at both ends and a double space inside a value are the cases that trimming or
    // collapsing would change.
    const struct {
        const char* field;
        QString value;
    } typed[] = {
        {"titleEdit", "  Ball  Game  "},
        {"versionNameEdit", " 1.0 beta "},
        {"outputFolderEdit", program.path("my out ")},
        {"keyFilenameEdit", program.path(" Ball .keystore")},
        {"keyNameEdit", " ball "},
    };
    openAnd([&] {
        for (const auto& t : typed) edit(t.field)->setText(t.value);
        buildAndWait();
        EXPECT_TRUE(shownText(log()).endsWith("Build succeeded")) << shownText(log()).toStdString();
    });
    // The project folder sits under the output folder as typed, trailing space included.
    QFile strings(program.path("my out /vornicmobile_android_project/res/values/strings.xml"));
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(strings.readAll().contains("<string name=\"app_name\">\\u0020\\u0020Ball \\u0020Game \\u0020</string>"));
    // A fresh dialog reads the option file saved by the build, so every field must show again
    // exactly as it was typed.
    dialog = std::make_unique<AndroidAppDialog>();
    openAnd([&] {
        for (const auto& t : typed) EXPECT_EQ(edit(t.field)->text(), t.value) << t.field;
    });
}

TEST_F(AndroidDialog, SigningRowsFollowTheBuildTypeAndTheSeparatePasswordBox) {
    const char* releaseRows[] = {"keyFilenameLabel",          "keyFilenameEdit", "keyFilenameButton",
                                 "keyFilePasswordLabel",      "keyFilePasswordEdit", "keyNameLabel",
                                 "keyNameEdit",               "separateKeyPasswordCheck2", "createKeyFileButton"};
    const char* keyPasswordRow[] = {"keyNamePasswordLabel", "keyNamePasswordEdit"};
    auto expectRows = [&](bool release, bool keyPassword, const char* when) {
        // isHidden reflects a widget's own hidden flag whichever tab is showing, while isVisible
        // would also depend on the signing tab being current.
        for (const char* name : releaseRows) EXPECT_EQ(!find<QWidget>(name)->isHidden(), release) << name << when;
        for (const char* name : keyPasswordRow) EXPECT_EQ(!find<QWidget>(name)->isHidden(), keyPassword) << name << when;
    };
    openAnd([&] {
        expectRows(false, false, " (debug by default)");
        find<QRadioButton>("releaseBuildRadio")->click();
        expectRows(true, false, " (release)");
        find<QCheckBox>("separateKeyPasswordCheck2")->click();
        expectRows(true, true, " (separate key password)");
        find<QRadioButton>("debugBuildRadio")->click();
        expectRows(false, false, " (debug again)");
        find<QRadioButton>("releaseBuildRadio")->click();
        // The separate password box keeps its state through the debug build, so the key password
        // row comes back with release.
        expectRows(true, true, " (release again)");
    });
}

TEST_F(AndroidDialog, ChoosersStartAtTheFieldsFolderAndFillItOnlyWhenAFileIsChosen) {
    struct Browse {
        const char* button;
        const char* field;
        const char* caption;
        const char* filter;
    };
    const Browse browses[] = {
        {"androidPathButton", "androidPathEdit", "Please browse to android.bat", "All files (*)"},
        {"adbPathButton", "adbPathEdit", "Please browse to adb.exe", "All files (*)"},
        {"antPathButton", "antPathEdit", "Please browse to ant.bat", "All files (*)"},
        {"keyToolPathButton", "keyToolPathEdit", "Please browse to keytool.exe", "All files (*)"},
        {"keyFilenameButton", "keyFilenameEdit", "Please browse to key store file",
         "Keystore files (*.keystore);;All files (*)"},
    };
    openAnd([&] {
        // The release build shows the key store chooser's button, which the last entry clicks.
        find<QRadioButton>("releaseBuildRadio")->click();
        for (const Browse& b : browses) {
            edit(b.field)->setText("/opt/tools/old");
            dialogs.dialogs.clear();
            // An empty answer stands for a cancelled chooser and must leave the field untouched.
            dialogs.answers = {QString()};
            button(b.button)->click();
            EXPECT_EQ(edit(b.field)->text(), "/opt/tools/old") << b.button;
            dialogs.answers = {"/opt/new/tool"};
            button(b.button)->click();
            EXPECT_EQ(edit(b.field)->text(), "/opt/new/tool") << b.button;
            // Both clicks are recorded; the first one shows what the chooser was opened with.
            ASSERT_EQ(dialogs.dialogs.size(), 2u) << b.button;
            EXPECT_EQ(dialogs.dialogs[0].kind, IdeDialogKind::OpenFile);
            EXPECT_EQ(dialogs.dialogs[0].title, b.caption);
            // A file chooser starts in the folder part of the field's text: "/opt/tools/old" gives
            // "/opt/tools".
            EXPECT_EQ(dialogs.dialogs[0].text, "/opt/tools");
            EXPECT_EQ(dialogs.dialogs[0].filter, b.filter);
        }

        dialogs.dialogs.clear();
        dialogs.answers = {program.path("elsewhere")};
        button("outputFolderButton")->click();
        EXPECT_EQ(edit("outputFolderEdit")->text(), program.path("elsewhere"));
        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        EXPECT_EQ(dialogs.dialogs[0].kind, IdeDialogKind::Folder);
        EXPECT_EQ(dialogs.dialogs[0].title, "Select output folder");
        // The folder chooser starts at the field's whole text, which is already a folder, not at
        // its parent.
        EXPECT_EQ(dialogs.dialogs[0].text, program.path("build_Ball/"));
    });
}

TEST_F(AndroidDialog, TheIconPreviewShowsTheChosenImageOrSaysItIsMissing) {
    // Writing an empty file first creates the icons folder; QImage::save then replaces its
    // contents.
    program.write("icons/big.png", QByteArray());
    QImage big(512, 256, QImage::Format_ARGB32);
    big.fill(Qt::red);
    big.save(program.path("icons/big.png"));
    program.write("icons/broken.png", "not a png");
    openAnd([&] {
        QLabel* preview = find<QLabel>("iconImageLabel");
        dialogs.answers = {program.path("icons/broken.png")};
        button("chooseImageButton")->click();
        // A file that cannot be read as an image hides the preview and is reported with the same
        // "not found" line as a missing file.
        EXPECT_FALSE(preview->isVisible());
        std::vector<ShownLine> lines = shownLines(log());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "Icon file not found: " + program.path("icons/broken.png"));
        EXPECT_EQ(lines[0].colour, QColor(Qt::darkRed));

        dialogs.answers = {program.path("icons/big.png")};
        button("chooseImageButton")->click();
        EXPECT_TRUE(preview->isVisible());
        // The 512 by 256 image is scaled by one eighth to keep its aspect ratio: 64 by 32.
        EXPECT_EQ(preview->pixmap(Qt::ReturnByValue).size(), QSize(64, 32));  // fitted to the preview
        ASSERT_FALSE(dialogs.dialogs.empty());
        EXPECT_EQ(dialogs.dialogs.back().title, "Icon image");
        // The icon chooser starts with no folder or file given.
        EXPECT_EQ(dialogs.dialogs.back().text, QString());
        EXPECT_EQ(dialogs.dialogs.back().filter, "PNG Image (*.png)");
    });
    // The chosen icon is an option of the program's.
    button("createAppButton")->click();  // closed dialog: the build still validates and saves
    ASSERT_TRUE(waitUntil([&] { return button("createAppButton")->isEnabled(); }));
    // The icon path last chosen is saved in the option file, not the broken one.
    EXPECT_TRUE(program.read("Ball.androidoptions").contains(program.path("icons/big.png").toUtf8()));
}

// Without the template's default icon the dialog says so as it opens, naming the path it
// tried: where the build looks for the icon, whichever parts of it are there.
TEST_F(AndroidDialog, AMissingDefaultIconIsToldAtOpeningWithThePathTried) {
    // The tried path is where the build looks for the icon: the template folder the application
    // folder resolves to, plus this relative path.
    const QString icon = "res/drawable-xxhdpi/ic_launcher.png";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString tried;
    } cases[] = {
        {"the icon gone", [&] { QFile::remove(app.path("Standalone/Android/" + icon)); },
         app.path("Standalone/Android/" + icon)},
        {"the template gone", [&] { QDir(app.path("Standalone")).removeRecursively(); },
         app.path("Standalone/Android/" + icon)},
        {"the template in lower case without the icon",
         [&] {
             QDir(app.path("Standalone")).removeRecursively();
             app.write("standalone/android/AndroidManifest.xml", "<manifest/>");
         },
         app.path("standalone/android/" + icon)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings are removed and the template is written again, so each case starts from
        // the full template before its own change.
        QDir(app.path("Standalone")).removeRecursively();
        QDir(app.path("standalone")).removeRecursively();
        app.writeTemplate(TemporaryAppFolder::androidTemplate());
        c.arrange();
        std::vector<ShownLine> lines;
        openAnd([&] {
            // The lines are copied while the dialog is open, since the log's lines may be gone
            // once it closes.
            lines = shownLines(log());
            EXPECT_FALSE(find<QLabel>("iconImageLabel")->isVisible());
        });
        ASSERT_EQ(lines.size(), 1u);
        // In the last case only the lower-case folders exist, so the tried path takes their
        // spelling.
        EXPECT_EQ(lines[0].text, "Icon file not found: " + c.tried);
        EXPECT_EQ(lines[0].colour, QColor(Qt::darkRed));
    }
}

// The Windows installer's template is spelt "standalone/windows/installer" beside the
// players' "Standalone/...": a path through the other spelling is still found.
TEST_F(AndroidDialog, TheDefaultIconIsFoundBesideALowerCaseStandaloneFolder) {
    // This template adds the lower-case "standalone/windows/installer" folder beside the
    // capitalised "Standalone" folders.
    app.writeTemplate(TemporaryAppFolder::windowsTemplate());
    ASSERT_TRUE(QFileInfo(app.path("standalone/windows/installer")).isDir());
    openAnd([&] { EXPECT_TRUE(find<QLabel>("iconImageLabel")->isVisible()); });
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"standalone/android/res/drawable-xxhdpi/ic_launcher.png", "Standalone/Android/res/drawable-xxhdpi/ic_launcher.png"},
        {"STANDALONE/Windows/glfw3.dll", "Standalone/windows/glfw3.dll"},
        {"Standalone/windows/installer/installscript.nsi", "standalone/windows/installer/installscript.nsi"},
        {"standalone/windows/Standalone.exe", "Standalone/windows/Standalone.exe"},
        {"Standalone/windows/vornicmobile/", "Standalone/windows/vornicmobile/"},
        // Nothing exists: the exact names, else the first matches, the rest as given.
        {"standalone/android/missing.png", "standalone/android/missing.png"},
        {"STANDALONE/Android/missing.png", "Standalone/Android/missing.png"},
        {"standalone/windows/new/x.png", "standalone/windows/new/x.png"},
    };
    // Each part of a path is matched to an existing entry regardless of case. For example,
    // "installer" exists only under the lower-case "standalone", so that path takes the lower-case
    // first part. "standalone" exists exactly, so a missing Android file under it keeps its
    // spelling from there on.
    for (const Case& c : cases) EXPECT_EQ(applicationFolderPath(c.asked).toStdString(), app.path(c.found).toStdString());
}

// Assets come from a folder outside the program as well as from inside it; only the files inside
// it may be listed.
TEST_F(AndroidDialog, AssetsAreAddedFromTheProgramsFolderOnlyAndRemovedBySelection) {
    TestFolder shared;
    shared.write("x.png", "");
    program.write("music/Theme.ogg", "");
    openAnd([&] {
        QListWidget* list = find<QListWidget>("assetList");
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
        // One answer with the files joined by line feeds stands for a choice of several files.
        dialogs.answers = {program.path("music/Theme.ogg") + "\n" + shared.path("x.png") + "\n" + program.path("gfx/ball.png")};
        button("assetAddBtn")->click();
        // The outside file is dropped, the asset already listed is not listed twice, and names are
        // lower-cased and kept sorted.
        EXPECT_EQ(listItems(list), QStringList({"gfx/ball.png", "music/theme.ogg", "snd/hit.wav"}));
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        // Multi-selection lets one click remove the first and third items together.
        button("assetRemoveBtn")->click();
        EXPECT_EQ(listItems(list), QStringList({"music/theme.ogg"}));
    });
}

TEST_F(AndroidDialog, DefaultsKeepThePreviousProgramsIconOrientationAndPackage) {
    program.write("First.vrnm", source);
    // First's option file records an existing file (its own program) as the package and a portrait
    // orientation. Third's records no package and a landscape orientation.
    program.write("First.androidoptions", "6\n" + program.path("build_First/").toUtf8() +
                                              "\nFirst\ncom.a.first\n3\ntrue\n2.0\n" + program.path("gfx/ball.png").toUtf8() +
                                              "\ndebug\n\nfirst\n" + program.path("First.vrnm").toUtf8() + "\n1\n0\n");
    program.write("Third.vrnm", source);
    program.write("Third.androidoptions", "6\n/o/\nThird\ncom.a.third\n1\ntrue\n1.0\n\ndebug\n\nthird\n\n0\n0\n");
    openAnd([&] {
        EXPECT_TRUE(button("showApkButton")->isEnabled());
        EXPECT_TRUE(find<QRadioButton>("orientationPortraitRadio")->isChecked());
    }, program.path("First.vrnm"));
    // With no option file of its own, the default program takes its title and version code from
    // its own defaults, but keeps the portrait orientation and the package buttons of the program
    // opened just before.
    openAnd([&] {
        EXPECT_EQ(edit("titleEdit")->text(), "Ball");
        EXPECT_EQ(edit("versionCodeEdit")->text(), "1");
        EXPECT_TRUE(find<QRadioButton>("orientationPortraitRadio")->isChecked());
        EXPECT_TRUE(button("showApkButton")->isEnabled());
        EXPECT_TRUE(button("installAndRunButton")->isEnabled());
    });
    // Third's own option file overrides whatever the previous program left, so its orientation is
    // landscape and its package buttons are off.
    openAnd([&] {
        EXPECT_EQ(edit("titleEdit")->text(), "Third");
        EXPECT_FALSE(button("showApkButton")->isEnabled());
        EXPECT_FALSE(button("installAndRunButton")->isEnabled());
        EXPECT_TRUE(find<QRadioButton>("orientationLandscapeRadio")->isChecked());
    }, program.path("Third.vrnm"));
    // An unnamed program never gets an option file.
    openAnd([&] {
        // Only the Android tool path is set, which is enough for this debug build to succeed.
        edit("androidPathEdit")->setText(standIns.android);
        buildAndWait();
    }, program.path("unnamed.vrnm"));
    // The build succeeds, but no option file is written for the unnamed program.
    EXPECT_FALSE(program.exists("unnamed.androidoptions"));
    EXPECT_TRUE(shownText(log()).contains("Build succeeded"));
}

// A package the option file records that is not there (removed, or its build cut short) is
// nothing to show or install: the two buttons stay off until it is.
TEST_F(AndroidDialog, ARecordedPackageThatIsNotThereLeavesThePackageButtonsOff) {
    // The option file records this package path in both rounds; only the second round writes the
    // file to it.
    const QString apk = program.path("build_Ball/vornicmobile_android_project/bin/androidapp-debug.apk");
    program.write("Ball.androidoptions", "6\n" + program.path("build_Ball/").toUtf8() +
                                             "\nBall\ncom.a.ball\n3\ntrue\n2.0\n\ndebug\n\nball\n" + apk.toUtf8() +
                                             "\n0\n0\n");
    for (bool there : {false, true}) {
        SCOPED_TRACE(there ? "there" : "not there");
        // The program folder's path and the slash after it are cut off, which gives the package's
        // path relative to the program folder.
        if (there) program.write(apk.mid(program.path().size() + 1), "package");
        openAnd([&] {
            EXPECT_EQ(button("showApkButton")->isEnabled(), there);
            EXPECT_EQ(button("installAndRunButton")->isEnabled(), there);
        });
    }
    // Neither round shows a message box, whether or not the package is there.
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace

// The Windows dialog: its form, defaults and option files through the widgets (the hidden
// ones too), the option rules as a user clicks them, validation, a build from the dialog
// into a real player image, and Show Files and Run (through a stand-in Wine).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "appbuild/projectfolders.h"
#include "appbuild/windowsappdialog.h"
#include "base/qt/qtstrings.h"
#include "base/qt/shellopener.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/appbuild/peinspection.h"
#include "tests/writefailures.h"

namespace {

// One dialog per test. dialogs records the messages the dialog shows, the files it shows in the
// file manager and the programs it starts, and the tests read these back.
class WindowsDialogTest : public testing::Test {
protected:
    TemporaryAppFolder app;
    ProgramFolder program;
    ScriptedDialogs dialogs;
    CompiledProgram compiled;
    WindowsAppDialog dialog;

    void SetUp() override {
        app.writeTemplate(TemporaryAppFolder::windowsTemplate());
        // The player is a real program image, so a build that passes validation can run to the
        // end.
        app.write("Standalone/windows/Standalone.exe", playerWithResourcesLast());
        program.write("gfx/ball.png", tinyPng());
        program.write("Ball.vrnm", "language vornic\nprintr \"gfx/ball.png\"\n");
        // The compiled program also names "missing.png", which does not exist, so the asset list
        // shows that only string constants naming an existing file are taken.
        ASSERT_TRUE(compiled.compile("language vornic\nprintr \"gfx/ball.png\"\nprintr \"missing.png\"\n"))
            << compiled.errorText();
    }

    // Opens the dialog for the program and acts inside its modal loop, then closes it.
    void openAnd(const QString& programPath, const std::function<void()>& act) {
        // openForProgram runs a modal loop and returns only when the dialog closes. act is
        // therefore queued to run inside that loop, and reject() then ends it. act is captured by
        // reference and lives until openForProgram returns.
        QTimer::singleShot(0, &dialog, [&] {
            act();
            dialog.reject();
        });
        dialog.openForProgram(programPath, compiled.vm.get(), compiled.compiler.get());
    }
    // A build can go on after the click, so the test waits up to 30 seconds for it to end. A build
    // refused by validation never starts, and the wait ends at once.
    void buildAndWait() {
        widget<QPushButton>("createAppBtn")->click();
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
    }
    // Builds as buildAndWait does; the lines the build added to the log.
    QStringList linesOfABuild() {
        // Counts the log's lines before the build and returns the ones after them. A log of "a\nb"
        // has 2 lines, and if the build adds "c" the result is just "c". An empty log counts as 0,
        // because splitting an empty text gives one empty line.
        const int before = logText().isEmpty() ? 0 : logText().split('\n').size();
        buildAndWait();
        return logText().split('\n').mid(before);
    }
    template <class T>
    T* widget(const char* name) const {
        // A widget missing under its object name becomes a test failure that names it; the null
        // pointer is still returned.
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool checked(const char* name) const { return widget<QAbstractButton>(name)->isChecked(); }
    bool enabled(const char* name) const { return widget<QWidget>(name)->isEnabled(); }
    QString text(const char* lineEdit) const { return widget<QLineEdit>(lineEdit)->text(); }
    QString logText() const { return shownText(widget<QTextEdit>("logTextEdit")); }
    // Where the build writes the program: distributed/ inside the project folder for the given
    // output folder.
    QString exePath(const QString& outputFolder, const QString& name) const {
        return windowsProjectFolder(outputFolder) + "distributed/" + name;
    }
};

TEST_F(WindowsDialogTest, TheFormHoldsTheTabsResolutionsAndHiddenGroups) {
    EXPECT_EQ(dialog.windowTitle(), "Create Windows Program");
    EXPECT_EQ(dialog.size(), QSize(640, 520));
    QTabWidget* tabs = widget<QTabWidget>("tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1), tabs->tabText(2)}),
              QStringList({"Program", "Screen Mode", "Assets"}));
    // Each button's object name paired with the text it must show. Radio buttons and check boxes
    // are both read through QAbstractButton.
    const std::pair<const char*, const char*> texts[] = {
        {"createAppBtn", "Create Windows Program"}, {"showFilesBtn", "Show Files"}, {"runBtn", "Run"},
        {"assetAddBtn_2", "Add..."}, {"assetRemoveBtn_2", "Remove"}, {"outputFolderButton", "..."},
        {"finishCloseBtn", "Close immediately"}, {"finishWaitKeyBtn", "Wait for keypress then close"},
        {"finishWaitCloseBtn", "Wait for window to be closed"}, {"errorCloseBtn", "Just close"},
        {"errorGeneralBtn", "Show a general \"An error has occurred\" message"},
        {"errorSpecificBtn", "Show error complete with line number"},
        {"escQuitCheck", "\"Esc\" key or closing window quits"},
        {"portraitCheck", "Portrait mode (swap width and height)"}, {"fullScreenCheck", "Full screen"},
        {"depthDesktopBtn", "Use desktop"}, {"depth16Btn", "16 bit"}, {"depth32Btn", "32 bit"},
        {"stencilCheck", "Enable stencil buffer"}, {"borderCheck", "Border around window"},
        {"resizeCheck", "Allow resizing"}, {"createWindowBtn", "Create window when application starts"},
        {"dontCreateWindowBtn", "Don't create window until UpdateWindow() is called"}};
    for (const auto& [name, expected] : texts) EXPECT_EQ(widget<QAbstractButton>(name)->text(), expected) << name;

    QComboBox* resolutions = widget<QComboBox>("resCombo");
    // 17 entries: index 0 is the desktop, and 1 to 16 are the resolutions of the header's table,
    // with the default 3 at 1024x768.
    ASSERT_EQ(resolutions->count(), 17);
    EXPECT_EQ(resolutions->itemText(0), "Use desktop resolution");
    EXPECT_EQ(resolutions->itemText(1), "640x480 (4:3)");
    EXPECT_EQ(resolutions->itemText(3), "1024x768 (4:3)");
    EXPECT_EQ(resolutions->itemText(16), "2560x1600 (16:10)");
    // Stencil and start-up are kept through the option file only; border and resizing show.
    EXPECT_TRUE(widget<QGroupBox>("advancedGroupBox")->isHidden());
    EXPECT_TRUE(widget<QGroupBox>("startupGroupBox")->isHidden());
    EXPECT_FALSE(widget<QCheckBox>("borderCheck")->isHidden());
    EXPECT_FALSE(widget<QCheckBox>("resizeCheck")->isHidden());

    // A title longer than 255 characters cannot be typed.
    QTest::keyClicks(widget<QLineEdit>("titleEdit"), QString(300, 't'));
    EXPECT_EQ(text("titleEdit").size(), 255);
}

TEST_F(WindowsDialogTest, AnUnnamedProgramOpensWithDefaultsAndNeverWritesAnOptionFile) {
    // An option file for this program already exists with other values; the dialog must neither
    // read it nor overwrite it.
    program.write("unnamed.windowsoptions", "1\n/elsewhere\nOld\nOld\n0\n");
    openAnd(program.path("unnamed.vrnm"), [&] {
        // Title and file name come from the program's base name, and the output folder is
        // build_<name>/ beside the program.
        EXPECT_EQ(text("titleEdit"), "unnamed");
        EXPECT_EQ(text("filenameEdit"), "unnamed");
        EXPECT_EQ(text("outputFolderEdit"), program.path("build_unnamed/"));
        EXPECT_EQ(widget<QComboBox>("resCombo")->currentIndex(), 3);
        EXPECT_TRUE(checked("finishWaitKeyBtn"));
        EXPECT_TRUE(checked("errorCloseBtn"));
        EXPECT_TRUE(checked("escQuitCheck"));
        EXPECT_TRUE(checked("borderCheck"));
        EXPECT_FALSE(checked("resizeCheck"));
        EXPECT_TRUE(checked("depthDesktopBtn"));
        EXPECT_TRUE(checked("createWindowBtn"));
        // Colour depth applies only in full screen, so its group starts disabled. Show Files and
        // Run also start disabled, since no build has been made.
        EXPECT_FALSE(enabled("colourGroupBox"));
        EXPECT_FALSE(enabled("showFilesBtn"));
        EXPECT_FALSE(enabled("runBtn"));
        // The program's existing files among its string constants.
        QListWidget* assets = widget<QListWidget>("assetList_2");
        ASSERT_EQ(assets->count(), 1);
        EXPECT_EQ(assets->item(0)->text(), "gfx/ball.png");
        buildAndWait();
    });
    // The build runs to the end, yet the old option file keeps its bytes and no option file is
    // made for Ball either.
    EXPECT_TRUE(logText().endsWith("Build succeeded")) << logText().toStdString();
    EXPECT_EQ(program.read("unnamed.windowsoptions"), "1\n/elsewhere\nOld\nOld\n0\n");
    EXPECT_FALSE(program.exists("Ball.windowsoptions"));
}

TEST_F(WindowsDialogTest, AnOptionFileGoesThroughTheWidgetsTheHiddenOnesTooAndBackUnchanged) {
    const QByteArray file =
        "1\n/home/u/out\nBall Game\nBall.exe\n0\ntrue\n0\ntrue\nfalse\ntrue\ntrue\nfalse\n2\n1\nfalse\n\n2\n"
        "gfx/ball.png\nsnd/hit.wav\n";
    // The line after Esc quits is empty, so no program is recorded, and the two assets follow
    // their count. The file asks for the desktop resolution, portrait, stencil, no window at
    // start, resizing, finish mode 2, error mode 1 and Esc not quitting.
    program.write("Ball.windowsoptions", file);
    openAnd(program.path("Ball.vrnm"), [&] {
        EXPECT_EQ(text("titleEdit"), "Ball Game");
        EXPECT_EQ(text("filenameEdit"), "Ball.exe");
        EXPECT_EQ(text("outputFolderEdit"), "/home/u/out");
        EXPECT_EQ(widget<QComboBox>("resCombo")->currentText(), "Use desktop resolution");
        EXPECT_TRUE(checked("portraitCheck"));
        EXPECT_TRUE(checked("stencilCheck"));
        EXPECT_TRUE(checked("dontCreateWindowBtn"));
        EXPECT_TRUE(checked("resizeCheck"));
        EXPECT_TRUE(checked("finishWaitCloseBtn"));
        EXPECT_TRUE(checked("errorGeneralBtn"));
        EXPECT_FALSE(checked("escQuitCheck"));
        QListWidget* assets = widget<QListWidget>("assetList_2");
        ASSERT_EQ(assets->count(), 2);
        EXPECT_EQ(assets->item(1)->text(), "snd/hit.wav");
        // Saving goes through the widgets: a build that fails at once saves them twice.
        QFile::remove(app.path("Standalone/windows/Standalone.exe"));
        buildAndWait();
    });
    EXPECT_TRUE(logText().contains("Build failed\nThe player template is missing or incomplete"))
        << logText().toStdString();
    // The file comes back byte for byte, including the stencil and start-up values held only by
    // hidden widgets.
    EXPECT_EQ(program.read("Ball.windowsoptions"), file);
}

// An option file that cannot be saved (its name too long, or a FIFO in its place, which is
// neither read nor written) is told in the log, and the build goes on: no file there names the
// last build's output.
TEST_F(WindowsDialogTest, AnOptionFileThatCannotBeSavedIsToldInTheLog) {
    // The program name has 245 characters. "<name>.vrnm" (250 bytes) fits in a 255-byte file name,
    // but "<name>.windowsoptions" (260 bytes) does not, so only the option file fails. The output
    // folder build_<name>/ (251 bytes) fits too.
    const QString longName = QString(245, 'n');
    program.write(longName + ".vrnm", "language vornic\nprintr 1\n");
    HeldFifo fifo(program.path("Fifo.windowsoptions").toStdString());
    ASSERT_TRUE(fifo.ready());
    program.write("Fifo.vrnm", "language vornic\nprintr 1\n");
    const struct {
        QString program, reason;
    } cases[] = {{longName, "File name too long"}, {"Fifo", "Not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // Each program gets its own default output folder, so the two builds do not meet.
        openAnd(program.path(c.program + ".vrnm"), [&] { buildAndWait(); });
        const QString line = "Could not save option file " + program.path(c.program + ".windowsoptions") + ": " + c.reason;
        // Before the build, as it forgets the last build's output, and after it.
        EXPECT_EQ(logText().count(line), 3) << logText().toStdString();
        EXPECT_TRUE(logText().contains("Build succeeded")) << logText().toStdString();
    }
    // The FIFO is still a FIFO and received nothing, so the dialog neither replaced the file nor
    // wrote into it.
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");
}

TEST_F(WindowsDialogTest, AnOptionFileOfAnotherVersionOpensWithDefaults) {
    program.write("Ball.windowsoptions", "2\n/home/u/out\nBall Game\nBall.exe\n0\ntrue\n");
    openAnd(program.path("Ball.vrnm"), [&] {
        // A version-2 file is ignored as a whole: every widget shows the defaults for a program
        // named Ball.
        EXPECT_EQ(text("titleEdit"), "Ball");
        EXPECT_EQ(text("filenameEdit"), "Ball");
        EXPECT_EQ(text("outputFolderEdit"), program.path("build_Ball/"));
        EXPECT_EQ(widget<QComboBox>("resCombo")->currentIndex(), 3);
        EXPECT_FALSE(checked("portraitCheck"));
    });
}

TEST_F(WindowsDialogTest, FullScreenAndTheBorderDecideTheOtherScreenOptionsWhenClicked) {
    openAnd(program.path("Ball.vrnm"), [&] {
        // Portrait and resizing are on the second tab.
        widget<QTabWidget>("tabWidget")->setCurrentIndex(1);
        widget<QCheckBox>("portraitCheck")->click();
        widget<QCheckBox>("resizeCheck")->click();
        ASSERT_TRUE(checked("portraitCheck") && checked("resizeCheck"));

        // Full screen clears and disables portrait and resizing, disables the border and enables
        // the colour depth.
        widget<QCheckBox>("fullScreenCheck")->click();
        EXPECT_FALSE(checked("portraitCheck"));
        EXPECT_FALSE(checked("resizeCheck"));
        EXPECT_FALSE(enabled("portraitCheck"));
        EXPECT_FALSE(enabled("resizeCheck"));
        EXPECT_FALSE(enabled("borderCheck"));
        EXPECT_TRUE(enabled("colourGroupBox"));
        widget<QRadioButton>("depth32Btn")->click();

        // Leaving full screen sets the depth back to the desktop's, whichever depth was chosen,
        // disables its group and enables the window options again.
        widget<QCheckBox>("fullScreenCheck")->click();
        EXPECT_TRUE(checked("depthDesktopBtn"));
        EXPECT_FALSE(enabled("colourGroupBox"));
        EXPECT_TRUE(enabled("portraitCheck"));
        EXPECT_TRUE(enabled("borderCheck"));
        EXPECT_TRUE(enabled("resizeCheck"));

        // Without a border, resizing is cleared and disabled. Putting the border back enables
        // resizing but does not check it again.
        widget<QCheckBox>("resizeCheck")->click();
        widget<QCheckBox>("borderCheck")->click();
        EXPECT_FALSE(checked("resizeCheck"));
        EXPECT_FALSE(enabled("resizeCheck"));
        widget<QCheckBox>("borderCheck")->click();
        EXPECT_TRUE(enabled("resizeCheck"));
        EXPECT_FALSE(checked("resizeCheck"));
    });
    // A full-screen option file opens with the rules applied.
    program.write("Ball.windowsoptions", "1\n/out\nT\nF\n3\ntrue\n1\nfalse\ntrue\ntrue\ntrue\ntrue\n1\n0\ntrue\n\n0\n");
    openAnd(program.path("Ball.vrnm"), [&] {
        // Colour depth 1 shows as 16 bit. Portrait and resizing, read as true, are cleared by the
        // full-screen rule, and the border is disabled.
        EXPECT_TRUE(checked("depth16Btn"));
        EXPECT_TRUE(enabled("colourGroupBox"));
        EXPECT_FALSE(checked("portraitCheck"));
        EXPECT_FALSE(checked("resizeCheck"));
        EXPECT_FALSE(enabled("borderCheck"));
    });
}

TEST_F(WindowsDialogTest, ValidationNamesTheFirstProblemOnTheFirstPage) {
    // The message for a file name that is not one plain name: it holds a separator or a character
    // Windows refuses, is "..", or has nothing before ".exe".
    const char* const notOneFile = "Please enter a file name without a folder or any of \\ / : * ? \" < > |";
    const struct {
        const char* field;
        QString value;
        const char* message;  // "" when the options pass
    } cases[] = {
        {"titleEdit", "", "Please enter a title"},
        // Each value is one line of the option file.
        {"titleEdit", "Ball\nGame", "Please enter a title without line breaks"},
        {"titleEdit", QString("Ball") + QChar(0x85), "Please enter a title without line breaks"},
        {"outputFolderEdit", "", "Please select an output folder to create the Windows build project"},
        {"outputFolderEdit", QString("/out") + QChar(0x2028), "Please enter an output folder without line breaks"},
        {"filenameEdit", "", "Please enter a file name"},
        {"filenameEdit", "Game\r", "Please enter a file name without line breaks"},
        {"filenameEdit", QString("Game") + QChar(0x2029), "Please enter a file name without line breaks"},
        {"filenameEdit", "../Game", notOneFile},
        {"filenameEdit", "a\\b", notOneFile},
        {"filenameEdit", "..", notOneFile},
        {"filenameEdit", "Game:1", notOneFile},
        {"filenameEdit", "Game*?", notOneFile},
        {"filenameEdit", "\"Game\"", notOneFile},
        {"filenameEdit", "<a>|b", notOneFile},
        {"filenameEdit", ".exe", notOneFile},
        // makensis would read it as a variable in one place and keep "$$" in another.
        {"filenameEdit", "cost$1", "Please enter a file name without $ (the installer script would read it as a variable)"},
        // Windows keeps these names for its devices, with any extension.
        {"filenameEdit", "con", "Please enter another file name: \"con\" names a device on Windows"},
        {"filenameEdit", "NUL.exe", "Please enter another file name: \"NUL\" names a device on Windows"},
        // Also before the superscript digits, and with spaces before the extension.
        {"filenameEdit", QString::fromUtf8("COM\xc2\xb9"),
         "Please enter another file name: \"COM\xb9\" names a device on Windows"},
        {"filenameEdit", QString::fromUtf8("lpt\xc2\xb3.exe"),
         "Please enter another file name: \"lpt\xb3\" names a device on Windows"},
        {"filenameEdit", "CON .exe", "Please enter another file name: \"CON\" names a device on Windows"},
        {"filenameEdit", "CON x", ""},
        {"filenameEdit", "console", ""},
        {"filenameEdit", "it's (1) & ü", ""},
        {"filenameEdit", "My Game.exe", ""},
        {"filenameEdit", "My.Game", ""},
    };
    openAnd(program.path("Ball.vrnm"), [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.field + (" = " + c.value.toStdString()));
            QLineEdit* field = widget<QLineEdit>(c.field);
            const QString before = field->text();
            field->setText(c.value);
            // The third tab is shown first, so a refusal must bring the first tab back.
            widget<QTabWidget>("tabWidget")->setCurrentIndex(2);
            dialogs.messages.clear();
            // With a player that is not a program image, an accepted build fails at once at the
            // resource patch, and the log line checked below names that failure.
            app.write("Standalone/windows/Standalone.exe", "no program image");  // a build fails soon
            buildAndWait();
            // A refusal shows exactly one message, returns to the first tab and gives the field
            // the focus.
            if (*c.message) {
                EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
                EXPECT_EQ(widget<QTabWidget>("tabWidget")->currentIndex(), 0);
                EXPECT_EQ(dialog.focusWidget(), field);
            } else {
                EXPECT_TRUE(dialogs.messages.empty());
                // The build started, for the program file the name gives.
                const QString programFile = QFileInfo(c.value).completeBaseName() + ".exe";
                EXPECT_TRUE(logText().endsWith(exePath(text("outputFolderEdit"), programFile) +
                                               " is not a usable program file: not a PE file"))
                    << logText().toStdString();
            }
            // The field is restored so the next case is checked on its own.
            field->setText(before);
        }
    });
}

// Every file name the dialog takes gives an installer script that makensis compiles, packing
// the program under its name and writing the installer the script names; a name it refuses
// says why. The template uses the name in a File source, OutFile and a run-time string.
TEST_F(WindowsDialogTest, MakensisPacksTheProgramForEveryFileNameTheDialogTakes) {
    const QString makensis = QString::fromStdString(installedTool("makensis"));
    if (makensis.isEmpty()) GTEST_SKIP() << "no makensis here (Debian's nsis brings it)";
    // The template uses the file name in OutFile, InstallDir, a File source and CreateShortCut,
    // and the title in Name and in the shortcut's name. Every place where the build escapes text
    // is therefore compiled.
    app.write("standalone/windows/installer/installscript.nsi",
              "Name \"[TITLE]\"\nOutFile \"[FILENAME]-setup.exe\"\nInstallDir \"$TEMP\\[FILENAME]\"\n"
              "RequestExecutionLevel user\nSection\nSetOutPath \"$INSTDIR\"\nFile \"distributed\\[FILENAME].exe\"\n"
              "!include \"assets.txt\"\nCreateShortCut \"$DESKTOP\\[TITLE].lnk\" \"$INSTDIR\\[FILENAME].exe\"\n"
              "SectionEnd\n");
    const QString output = program.path("out");
    const QString refusedDollar = "Please enter a file name without $ (the installer script would read it as a variable)";
    const struct {
        QString fileName;
        QString refused;  // the dialog's message; "" when it builds
    } cases[] = {
        {"cost$1", refusedDollar},
        {"cost$$1", refusedDollar},
        {"My Game", ""},
        {QString::fromUtf8("it's (1) & \xc3\xbc; a=b"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        dialogs.messages.clear();
        openAnd(program.path("Ball.vrnm"), [&] {
            widget<QLineEdit>("titleEdit")->setText("Ball $HOME \"quoted\"");
            widget<QLineEdit>("outputFolderEdit")->setText(output);
            widget<QLineEdit>("filenameEdit")->setText(c.fileName);
            buildAndWait();
        });
        // A refused name must get the one expected message. No build is made, so there is nothing
        // for makensis to compile.
        if (!dialogs.messages.empty()) {
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.refused.toStdString()});
            continue;
        }
        // A name that builds must be one the table expects the dialog to take.
        EXPECT_TRUE(c.refused.isEmpty()) << "the dialog took it";
        ASSERT_TRUE(logText().endsWith("Build succeeded")) << logText().toStdString();
        QProcess compile;
        compile.setWorkingDirectory(windowsProjectFolder(output));
        compile.setProcessChannelMode(QProcess::MergedChannels);
        compile.start(makensis, {"-V4", "installscript.nsi"});
        ASSERT_TRUE(compile.waitForFinished(60000));
        const QString listing = QString::fromUtf8(compile.readAll());
        EXPECT_EQ(compile.exitCode(), 0) << listing.toStdString();
        // The program is packed under the name as typed, with ".exe" added by the script.
        EXPECT_TRUE(listing.contains("File: \"" + c.fileName + ".exe\" [compress]")) << listing.toStdString();
        // makensis lists the asset either by its path or by its base name; either form shows it
        // was packed.
        EXPECT_TRUE(listing.contains("File: \"gfx/ball.png\" [compress]") ||
                    listing.contains("File: \"ball.png\" [compress]"))
            << listing.toStdString();
        // The installer's name is the typed name plus "-setup.exe", as OutFile gives it.
        EXPECT_TRUE(QFileInfo(windowsProjectFolder(output) + c.fileName + "-setup.exe").isFile()) << listing.toStdString();
    }
}

// A complete build, then the template loses a library: the new build stops at its check
// before the last good project goes, which stays with Show Files and Run. "Removing previous
// folder" is said only when there is one.
TEST_F(WindowsDialogTest, ABuildThatCannotGoAheadKeepsTheLastGoodOne) {
    const QString output = program.path("out");
    const QString project = windowsProjectFolder(output);
    const QString library = app.path("Standalone/windows/zlib1.dll");
    QStringList afterFirst, afterSecond;
    openAnd(program.path("Ball.vrnm"), [&] {
        widget<QLineEdit>("outputFolderEdit")->setText(output);
        // The first build succeeds; removing a library then makes the second build fail at the
        // template check.
        afterFirst = linesOfABuild();
        QFile::remove(library);
        afterSecond = linesOfABuild();
        // The first build's project is still all there (program, library and script), and Show
        // Files and Run still refer to it.
        EXPECT_EQ(inspectWithPefile(exePath(output, "Ball.exe")).resources.size(), 1u);
        EXPECT_EQ(QFile(project + "distributed/zlib1.dll").size(), QByteArray("library zlib1.dll").size());
        EXPECT_TRUE(QFileInfo(project + "installscript.nsi").isFile());
        EXPECT_TRUE(enabled("showFilesBtn"));
        EXPECT_TRUE(enabled("runBtn"));
        // With the library back, a third build replaces the project.
        app.write("Standalone/windows/zlib1.dll", "library zlib1.dll");
        buildAndWait();
    });
    EXPECT_EQ(afterFirst.first(), "Building Windows project");
    EXPECT_EQ(afterFirst.last(), "Build succeeded");
    // The failed build logs only the missing file and the failure, so it removed nothing.
    EXPECT_EQ(afterSecond, QStringList({"File not found: " + library, "Build failed",
                                        "The player template is missing or incomplete"}));
    // Only the third build removes a folder: the first found none, and the second stopped before
    // that step.
    EXPECT_EQ(logText().split('\n').filter("Removing previous folder"),
              QStringList{"Removing previous folder: " + project});
    EXPECT_TRUE(logText().endsWith("Build succeeded"));
    // The option file records the program at the path that every successful build here writes to.
    EXPECT_TRUE(program.read("Ball.windowsoptions").contains(exePath(output, "Ball.exe").toUtf8()));
}

// An output folder whose project folder cannot be made (it would lie below a file): the check
// says so with the system's reason before any build starts, and the last good build keeps its
// Show Files and Run.
TEST_F(WindowsDialogTest, AnOutputFolderThatCannotBeMadeIsToldBeforeTheBuildAndKeepsTheLastGoodOne) {
    const QString good = program.path("out");
    program.write("a file", "not a folder");
    // This output folder lies below a regular file, so its project folder cannot be made.
    const QString blocked = program.path("a file/out");
    QStringList afterFirst, afterSecond;
    openAnd(program.path("Ball.vrnm"), [&] {
        widget<QLineEdit>("outputFolderEdit")->setText(good);
        afterFirst = linesOfABuild();
        widget<QLineEdit>("outputFolderEdit")->setText(blocked);
        afterSecond = linesOfABuild();
        EXPECT_TRUE(enabled("showFilesBtn"));
        EXPECT_TRUE(enabled("runBtn"));
    });
    ASSERT_EQ(afterFirst.last(), "Build succeeded");
    QString project = windowsProjectFolder(blocked);
    // The message names the project folder without its trailing separator.
    project.chop(1);
    // The failure is reported before any build step logs a line, followed by the system's reason.
    EXPECT_EQ(afterSecond, QStringList({"Build failed", "Could not create folder: " + project + ": Not a directory"}));
    // The recorded program is still the good build's, so the failed attempt did not replace it.
    EXPECT_TRUE(program.read("Ball.windowsoptions").contains(exePath(good, "Ball.exe").toUtf8()));
}

// Asset paths that an installer cannot put on Windows under their own names are refused, the
// asset named and selected on its page, and nothing is built; other awkward names are taken.
TEST_F(WindowsDialogTest, AssetNamesWindowsCannotHoldAreRefusedWithTheAssetNamed) {
    const QString quote = "a Windows name may not hold '\"'";
    const QString endsBadly = "a Windows name may not end in a dot or a space";
    const struct {
        QString asset;
        QString why;  // "" when the dialog takes it
    } cases[] = {
        {"say \"hi\"/c.png", quote},
        {"q$\"r/d.png", quote},
        {"a<b.png", "a Windows name may not hold '<'"},
        {"gfx/a>b.png", "a Windows name may not hold '>'"},
        {"c:d.png", "a Windows name may not hold ':'"},
        {"p|q/x.png", "a Windows name may not hold '|'"},
        {"what?.png", "a Windows name may not hold '?'"},
        {"star*.png", "a Windows name may not hold '*'"},
        {"back\\slash.png", "a Windows name may not hold '\\'"},
        {"con/x.png", "\"con\" names a device on Windows"},
        {"NUL.txt", "\"NUL\" names a device on Windows"},
        {"gfx/com1.png", "\"com1\" names a device on Windows"},
        {"Lpt9.tar.gz", "\"Lpt9\" names a device on Windows"},
        {"aux", "\"aux\" names a device on Windows"},
        {QString::fromUtf8("COM\xc2\xb9.png"), QString::fromUtf8("\"COM\xc2\xb9\" names a device on Windows")},
        {QString::fromUtf8("gfx/com\xc2\xb2/a.png"), QString::fromUtf8("\"com\xc2\xb2\" names a device on Windows")},
        {QString::fromUtf8("LPT\xc2\xb3"), QString::fromUtf8("\"LPT\xc2\xb3\" names a device on Windows")},
        {QString::fromUtf8("lpt\xc2\xb9.tar.gz"), QString::fromUtf8("\"lpt\xc2\xb9\" names a device on Windows")},
        {"CON .txt", "\"CON\" names a device on Windows"},
        {"gfx/nul  . .png", "\"nul\" names a device on Windows"},
        {"Prn ", "\"Prn\" names a device on Windows"},
        {"dot./x.png", endsBadly},
        {"gfx/space ", endsBadly},
        {"my assets/a.png", ""},
        {"cost$1/b$2.png", ""},
        {"it's (1) & ; a=b/x.png", ""},
        {"console/com10.png", ""},
        {"lpt0.png", ""},
        {QString::fromUtf8("com\xe2\x81\xb4.png"), ""},
        {"con x.txt", ""},
        {"a.b.c/.d", ""},
    };
    // Device names are matched per path element, ignoring anything from the first dot on as well
    // as trailing spaces and dots, and superscript digits after COM and LPT count. com10, lpt0,
    // "con x" and "console" are taken, and so is '$', which a file name may not hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset.toStdString());
        // Each asset file is made beside the program, so a refusal cannot come from a missing
        // file.
        program.write(c.asset, "asset");
        dialogs.messages.clear();
        // The default output folder is cleared, so its absence after a refusal shows that nothing
        // was built.
        QDir(program.path("build_Ball")).removeRecursively();
        openAnd(program.path("Ball.vrnm"), [&] {
            QListWidget* assets = widget<QListWidget>("assetList_2");
            assets->addItem(c.asset);
            // The first tab is shown, so a refusal must switch to the assets tab.
            widget<QTabWidget>("tabWidget")->setCurrentIndex(0);
            buildAndWait();
            if (c.why.isEmpty()) return;
            // The recorded messages are Latin-1 text, so the expected one is converted the same
            // way. The refused asset is named, selected and given the focus.
            EXPECT_EQ(dialogs.messages,
                      std::vector<std::string>{toStdStringLatin1("Please rename the asset " + c.asset + ": " + c.why)});
            EXPECT_EQ(widget<QTabWidget>("tabWidget")->currentWidget()->objectName(), "assetsTab");
            EXPECT_EQ(dialog.focusWidget(), assets);
            ASSERT_NE(assets->currentItem(), nullptr);
            EXPECT_EQ(assets->currentItem()->text(), c.asset);
        });
        if (c.why.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_TRUE(logText().endsWith("Build succeeded")) << logText().toStdString();
            // An accepted asset is built and copied under its own name below distributed/data.
            EXPECT_TRUE(program.exists("build_Ball/vornicmobile_windows_project/distributed/data/" + c.asset));
        } else {
            EXPECT_FALSE(program.exists("build_Ball"));
        }
    }
}

// A name that ends in a space is read from the option file as it stands (the file is there),
// so the Windows rule names it, not a missing file.
TEST_F(WindowsDialogTest, AnAssetEndingInASpaceFromTheOptionFileIsRefusedByTheWindowsRule) {
    // The file exists with its trailing space, so only the name rule can refuse it.
    program.write("gfx/trail.png ", "asset");
    // The option file lists the asset with the space kept at the end of its line.
    program.write("Ball.windowsoptions",
                  ("1\n" + program.path("out") + "\nBall\nBall\n3\nfalse\n0\nfalse\nfalse\ntrue\nfalse\ntrue\n1\n0\n"
                   "true\n\n2\ngfx/ball.png\ngfx/trail.png \n")
                      .toUtf8());
    openAnd(program.path("Ball.vrnm"), [&] {
        QListWidget* assets = widget<QListWidget>("assetList_2");
        ASSERT_EQ(assets->count(), 2);
        EXPECT_EQ(assets->item(1)->text(), "gfx/trail.png ");
        buildAndWait();
        ASSERT_NE(assets->currentItem(), nullptr);
        EXPECT_EQ(assets->currentItem()->text(), "gfx/trail.png ");
    });
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{
                  "Please rename the asset gfx/trail.png : a Windows name may not end in a dot or a space"});
    // The refusal comes from the Windows rule, not from a lookup that trimmed the name and missed
    // the file. The output folder named in the option file is never made.
    EXPECT_FALSE(logText().contains("File not found")) << logText().toStdString();
    EXPECT_FALSE(program.exists("out"));
}

// Wine's installer run is the judge: each asset the dialog takes is installed under its own
// name, byte for byte; those it refuses would not be (a '"' is dropped, a trailing dot or
// space goes, a device name is not made at all).
TEST_F(WindowsDialogTest, EveryAssetTheDialogTakesIsInstalledByWineUnderItsOwnName) {
    const QString makensis = QString::fromStdString(installedTool("makensis"));
    if (makensis.isEmpty()) GTEST_SKIP() << "no makensis here (Debian's nsis brings it)";
    // Debian's wine64 package keeps its loader beside the libraries; the wine package puts it
    // on PATH.
    QString wine = QString::fromStdString(installedTool("wine64"));
    // When wine64 is not on PATH, the loader kept beside the libraries is tried.
    if (wine.isEmpty() && QFileInfo("/usr/lib/wine/wine64").isExecutable()) wine = "/usr/lib/wine/wine64";
    if (wine.isEmpty()) GTEST_SKIP() << "no wine64 here (Debian's wine64 brings it)";
    // The script installs to C:\installed with user rights and writes the title into title.txt in
    // double quotes, single quotes and backquotes, so each quoting form is checked against the
    // same title.
    app.write("standalone/windows/installer/installscript.nsi",
              "Unicode true\nTarget amd64-unicode\nName \"[TITLE]\"\nOutFile \"setup.exe\"\n"
              "InstallDir \"C:\\installed\"\nRequestExecutionLevel user\nSection\n"
              "SetOutPath \"$INSTDIR\"\nFile \"distributed\\[FILENAME].exe\"\n!include \"assets.txt\"\n"
              "FileOpen $0 \"$INSTDIR\\title.txt\" w\nFileWrite $0 \"[TITLE]\"\nFileWrite $0 '[TITLE]'\n"
              "FileWrite $0 `[TITLE]`\nFileClose $0\nSectionEnd\n");
    // makensis reads "${...}" as a define and "$%...%" as an environment variable in every line,
    // and "$\\n" as an escape: none of them may change a name or the title.
    const QStringList offered = {"say \"hi\"/c.png", "q$\"r/d.png", "dot./x.png", "gfx/trailing ", "con/x.png",
                                 "nul.txt", "my assets/a.png", "cost$1/b$2.png", "it's (1) & ; a=b/x.png",
                                 "console/com10.png", "top.txt", "${NSISDIR}/e$$.png", "env $%HOME% $%TEMP%.png",
                                 "d$/n.png", "`tick` 'q' 100% sure.png"};
    // The title combines every form makensis reads specially with all three quote characters and a
    // '%'.
    const QString title = "Ball ${NSISDIR} $%HOME% $\\n $$ `q` 'r' \"s\" 100%";
    // Each asset's content is its own name, so the installed bytes show which source each file
    // came from.
    for (const QString& asset : offered) program.write(asset, asset.toUtf8());
    const QString output = program.path("out");
    QStringList refused;
    openAnd(program.path("Ball.vrnm"), [&] {
        widget<QLineEdit>("outputFolderEdit")->setText(output);
        widget<QLineEdit>("titleEdit")->setText(title);
        QListWidget* assets = widget<QListWidget>("assetList_2");
        assets->addItems(offered);
        // Each refusal names the asset: it leaves the list, and Create is pressed again.
        for (int tries = 0; tries <= offered.size(); ++tries) {
            dialogs.messages.clear();
            buildAndWait();
            if (dialogs.messages.empty()) break;
            const QString asset = assets->currentItem()->text();
            EXPECT_EQ(fromStdStringLatin1(dialogs.messages[0]).indexOf("Please rename the asset " + asset + ": "), 0);
            refused << asset;
            // takeItem hands the item over to the caller, so it is deleted here.
            delete assets->takeItem(assets->currentRow());
        }
    });
    // The refused assets come in list order: the two with '"', the trailing dot and space, and the
    // two device names. '$', '%', backquotes and single quotes are all taken.
    EXPECT_EQ(refused, QStringList({"say \"hi\"/c.png", "q$\"r/d.png", "dot./x.png", "gfx/trailing ", "con/x.png",
                                    "nul.txt"}));
    ASSERT_TRUE(logText().endsWith("Build succeeded")) << logText().toStdString();

    const QString project = windowsProjectFolder(output);
    QProcess compile;
    compile.setWorkingDirectory(project);
    compile.setProcessChannelMode(QProcess::MergedChannels);
    // Only the exit code matters here, so the listing is kept short.
    compile.start(makensis, {"-V2", "installscript.nsi"});
    ASSERT_TRUE(compile.waitForFinished(60000));
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAll().toStdString();

    TestFolder prefix;
    // A fresh prefix in a temporary folder, with HOME there too, keeps the installation apart from
    // any other Wine setup. WINEDEBUG=-all turns off Wine's debug output.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", prefix.path("wine"));
    environment.insert("WINEDEBUG", "-all");
    environment.insert("HOME", prefix.path());
    environment.insert("PATH", QString::fromStdString(installedToolsPath()));
    QProcess install;
    install.setProcessEnvironment(environment);
    install.setWorkingDirectory(project);
    install.setProcessChannelMode(QProcess::MergedChannels);
    // /S runs the installer without showing its pages.
    install.start(wine, {"setup.exe", "/S"});
    // The result is kept rather than asserted at once, so the server below is ended even when the
    // installer times out.
    const bool installed = install.waitForFinished(120000);
    // The prefix's server outlives the installer: it is ours, and goes with the prefix.
    QProcess endServer;
    endServer.setProcessEnvironment(environment);
    // wineserver -k ends the server for the prefix named in the environment.
    endServer.start(QFileInfo(wine).path() + "/wineserver", {"-k"});
    endServer.waitForFinished(30000);
    ASSERT_TRUE(installed) << install.readAll().toStdString();
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString data = prefix.path("wine/drive_c/installed/data/");
    EXPECT_TRUE(QFileInfo(prefix.path("wine/drive_c/installed/Ball.exe")).isFile());
    // The title as the installer holds it, in each of NSIS's three quotes.
    QFile titleFile(prefix.path("wine/drive_c/installed/title.txt"));
    ASSERT_TRUE(titleFile.open(QIODevice::ReadOnly));
    // title.txt must hold the title once per quoting form, unchanged in each.
    EXPECT_EQ(QString::fromLatin1(titleFile.readAll()), title + title + title);
    // Every asset that was taken must be installed below data under its own name, with its own
    // bytes.
    for (const QString& asset : offered) {
        if (refused.contains(asset)) continue;
        QFile file(data + asset);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << asset.toStdString();
        EXPECT_EQ(file.readAll(), asset.toUtf8()) << asset.toStdString();
    }
}

TEST_F(WindowsDialogTest, ABuildRecordsTheProgramThatShowFilesAndRunThenUse) {
    StandInTools tools;
    ScopedEnvironment environment;
    tools.add("wine");
    // The tools' folder comes first on PATH, so Run finds its wine before any other.
    environment.set("PATH", tools.path() + ":" + qEnvironmentVariable("PATH"));  // the stand-in first
    const QString output = program.path("out");
    // The option file names "My Game.exe" and lists one asset; no program is recorded yet.
    program.write("Ball.windowsoptions",
                  "1\n" + output.toUtf8() + "\nBall\nMy Game.exe\n3\nfalse\n0\nfalse\nfalse\ntrue\nfalse\ntrue\n1\n0\n"
                  "true\n\n1\ngfx/ball.png\n");
    const QString exe = exePath(output, "My Game.exe");
    openAnd(program.path("Ball.vrnm"), [&] {
        buildAndWait();
        EXPECT_TRUE(logText().endsWith("Creating install script\nBuild succeeded")) << logText().toStdString();
        EXPECT_TRUE(enabled("showFilesBtn"));
        EXPECT_TRUE(enabled("runBtn"));
        widget<QPushButton>("showFilesBtn")->click();
        // Show Files and Run are recorded rather than performed. Show Files names the program, and
        // Run starts wine in the distributed folder with the program as its only argument.
        EXPECT_EQ(dialogs.shownInExplorer, QStringList{exe});
        widget<QPushButton>("runBtn")->click();
        ASSERT_EQ(dialogs.detachedStarts.size(), 1u);
        EXPECT_EQ(dialogs.detachedStarts[0].program, tools.path("wine"));
        EXPECT_EQ(dialogs.detachedStarts[0].folder, windowsProjectFolder(output) + "distributed");
        EXPECT_EQ(dialogs.detachedStarts[0].arguments, QStringList{exe});
    });
    EXPECT_EQ(inspectWithPefile(exe).resources.size(), 1u);
    // After the build, the option file records the program's path just before the asset count.
    EXPECT_TRUE(program.read("Ball.windowsoptions").contains("\n" + exe.toUtf8() + "\n1\ngfx/ball.png\n"));

    // The start itself, without the hook: the stand-in Wine runs in the program's folder.
    setStartDetachedHook({});
    openAnd(program.path("Ball.vrnm"), [&] { widget<QPushButton>("runBtn")->click(); });
    // Once the hook is cleared, Run starts the process itself. The wait lasts until calls.log ends
    // with "end", showing that the call has finished.
    ASSERT_TRUE(waitUntil([&] { return tools.read("calls.log").endsWith("end\n"); }));
    ASSERT_EQ(tools.calls().size(), 1u);
    // The process runs in the program's own folder, compared in canonical form, with the program
    // as its only argument.
    EXPECT_EQ(tools.calls()[0].folder, QFileInfo(exe).canonicalPath());
    EXPECT_EQ(tools.calls()[0].arguments, QStringList{exe});
}

TEST_F(WindowsDialogTest, RunStartsNothingButTheRecordedBuildAndShowFilesNamesAMissingOne) {
    StandInTools tools;
    ScopedEnvironment environment;
    tools.add("wine");
    // PATH holds only the tools' folder, so no wine from anywhere else can be used.
    environment.set("PATH", tools.path());
    const QString output = program.path("out");
    const QString exe = exePath(output, "Ball.exe");
    // A program outside the build, which the option file can record in place of the build's own.
    program.write("elsewhere/evil.exe", "a program the option file names");
    // Writes an option file that records exeFile and lists no assets.
    auto optionFileRecording = [&](const QString& exeFile) {
        program.write("Ball.windowsoptions", "1\n" + output.toUtf8() + "\nBall\nBall\n3\nfalse\n0\nfalse\nfalse\n"
                                             "true\nfalse\ntrue\n1\n0\ntrue\n" + exeFile.toUtf8() + "\n0\n");
    };
    const struct {
        const char* what;
        QString recorded;
        // goneBeforeOpening removes the build's program before the dialog opens, and
        // goneAfterOpening removes it inside the dialog before the clicks. path is the PATH used
        // for the case.
        bool goneBeforeOpening, goneAfterOpening;
        QString path;
    } cases[] = {
        {"another program", program.path("elsewhere/evil.exe"), false, false, tools.path()},
        {"the build's program, gone before the dialog opened", exe, true, true, tools.path()},
        {"the build's program, gone since", exe, false, true, tools.path()},
        {"no Wine on PATH", exe, false, false, "/nonexistent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(exe);
        // mid() turns the absolute path into one relative to the program folder, the form
        // program.write takes. The file's bytes are "built".
        if (!c.goneBeforeOpening) program.write(exe.mid(program.path().size() + 1), "built");
        optionFileRecording(c.recorded);
        environment.set("PATH", c.path);
        dialogs.messages.clear();
        openAnd(program.path("Ball.vrnm"), [&] {
            // A recorded program that is not there is nothing to run or show.
            EXPECT_EQ(enabled("runBtn"), !c.goneBeforeOpening);
            EXPECT_EQ(enabled("showFilesBtn"), !c.goneBeforeOpening);
            if (c.goneAfterOpening) QFile::remove(exe);
            widget<QPushButton>("runBtn")->click();
            widget<QPushButton>("showFilesBtn")->click();
        });
        // No case starts anything: another program is not the build's, a missing one cannot be
        // run, and without wine on PATH there is nothing to run it with.
        EXPECT_TRUE(dialogs.detachedStarts.empty());
        // Only a program that vanished after opening, while the buttons were still enabled, gives
        // a message, and that message names its path.
        if (c.goneAfterOpening && !c.goneBeforeOpening)
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{toStdStringLatin1(c.recorded)});
        else
            EXPECT_TRUE(dialogs.messages.empty());
    }
    // The wine in the tools' folder was never called either.
    EXPECT_TRUE(tools.calls().empty());
}

}  // namespace

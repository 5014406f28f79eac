// The WebAssembly dialog and its build, against a stand-in SDK (an environment script and a
// compiler that records its call and writes the page's files) and a template made here:
// defaults and option files, validation, the page built step by step, the build's failures,
// a crafted option file, Auto Search, Show Web Files and Run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

#include "appbuild/webassemblyappdialog.h"
#include "appbuild/webassemblybuild.h"
#include "appbuild/webassemblyscripts.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/appbuild/kit/standinbrowser.h"
#include "tests/writefailures.h"

// Failures show the texts.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QStringList emccArguments = {
    "-s", "WASM=1", "-s", "USE_GLFW=3", "-s", "CASE_INSENSITIVE_FS=1", "-s", "PRECISE_F32=1", "-O3",
    "-s", "TOTAL_MEMORY=67108864", "--js-library", "helpers.js", "--pre-js", "helperspre.js",
    "--preload-file", "vornicmobile", "--preload-file", "assets@/readonly", "-o"};

// The stand-in compiler writes what emcc would, named after its -o argument.
const char* const emccWritesThePage =
    "prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
    "base=${out%.html}\n"
    "printf 'page' >\"$out\"; printf 'wasm' >\"$base.wasm\"; printf 'js' >\"$base.js\"; printf 'data' >\"$base.data\"";

class WebAssemblyDialogTest : public testing::Test {
protected:
    TemporaryAppFolder app;
    ProgramFolder program;
    StandInTools tools;
    ScriptedDialogs dialogs;
    CompiledProgram compiled;
    QString sdk;

    int port = 0;  // a free one, so that tests running side by side do not meet

    void SetUp() override {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        setWebServerPortForTests(port);
        clearSettingsStore();
        app.writeTemplate(TemporaryAppFolder::webAssemblyTemplate());
        program.write("gfx/ball.png", tinyPng());
        program.write("snd/hit.wav", "RIFF");
        ASSERT_TRUE(compiled.compile("language vornic\nprintr \"gfx/ball.png\"\nprintr \"snd/hit.wav\"\n"))
            << compiled.errorText();
        // Stored so that the dialog opens with this folder in emsdkPathEdit and a build with
        // default tool paths finds a compiler.
        sdk = addStandInSdk("emsdk");
        storeSdkFolder(sdk);
    }
    // Clears the stored SDK folder and any values a build saved, and resets the port to 0, so the
    // next test starts from neither.
    void TearDown() override {
        clearSettingsStore();
        setWebServerPortForTests(0);
    }

    // A stand-in SDK below the tools' folder; its environment script names it, and its server
    // says where it listens, says whether a server it knows of (by emrun.pids) still runs,
    // and stays until it is ended. Answers its path.
    QString addStandInSdk(const QString& name, const StandInBehaviour& emcc = compilerThatWritesThePage()) {
        // The compiler sits under <name>/emscripten/incoming. The build looks for it there and
        // names that path when it is missing.
        tools.add("emcc", emcc, name + "/emscripten/incoming");
        StandInBehaviour server;
        // Only the SDK's emsdk_env.sh sets VORNIC_SDK_ENVIRONMENT. A call whose recorded
        // environment holds the SDK's name therefore shows that the script was sourced from that
        // SDK before the tool ran.
        server.recordedVariables = QStringList{"VORNIC_SDK_ENVIRONMENT"};
        // A zombie (ended, not yet reaped) counts as gone, as processAlive() has it.
        server.script = "for pid in $(cat " + shellQuoted(tools.path("emrun.pids")) +
                        " 2>/dev/null); do state=$(sed 's/.*) //' /proc/$pid/stat 2>/dev/null | cut -c1); "
                        "[ -n \"$state\" ] && [ \"$state\" != Z ] && echo \"earlier server $pid still runs\"; done";
        // The server prints the line that Run passes to the log, then sleeps for a minute. It is
        // still alive when the tests check its processes and when Run or a rebuild ends it.
        server.standardOutput = "Now listening at http://127.0.0.1:" + QByteArray::number(port) + "/\n";
        server.sleepSeconds = 60;
        tools.add("emrun", server, name + "/emscripten/incoming");
        // The script exports the SDK's name, not its path, and shell-quoted. Names with spaces,
        // quotes or "$(...)" then arrive in the environment unchanged.
        tools.write(name + "/emsdk_env.sh", ("export VORNIC_SDK_ENVIRONMENT=" + shellQuoted(name) + "\n").toUtf8());
        return tools.path(name);
    }
    // The value only reaches the settings store when `stored` goes at the closing brace. The empty
    // paths in BuildStepsFailWithTheirMessages rely on the same effect.
    static void storeSdkFolder(const QString& folder) {
        WebAssemblyToolPaths stored;
        stored.emsdkPath = folder;
    }
    // The default compiler writes the page's four files named after its -o argument and records
    // the SDK variable, like the server.
    static StandInBehaviour compilerThatWritesThePage() {
        StandInBehaviour emcc;
        emcc.script = emccWritesThePage;
        emcc.recordedVariables = QStringList{"VORNIC_SDK_ENVIRONMENT"};
        return emcc;
    }

    // Opens the dialog for the program and acts inside its modal loop, then closes it.
    void openAnd(WebAssemblyAppDialog& dialog, const QString& programPath, const std::function<void()>& act) {
        // With a zero delay, the lambda runs once openForProgram's modal loop is running. act
        // therefore sees the dialog as it opened. reject then ends the loop so that openForProgram
        // returns.
        QTimer::singleShot(0, &dialog, [&] {
            act();
            dialog.reject();
        });
        // Blocks until the queued lambda has rejected the dialog. All checks made inside act have
        // therefore run when openAnd returns.
        dialog.openForProgram(programPath, compiled.vm.get(), compiled.compiler.get());
    }
    // The click starts the build, which goes on while the event loop runs. The wait polls until
    // the dialog no longer reports building, and gives up after 30 s.
    static void buildAndWait(WebAssemblyAppDialog& dialog) {
        widget<QPushButton>(dialog, "createAppBtn")->click();
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
    }
    template <class T>
    static T* widget(const QWidget& dialog, const char* name) {
        // EXPECT_NE and not ASSERT_NE, because the helper returns a value. A missing widget is
        // reported with its object name, and the pointer is still returned.
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString text(const QWidget& dialog, const char* lineEdit) {
        return widget<QLineEdit>(dialog, lineEdit)->text();
    }
    // The log's text as it is shown, one line per entry. Tests split it on '\n' to pick out the
    // lines one build added.
    static QString logText(const QWidget& dialog) { return shownText(widget<QTextEdit>(dialog, "logTextEdit")); }

    // The page "ball" titled "Ball Game", built into "out" below the program's folder without
    // assets, and the files its project then holds.
    static WebAssemblyAppSettings pageInOut() {
        // "out" is relative and is resolved below the program's folder. The page has no assets,
        // which is why templateProjectFiles has no "assets/" entries.
        WebAssemblyAppSettings options;
        options.outputFolder = "out";
        options.title = "Ball Game";
        options.fileName = "ball";
        return options;
    }
    // What a build of pageInOut leaves in the project: the template's files, program.vm, the
    // compiler's four outputs named "ball", and their copies in distributed beside index.html and
    // the full-screen image.
    const QStringList templateProjectFiles = {
        "ball.data", "ball.html", "ball.js", "ball.wasm", "build.sh", "distributed/ball.data", "distributed/ball.js",
        "distributed/ball.wasm", "distributed/fullscreen.png", "distributed/index.html", "fullscreen.png",
        "helpers.js", "helperspre.js", "run.sh", "template.html", "vornic.bc", "vornicmobile/program.vm",
        "vornicmobile/readme.txt"};

    // Every file below a folder, relative to it.
    static QStringList filesBelow(const QString& folder) {
        // QDir::Hidden is included so that dot-files, such as a temporary file a failed write left
        // behind, are listed too. Sorting makes the comparisons independent of the order the
        // iterator visits files.
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

// The form before any program is opened: the title, the 640x519 size, three tabs with the first
// one current, the button labels, sixteen resolutions starting at 640x480, a read-only log and a
// multi-selection asset list.
TEST_F(WebAssemblyDialogTest, TheFormHoldsTheTabsAndButtons) {
    WebAssemblyAppDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Create WebAssembly App");
    EXPECT_EQ(dialog.size(), QSize(640, 519));
    QTabWidget* tabs = widget<QTabWidget>(dialog, "tabs");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1), tabs->tabText(2)}),
              QStringList({"App", "Assets", "Build tools"}));
    const std::pair<const char*, const char*> buttons[] = {
        {"createAppBtn", "Create WebAssembly App"}, {"showFilesBtn", "Show Web Files"}, {"runBtn", "Run"},
        {"assetAddBtn", "Add..."}, {"assetRemoveBtn", "Remove"}, {"autoSearchButton", "Auto Search"},
        {"modeFixedBtn", "Fixed size"}, {"modeStretchBtn", "Use all space"},
        {"modeScaleBtn", "Scale and keep aspect ratio"}, {"fullscreenAllowedCheck", "Allow switching to full screen"},
        {"fullscreenResizeCheck", "Resize window on fullscreen"},
        {"fullscreenHideCursorCheck", "Hide mouse pointer on fullscreen"}};
    for (const auto& [name, label] : buttons) EXPECT_EQ(widget<QAbstractButton>(dialog, name)->text(), label) << name;
    QComboBox* resolutions = widget<QComboBox>(dialog, "resCombo");
    ASSERT_EQ(resolutions->count(), 16);
    EXPECT_EQ(resolutions->itemText(0), "640x480 (4:3)");
    EXPECT_TRUE(widget<QTextEdit>(dialog, "logTextEdit")->isReadOnly());
    EXPECT_EQ(widget<QListWidget>(dialog, "assetList")->selectionMode(), QAbstractItemView::MultiSelection);

    // Close rejects the dialog.
    bool rejected = false;
    QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
    // "buttonBox_2" is the object name of the box holding Close. Clicking Close must emit
    // rejected.
    widget<QDialogButtonBox>(dialog, "buttonBox_2")->button(QDialogButtonBox::Close)->click();
    EXPECT_TRUE(rejected);
}

// A program named "unnamed" opens with the defaults even though an option file for it exists. The
// title and file name come from its base name, the output folder is build_unnamed/ beside it, and
// the SDK comes from the store. The mode is scale, the resolution the first one, and only full
// screen is allowed. Building it leaves the option file byte for byte as it was.
TEST_F(WebAssemblyDialogTest, AnUnnamedProgramOpensWithDefaultsAndKeepsNoOptionFile) {
    // The option file has one value per line: version, output folder, title, file name, display
    // mode, resolution index, then the allowed, resize and hide-cursor flags, the built folder,
    // the asset count and the assets.
    program.write("unnamed.webassemblyoptions", "1\n/elsewhere/\nOld\nold\n0\n5\nfalse\ntrue\ntrue\n/x/\n0\n");
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("unnamed.vrnm"), [&] {
        EXPECT_EQ(text(dialog, "titleEdit"), "unnamed");
        EXPECT_EQ(text(dialog, "filenameEdit"), "unnamed");
        EXPECT_EQ(text(dialog, "outputFolderEdit"), program.path("build_unnamed/"));
        EXPECT_EQ(text(dialog, "emsdkPathEdit"), sdk);
        EXPECT_TRUE(widget<QRadioButton>(dialog, "modeScaleBtn")->isChecked());
        EXPECT_EQ(widget<QComboBox>(dialog, "resCombo")->currentIndex(), 0);
        EXPECT_TRUE(widget<QCheckBox>(dialog, "fullscreenAllowedCheck")->isChecked());
        EXPECT_FALSE(widget<QCheckBox>(dialog, "fullscreenResizeCheck")->isChecked());
        EXPECT_FALSE(widget<QCheckBox>(dialog, "fullscreenHideCursorCheck")->isChecked());
        QListWidget* assets = widget<QListWidget>(dialog, "assetList");
        ASSERT_EQ(assets->count(), 2);
        EXPECT_EQ(assets->item(0)->text(), "gfx/ball.png");
        EXPECT_EQ(assets->item(1)->text(), "snd/hit.wav");
        // Nothing has been built for this program, so neither button has a page to act on.
        EXPECT_FALSE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
        EXPECT_FALSE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
        buildAndWait(dialog);
        EXPECT_TRUE(logText(dialog).endsWith("Build succeeded")) << logText(dialog).toStdString();
    });
    EXPECT_EQ(program.read("unnamed.webassemblyoptions"),
              "1\n/elsewhere/\nOld\nold\n0\n5\nfalse\ntrue\ntrue\n/x/\n0\n");
    // The compiler's output takes the default file name "unnamed", and the project lands below
    // build_unnamed.
    EXPECT_TRUE(program.exists("build_unnamed/vornicmobile_webassembly_project/distributed/unnamed.wasm"));
}

// Version 1 with mode 1 opens as stretch. Resolution 99 falls back to index 0. The built-folder
// line is empty. The asset count says 2, but "../secret.txt" points out of the program's folder
// and is not listed, so only snd/hit.wav shows.
TEST_F(WebAssemblyDialogTest, AnOptionFileOpensIntoTheWidgets) {
    program.write("Ball.webassemblyoptions",
                  "1\n/out/\nBall Game\nball\n1\n99\nfalse\ntrue\ntrue\n\n2\nsnd/hit.wav\n../secret.txt\n");
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        EXPECT_EQ(text(dialog, "titleEdit"), "Ball Game");
        EXPECT_EQ(text(dialog, "outputFolderEdit"), "/out/");
        EXPECT_EQ(text(dialog, "filenameEdit"), "ball");
        EXPECT_TRUE(widget<QRadioButton>(dialog, "modeStretchBtn")->isChecked());
        EXPECT_FALSE(widget<QRadioButton>(dialog, "modeFixedBtn")->isChecked());
        // An index past the sixteen opens as the first.
        EXPECT_EQ(widget<QComboBox>(dialog, "resCombo")->currentIndex(), 0);
        EXPECT_FALSE(widget<QCheckBox>(dialog, "fullscreenAllowedCheck")->isChecked());
        EXPECT_TRUE(widget<QCheckBox>(dialog, "fullscreenHideCursorCheck")->isChecked());
        QListWidget* assets = widget<QListWidget>(dialog, "assetList");
        ASSERT_EQ(assets->count(), 1);
        EXPECT_EQ(assets->item(0)->text(), "snd/hit.wav");
    });

    // A version this system does not know gives the defaults.
    program.write("Ball.webassemblyoptions", "2\n/out/\nBall Game\nball\n1\n3\n");
    // The same dialog is opened again. The widgets are set afresh from the file, not kept from the
    // first opening.
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        EXPECT_EQ(text(dialog, "titleEdit"), "Ball");
        EXPECT_EQ(text(dialog, "outputFolderEdit"), program.path("build_Ball/"));
    });
}

// For each case, all four fields are set and the dialog is moved to the Assets tab before Create
// is clicked. The check must name exactly one problem, bring back the tab holding its field and
// focus that field. Fields are checked as title, output folder, file name, then SDK folder, so a
// case with several empty fields gets only the first message.
TEST_F(WebAssemblyDialogTest, ValidationNamesTheFirstMissingOrUnsafeField) {
    const char* const fetchedByName =
        "Please enter a file name without any of # ? % (the page loads its files by this name)";
    const char* const startsBadly = "Please enter a file name that starts with neither a space nor -";
    struct Case {
        QString title, output, fileName, sdkFolder;
        const char* message;
        int page;
        const char* field;
    } cases[] = {
        {"", "", "", "", "Please enter a title", 0, "titleEdit"},
        // Each value is one line of the option file.
        {"T\nX", "", "", "", "Please enter a title without line breaks", 0, "titleEdit"},
        {QString("T") + QChar(0x2029), "", "", "", "Please enter a title without line breaks", 0, "titleEdit"},
        {"T", "", "", "", "Please select an output folder to create the WebAssembly build project", 0, "outputFolderEdit"},
        {"T", "/o\r", "", "", "Please enter an output folder without line breaks", 0, "outputFolderEdit"},
        {"T", "/o", "a\nb", "/sdk", "Please enter a file name without line breaks", 0, "filenameEdit"},
        {"T", "/o", QString("a") + QChar(0x2028) + "b", "/sdk", "Please enter a file name without line breaks", 0,
         "filenameEdit"},
        {"T", "/o", "", "", "Please enter a file name (no folders)", 0, "filenameEdit"},
        {"T", "/o", "../escape", "/sdk", "Please enter a file name (no folders)", 0, "filenameEdit"},
        {"T", "/o", "a/b", "/sdk", "Please enter a file name (no folders)", 0, "filenameEdit"},
        {"T", "/o", "a\\b", "/sdk", "Please enter a file name (no folders)", 0, "filenameEdit"},
        {"T", "/o", "..", "/sdk", "Please enter a file name (no folders)", 0, "filenameEdit"},
        {"T", "/o", "a\tb", "/sdk", "Please enter a file name (no folders)", 0, "filenameEdit"},
        // The page's script fetches its files by the bare name, read as a URL.
        {"T", "/o", "a#b", "/sdk", fetchedByName, 0, "filenameEdit"},
        {"T", "/o", "a?b", "/sdk", fetchedByName, 0, "filenameEdit"},
        {"T", "/o", "100%", "/sdk", fetchedByName, 0, "filenameEdit"},
        {"T", "/o", " game", "/sdk", startsBadly, 0, "filenameEdit"},
        {"T", "/o", "-game", "/sdk", startsBadly, 0, "filenameEdit"},
        {"T", "/o", "game", "", "Please enter the path to 'Emscripten SDK folder'", 2, "emsdkPathEdit"},
    };
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        QTabWidget* tabs = widget<QTabWidget>(dialog, "tabs");
        for (const Case& c : cases) {
            widget<QLineEdit>(dialog, "titleEdit")->setText(c.title);
            widget<QLineEdit>(dialog, "outputFolderEdit")->setText(c.output);
            widget<QLineEdit>(dialog, "filenameEdit")->setText(c.fileName);
            widget<QLineEdit>(dialog, "emsdkPathEdit")->setText(c.sdkFolder);
            // Being on the Assets tab makes the expected switch back to tab 0 or 2 visible.
            tabs->setCurrentIndex(1);
            dialogs.messages.clear();
            widget<QPushButton>(dialog, "createAppBtn")->click();
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message}) << c.fileName.toStdString();
            EXPECT_EQ(tabs->currentIndex(), c.page) << c.message;
            EXPECT_EQ(dialog.focusWidget(), widget<QLineEdit>(dialog, c.field)) << c.message;
            // A refused check starts no build, so isBuilding is false right after the click.
            EXPECT_FALSE(dialog.isBuilding()) << c.fileName.toStdString();
            // Waits anyway, so that a build started by mistake cannot still be running when the
            // next case's click comes.
            ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
        }
        // Refusals appear only as message boxes; the log stays empty throughout.
        EXPECT_EQ(logText(dialog), "");
    });
    // No option file is written while the fields fail their checks.
    EXPECT_FALSE(program.exists("Ball.webassemblyoptions"));
}

// A full build driven through the dialog. It removes the previous project folder and uses the SDK
// typed into the field rather than the stored one. While it runs, the tabs and Create are off.
// Afterwards the log shows each step, the compiler has run once in the project folder, and the
// files, page, scripts and option file are checked.
TEST_F(WebAssemblyDialogTest, ABuildMakesThePageFromTheTemplateTheProgramAndItsAssets) {
    const QString project = program.path("build_Ball/vornicmobile_webassembly_project/");
    // A file the template does not have. Its absence afterwards shows that the old project folder
    // was removed whole and not overwritten.
    program.write("build_Ball/vornicmobile_webassembly_project/left-by-hand.txt", "gone after the build");
    // A second SDK whose environment script sets "typed-sdk". The recorded environment then shows
    // which SDK build.sh sourced.
    const QString typedSdk = addStandInSdk("typed-sdk");
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        widget<QLineEdit>(dialog, "emsdkPathEdit")->setText(typedSdk);
        widget<QLineEdit>(dialog, "titleEdit")->setText("Ball Game");
        widget<QLineEdit>(dialog, "filenameEdit")->setText("ball");
        widget<QRadioButton>(dialog, "modeFixedBtn")->setChecked(true);
        // Index 2 is 1024x768, which the page below shows as w=1024; h=768.
        widget<QComboBox>(dialog, "resCombo")->setCurrentIndex(2);
        widget<QCheckBox>(dialog, "fullscreenResizeCheck")->setChecked(true);
        widget<QPushButton>(dialog, "createAppBtn")->click();
        // Checked right after the click: the build runs in the background and the dialog disables
        // its inputs at once.
        EXPECT_TRUE(dialog.isBuilding());
        EXPECT_FALSE(widget<QTabWidget>(dialog, "tabs")->isEnabled());
        EXPECT_FALSE(widget<QPushButton>(dialog, "createAppBtn")->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
        // The build's own copy of the SDK folder saved it, while the dialog's is still here.
        EXPECT_EQ(storedSetting("webassembly.emsdkpath"), typedSdk);
        EXPECT_TRUE(widget<QTabWidget>(dialog, "tabs")->isEnabled());
        EXPECT_TRUE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
        EXPECT_TRUE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
    });

    std::vector<ShownLine> shown = shownLines(widget<QTextEdit>(dialog, "logTextEdit"));
    QStringList lines;
    for (const ShownLine& line : shown) lines << line.text;
    EXPECT_EQ(lines, QStringList({"Removing previous folder: " + project, "Building WebAssembly project",
                                  "Copying project template files", "Writing program.vm", "Copying asset files",
                                  "Updating webpage template", "Running: " + project + "build.sh",
                                  "Build succeeded"}));

    std::vector<StandInCall> calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The recorded folder has no trailing separator, while project ends with "/".
    EXPECT_EQ(calls[0].folder + "/", project);
    EXPECT_EQ(calls[0].arguments, emccArguments + QStringList({"ball.html", "vornic.bc"}));
    EXPECT_EQ(calls[0].environment.value("VORNIC_SDK_ENVIRONMENT"), "typed-sdk");

    const QString projectRelative = "build_Ball/vornicmobile_webassembly_project/";
    // Assets keep their paths below "assets/". The compiler's four outputs appear at the top and,
    // except the html, again in distributed beside index.html. left-by-hand.txt is gone.
    EXPECT_EQ(filesBelow(project),
              QStringList({"assets/gfx/ball.png", "assets/snd/hit.wav", "ball.data", "ball.html", "ball.js",
                           "ball.wasm", "build.sh", "distributed/ball.data", "distributed/ball.js",
                           "distributed/ball.wasm", "distributed/fullscreen.png", "distributed/index.html",
                           "fullscreen.png", "helpers.js", "helperspre.js", "run.sh", "template.html", "vornic.bc",
                           "vornicmobile/program.vm", "vornicmobile/readme.txt"}));
    EXPECT_EQ(program.read(projectRelative + "vornicmobile/program.vm"), compiled.programVm());
    EXPECT_EQ(program.read(projectRelative + "assets/gfx/ball.png"), tinyPng());
    EXPECT_EQ(program.read(projectRelative + "distributed/ball.wasm"), "wasm");
    // The full-screen image is the template's own, a different image from the ball.png asset.
    EXPECT_EQ(program.read(projectRelative + "distributed/fullscreen.png"), tinyPng(0xffffffffu));
    // The page is template.html with its placeholders filled. The title appears twice, the file
    // name appears in the script source and the comment, the mode is 'fixed', the size comes from
    // index 2, and the flags are allowed and resize on, hide off.
    EXPECT_EQ(program.read(projectRelative + "distributed/index.html"),
              "<title>Ball Game</title>\n<h1>Ball Game</h1>\n<script src=\"ball.js\"></script>\n"
              "<!-- ball -->\n"
              "<script>mode='fixed'; w=1024; h=768;\n"
              "full=true; resize=true; hide=false;</script>\n");
    // The scripts are compared with what the script functions make for the typed SDK and the file
    // name "ball".
    EXPECT_EQ(program.read(projectRelative + "build.sh"), webAssemblyBuildScript(typedSdk, "ball").toUtf8());
    EXPECT_EQ(program.read(projectRelative + "run.sh"), webAssemblyRunScript(typedSdk).toUtf8());
    // The Qt permission flags are masked, so each script must have read, write and execute for its
    // owner and nothing for group or others.
    for (const char* script : {"build.sh", "run.sh"})
        EXPECT_EQ(QFileInfo(project + script).permissions() & 0x7777,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ExeUser)
            << script;

    // The options, saved with the built folder.
    EXPECT_EQ(program.read("Ball.webassemblyoptions"),
              ("1\n" + program.path("build_Ball/") + "\nBall Game\nball\n0\n2\ntrue\ntrue\nfalse\n" + project +
               "\n2\ngfx/ball.png\nsnd/hit.wav\n")
                  .toUtf8());

    // Show Web Files shows the page; Run serves it with the stored SDK, and what the server
    // says reaches the log.
    tools.clearCalls();
    // A fresh opening reads the saved option file. Its built folder, whose page now exists, turns
    // both buttons on.
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        widget<QPushButton>(dialog, "showFilesBtn")->click();
        widget<QPushButton>(dialog, "runBtn")->click();
        EXPECT_TRUE(waitUntil([&] { return logText(dialog).contains("Now listening at"); }));
    });
    // Show Web Files points at the page in distributed, through the scripted dialogs.
    EXPECT_EQ(dialogs.shownInExplorer, QStringList{project + "distributed/index.html"});
    // Opening cleared the log, so it holds only the line the server printed.
    EXPECT_EQ(logText(dialog), "Now listening at http://127.0.0.1:" + QString::number(port) + "/\n");
    // The server is not started through a detached start. The later tests see it ended by the
    // dialog or by the next Run.
    EXPECT_TRUE(dialogs.detachedStarts.empty());
    calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tool, "emrun");
    // The server runs in distributed, with the browser opening left to the dialog, bound to the
    // loopback address on the test's port, and serving index.html.
    EXPECT_EQ(calls[0].folder, project + "distributed");
    EXPECT_EQ(calls[0].arguments,
              QStringList({"--no_browser", "--hostname=127.0.0.1", "--port=" + QString::number(port), "index.html"}));
    // Run sources the SDK the build saved, "typed-sdk", not the "emsdk" stored in SetUp.
    EXPECT_EQ(calls[0].environment.value("VORNIC_SDK_ENVIRONMENT"), "typed-sdk");
}

// A compiler that exits with 2 and an error text. The option file names an earlier built folder
// whose page exists, so Run is on at opening. The failed build turns Show Web Files and Run off
// and Create back on. The log ends with the compiler's stderr and the failure lines, the last one
// in dark red, and the option file no longer names the old folder.
TEST_F(WebAssemblyDialogTest, AFailingCompilerFailsTheBuildWithItsText) {
    StandInBehaviour failing;
    failing.exitCode = 2;
    failing.standardError = "emcc: error: undefined symbol: main\n";
    // The failing SDK becomes the stored one, which the dialog puts in its field on opening.
    storeSdkFolder(addStandInSdk("failing-sdk", failing));
    TestFolder earlier;
    earlier.write("distributed/index.html", "<html/>");
    // Mode 2, resolution 0, and the earlier folder with "/" as the built folder, followed by zero
    // assets.
    program.write("Ball.webassemblyoptions", "1\n" + program.path("out").toUtf8() +
                                                 "\nBall\nball\n2\n0\ntrue\nfalse\nfalse\n" + earlier.path().toUtf8() +
                                                 "/\n0\n");
    const QString project = program.path("out/vornicmobile_webassembly_project/");
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        EXPECT_TRUE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
        buildAndWait(dialog);
        EXPECT_FALSE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
        EXPECT_FALSE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
        EXPECT_TRUE(widget<QPushButton>(dialog, "createAppBtn")->isEnabled());
    });
    // The compiler's stderr, followed by an empty line, is followed by "Build failed", the
    // script's path with "failed." and the exit code on its own line.
    EXPECT_TRUE(logText(dialog).endsWith("Running: " + project + "build.sh\nemcc: error: undefined symbol: main\n\n"
                                          "Build failed\n" + project + "build.sh failed.\nExit code: 2"))
        << logText(dialog).toStdString();
    std::vector<ShownLine> shown = shownLines(widget<QTextEdit>(dialog, "logTextEdit"));
    EXPECT_EQ(shown.back().colour, QColor(Qt::darkRed));
    // The build stops after the failed compiler, before the step that fills distributed, so that
    // folder is not there.
    EXPECT_FALSE(program.exists("out/vornicmobile_webassembly_project/distributed"));
    // The failed build forgets the folder recorded before.
    EXPECT_TRUE(program.read("Ball.webassemblyoptions").contains("\nfalse\n\n0\n"));
}

// The build function alone, on this thread: its failures and the page's placeholders.
TEST_F(WebAssemblyDialogTest, BuildStepsFailWithTheirMessages) {
    // The build is called directly with a recording logger. No dialog or thread is involved, so
    // each call's lines and exception can be checked as soon as it returns.
    WebAssemblyAppSettings options;
    options.outputFolder = program.path("out");
    options.title = "T";
    options.fileName = "game";
    const QString project = program.path("out/vornicmobile_webassembly_project/");
    RecordingLogger log;
    // Gives the runtime_error's text, or "" when the build returns. The log is cleared at the
    // start and not at the end, so after a call it holds that call's lines alone.
    auto failure = [&](const WebAssemblyAppSettings& o, const WebAssemblyToolPaths& paths = WebAssemblyToolPaths())
        -> std::string {
        log.lines.clear();
        try {
            buildWebAssemblyProject(o, paths, *compiled.vm, *compiled.compiler, log);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    // The folder ends with "/", so names are appended directly. removed("") removes the whole
    // webassembly folder.
    const QString templateFolder = app.path("Standalone/webassembly/");
    // name is captured by value, so each returned lambda keeps its own name after removed has
    // returned.
    auto removed = [&](const QString& name) { return [&, name] { QDir(templateFolder + name).removeRecursively(); }; };
    const std::string incomplete = "The player template is missing or incomplete";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string expected;
        QString missing;  // the log's one error line, its last: what was missing; "" for none
    } cases[] = {
        {"succeeds", [] {}, "", ""},
        {"a script's name taken by a folder", [&] { app.write("Standalone/webassembly/build.sh/x", "x"); },
         "Unable to create batch file: " + (project + "build.sh").toStdString() + ": Not a regular file", ""},
        {"run.sh cannot be written", [&] { app.write("Standalone/webassembly/run.sh/x", "x"); },
         "Unable to create batch file: " + (project + "run.sh").toStdString() + ": Not a regular file", ""},
        // What the build needs from the template is looked for before anything is written.
        {"no template", removed(""), incomplete, "Folder not found: " + templateFolder},
        {"no vornicmobile folder", removed("vornicmobile"), incomplete,
         "Folder not found: " + templateFolder + "vornicmobile/"},
        {"no page", [&] { QFile::remove(templateFolder + "template.html"); }, incomplete,
         "File not found: " + templateFolder + "template.html"},
        {"no helpers", [&] { QFile::remove(templateFolder + "helpers.js"); }, incomplete,
         "File not found: " + templateFolder + "helpers.js"},
        {"no player, nor full-screen image", [&] {
             // Both files are gone, yet only vornic.bc is named: the check stops at its first
             // missing file, and vornic.bc comes before fullscreen.png.
             QFile::remove(templateFolder + "vornic.bc");
             QFile::remove(templateFolder + "fullscreen.png");
         }, incomplete, "File not found: " + templateFolder + "vornic.bc"},
        {"no full-screen image", [&] { QFile::remove(templateFolder + "fullscreen.png"); }, incomplete,
         "File not found: " + templateFolder + "fullscreen.png"},
    };
    // Each case starts from a freshly written template and no out folder, so one case's damage
    // cannot reach the next.
    for (const Case& c : cases) {
        QDir(app.path("Standalone")).removeRecursively();
        app.writeTemplate(TemporaryAppFolder::webAssemblyTemplate());
        QDir(program.path("out")).removeRecursively();
        c.arrange();
        EXPECT_EQ(failure(options), c.expected) << c.name;
        // Cases without a missing part log no error line. Those with one log exactly one, as their
        // last line, and leave no out folder, because the template is checked before anything is
        // written.
        if (c.missing.isEmpty()) {
            EXPECT_EQ(log.errorTexts(), std::vector<std::string>()) << c.name << "\n" << log.joined();
            continue;
        }
        EXPECT_EQ(log.errorTexts(), std::vector<std::string>{c.missing.toStdString()}) << c.name;
        EXPECT_EQ(log.texts().back(), c.missing.toStdString()) << c.name;
        EXPECT_FALSE(program.exists("out")) << c.name;
    }

    // An SDK folder without the compiler, which the script would run: its line, and the
    // build stops before anything is written.
    app.writeTemplate(TemporaryAppFolder::webAssemblyTemplate());
    TestFolder emptySdk;
    {
        // The block ends `empty` right after the call, so its empty SDK folder is what the store
        // holds until storeSdkFolder puts the fixture's back.
        WebAssemblyToolPaths empty;  // saved when it goes
        empty.emsdkPath = emptySdk.path();
        EXPECT_EQ(failure(options, empty), "The Emscripten SDK's compiler is missing");
    }
    storeSdkFolder(sdk);
    // The log still holds the empty-SDK call's lines, because failure clears the log only when it
    // starts.
    EXPECT_EQ(log.errorTexts(),
              std::vector<std::string>{"File not found: " + emptySdk.path("emscripten/incoming/emcc").toStdString()});
    EXPECT_FALSE(program.exists("out"));

    // Sixteen resolutions give indices 0 to 15. Both 16 and -1 are refused with their number in
    // the text.
    options.resolutionIndex = 16;
    EXPECT_EQ(failure(options), "Invalid resolution: 16");
    options.resolutionIndex = -1;
    EXPECT_EQ(failure(options), "Invalid resolution: -1");
}

// The scripts are written whole or not at all, and what stands in their way is named: a disk
// that fills up once the compiler has run (a file-size limit from its "Running: " line on,
// run.sh being the largest file written after it), and FIFOs that are refused at once.
TEST_F(WebAssemblyDialogTest, AScriptThatCannotBeWrittenWholeFailsTheBuildWithTheReason) {
    // A deep SDK folder makes run.sh, which names it three times, larger than the rest.
    const QString deepSdk = addStandInSdk(QString(200, 'a') + "/" + QString(200, 'b') + "/" + QString(200, 'c'));
    // Each of the three parts is 200 characters long, so the SDK path is over 600 characters.
    // run.sh names it three times, so the script comes out at more than 2000 bytes.
    WebAssemblyToolPaths paths;
    paths.emsdkPath = deepSdk;
    WebAssemblyAppSettings options;
    options.outputFolder = program.path("out");
    options.title = "T";
    options.fileName = "game";
    const QString project = program.path("out/vornicmobile_webassembly_project/");
    const int runScriptSize = webAssemblyRunScript(deepSdk).toUtf8().size();
    ASSERT_GT(runScriptSize, 2000);

    // A logger that sets a file-size limit when the "Running: " line arrives, leaving every file
    // written before it unlimited. It is set 100 bytes below run.sh's size. run.sh is the largest
    // file written after that line, so it is the one whose write fails with "File too large".
    class LimitingLogger final : public ILogger {
    public:
        explicit LimitingLogger(rlim_t bytes) : bytes(bytes) {}
        void info(const std::string& text) override {
            if (text.rfind("Running: ", 0) == 0) limit.emplace(bytes);
        }
        void warn(const std::string&) override {}
        void error(const std::string&) override {}
        std::optional<FileSizeLimit> limit;

    private:
        rlim_t bytes;
    } logger(rlim_t(runScriptSize - 100));
    std::string failure;
    try {
        buildWebAssemblyProject(options, paths, *compiled.vm, *compiled.compiler, logger);
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    // Lifts the limit before the checks, so reading and listing files afterwards are not affected
    // by it.
    logger.limit.reset();
    EXPECT_EQ(failure, "Unable to create batch file: " + (project + "run.sh").toStdString() + ": File too large");
    // index.html exists: it was written after the compiler ran and before run.sh.
    EXPECT_TRUE(QFileInfo::exists(project + "distributed/index.html"));
    EXPECT_FALSE(QFileInfo::exists(project + "run.sh"));
    for (const QString& file : filesBelow(project))
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith('.')) << file.toStdString();  // no new file left

    // Each script's name is taken by a FIFO the test holds open. The build must refuse it as "Not
    // a regular file", leave it a FIFO and write nothing into it. No compiler call for build.sh
    // and one for run.sh shows that build.sh is written before the compiler runs and run.sh after.
    for (const char* script : {"build.sh", "run.sh"}) {
        SCOPED_TRACE(script);
        QDir(program.path("out")).removeRecursively();
        QDir().mkpath(project);
        HeldFifo fifo((project + script).toStdString());
        ASSERT_TRUE(fifo.ready());
        tools.clearCalls();
        RecordingLogger log;
        try {
            buildWebAssemblyProject(options, paths, *compiled.vm, *compiled.compiler, log);
            ADD_FAILURE() << "built";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "Unable to create batch file: " + (project + script).toStdString() + ": Not a regular file");
        }
        EXPECT_TRUE(fifo.stillAFifo());
        EXPECT_EQ(fifo.received(), "");
        EXPECT_EQ(tools.calls().size(), std::string(script) == "build.sh" ? 0u : 1u);
    }
}

// The template holds only placeholders. Modes 0, 1 and 2 give fixed, stretch and scale, and an
// unknown mode such as 7 gives scale. Indices map to sizes, for example 3 to 1152x864 and 15 to
// 2560x1600. Flags appear as true or false.
TEST_F(WebAssemblyDialogTest, ThePageShowsTheDisplayModeResolutionAndFlags) {
    app.write("Standalone/webassembly/template.html",
              "[DISPLAYMODE] [DISPLAYWIDTH]x[DISPLAYHEIGHT] [FULLSCREENALLOWED] [FULLSCREENRESIZE] "
              "[FULLSCREENHIDECURSOR] [TITLE] [FILENAME]");
    struct Case {
        int displayMode, resolutionIndex;
        bool allowed, resize, hide;
        QString title, fileName;
        QByteArray page;
    } cases[] = {
        {0, 0, true, false, false, "T", "f", "fixed 640x480 true false false T f"},
        {1, 15, false, true, false, "T", "f", "stretch 2560x1600 false true false T f"},
        {2, 8, false, false, true, "T", "f", "scale 1920x1080 false false true T f"},
        {7, 3, true, true, true, "T", "f", "scale 1152x864 true true true T f"},
        // Filled in one pass: a title or file name naming a placeholder keeps it, as text.
        {2, 0, true, false, false, "[FILENAME]", "x[TITLE]",
         "scale 640x480 true false false &#x5B;FILENAME&#x5D; x&#x5B;TITLE&#x5D;"},
    };
    for (const Case& c : cases) {
        WebAssemblyAppSettings o;
        o.outputFolder = "out";  // below the program's folder
        o.displayMode = c.displayMode;
        o.resolutionIndex = c.resolutionIndex;
        o.fullscreenAllowed = c.allowed;
        o.fullscreenResize = c.resize;
        o.fullscreenHideCursor = c.hide;
        o.title = c.title;
        o.fileName = c.fileName;
        RecordingLogger log;
        // Each case builds into the same "out" folder, which the build replaces, so the page read
        // is always that case's own.
        buildWebAssemblyProject(o, WebAssemblyToolPaths(), *compiled.vm, *compiled.compiler, log);
        EXPECT_EQ(program.read("out/vornicmobile_webassembly_project/distributed/index.html"), c.page);
    }
}

// A template copied from a system that ignores case: the page, the compiler's files and the
// program's folder in any case, in twin folders. The project has them in the build's own
// spelling, which the compiler's command line names.
TEST_F(WebAssemblyDialogTest, TemplateNamesInAnyCaseAndTwinFoldersAreFound) {
    // The template is rewritten with its names in other cases. Some of them land in twin folders,
    // such as "STANDALONE/webassembly" and "standalone/WEBASSEMBLY", beside the untouched
    // "Standalone/webassembly".
    QDir(app.path("Standalone")).removeRecursively();
    TemplateFiles files;
    for (const auto& [path, bytes] : TemporaryAppFolder::webAssemblyTemplate()) {
        QString spelt = path;
        // Each replace only changes the path it names, so the other template files keep their
        // usual spelling.
        spelt.replace("Standalone/webassembly/template.html", "Standalone/WebAssembly/Template.HTML")
            .replace("Standalone/webassembly/helpers.js", "STANDALONE/webassembly/Helpers.JS")
            .replace("Standalone/webassembly/vornicmobile/", "standalone/WEBASSEMBLY/VornicMobile/")
            .replace("Standalone/webassembly/fullscreen.png", "standalone/WEBASSEMBLY/FullScreen.png");
        files.push_back({spelt, bytes});
    }
    app.writeTemplate(files);
    RecordingLogger log;
    ASSERT_NO_THROW(buildWebAssemblyProject(pageInOut(), WebAssemblyToolPaths(), *compiled.vm, *compiled.compiler, log))
        << log.joined();
    EXPECT_EQ(log.errorTexts(), std::vector<std::string>());
    const QString project = program.path("out/vornicmobile_webassembly_project/");
    // The project holds exactly the usual file list, in the build's own spelling, whatever case
    // the template used.
    EXPECT_EQ(filesBelow(project), templateProjectFiles);
    EXPECT_TRUE(program.read("out/vornicmobile_webassembly_project/distributed/index.html")
                    .startsWith("<title>Ball Game</title>"));
    EXPECT_EQ(program.read("out/vornicmobile_webassembly_project/vornicmobile/program.vm"), compiled.programVm());
}

// Two unpacked copies of the system side by side, their folders differing only in case: each
// build takes its template from its own application folder alone.
TEST_F(WebAssemblyDialogTest, TheTemplateComesFromItsOwnApplicationFolderOnly) {
    // Two copies of the template side by side in "vornic" and "Vornic". The other copy's files
    // carry a marker text and two extra files of its own. VORNIC_APP_DIR names the lower-case
    // copy.
    TestFolder side;
    ScopedEnvironment environment;
    for (const auto& [path, bytes] : TemporaryAppFolder::webAssemblyTemplate()) side.write("vornic/" + path, bytes);
    for (const auto& [path, bytes] : TemporaryAppFolder::webAssemblyTemplate())
        side.write("Vornic/" + path, "the other installation's " + bytes);
    side.write("Vornic/Standalone/webassembly/other.js", "the other installation's own file");
    side.write("Vornic/Standalone/webassembly/vornicmobile/other.txt", "the other installation's own file");
    environment.set("VORNIC_APP_DIR", side.path("vornic"));
    const WebAssemblyAppSettings options = pageInOut();
    RecordingLogger log;
    ASSERT_NO_THROW(buildWebAssemblyProject(options, WebAssemblyToolPaths(), *compiled.vm, *compiled.compiler, log))
        << log.joined();
    const QString project = program.path("out/vornicmobile_webassembly_project/");
    EXPECT_EQ(filesBelow(project), templateProjectFiles);
    for (const QString& file : filesBelow(project))
        EXPECT_FALSE(program.read("out/vornicmobile_webassembly_project/" + file).contains("other installation"))
            << file.toStdString();
    // helpers.js holds exactly the own template's text.
    EXPECT_EQ(program.read("out/vornicmobile_webassembly_project/helpers.js"), "// helpers\n");

    // Without a template of its own, the build stops there, though the other one has one.
    QDir(side.path("vornic/Standalone")).removeRecursively();
    QDir(program.path("out")).removeRecursively();
    log.lines.clear();
    EXPECT_THROW(buildWebAssemblyProject(options, WebAssemblyToolPaths(), *compiled.vm, *compiled.compiler, log),
                 std::runtime_error);
    EXPECT_EQ(log.errorTexts(),
              std::vector<std::string>{("Folder not found: " + side.path("vornic/Standalone/webassembly/")).toStdString()});
    EXPECT_FALSE(program.exists("out"));
}

// A build that cannot go ahead keeps the last good page, which Show Web Files and Run still
// offer: an asset gone, an asset that is a link out of the program's folder (which the copy
// would refuse), a compiler this user cannot run (root neither). The line names the file and
// the reason; "Removing previous folder" is said only when there is one.
TEST_F(WebAssemblyDialogTest, ABuildThatCannotGoAheadKeepsTheLastGoodPage) {
    // Each case spoils one input after a first good build, builds again and mends the input. The
    // failed build must add only its three lines and leave both buttons on. Finally, Show Web
    // Files still shows the page from the first build.
    const QString project = program.path("build_Ball/vornicmobile_webassembly_project/");
    const QString emcc = sdk + "/emscripten/incoming/emcc";
    TestFolder elsewhere;
    elsewhere.write("secret.wav", "secret");
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
        QStringList lines;
    };
    const Case cases[] = {
        {"an asset gone", [&] { QFile::remove(program.path("snd/hit.wav")); },
         [&] { program.write("snd/hit.wav", "RIFF"); },
         {"File not found: " + program.path("snd/hit.wav"), "Build failed", "An asset file is missing"}},
        {"an asset that leads out",
         [&] {
             QFile::remove(program.path("snd/hit.wav"));
             QFile::link(elsewhere.path("secret.wav"), program.path("snd/hit.wav"));
         },
         [&] {
             QFile::remove(program.path("snd/hit.wav"));
             program.write("snd/hit.wav", "RIFF");
         },
         {"Not inside " + program.path() + "/: " + program.path("snd/hit.wav"), "Build failed",
          "An asset file cannot be copied"}},
        {"a compiler without its execute bits", [&] { QFile::setPermissions(emcc, QFile::ReadOwner | QFile::WriteOwner); },
         [&] { QFile::setPermissions(emcc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); },
         {"Could not start " + emcc + ": Permission denied", "Build failed",
          "The Emscripten SDK's compiler cannot be started"}},
    };
    WebAssemblyAppDialog dialog;
    QStringList afterFirst;
    // The first build has no previous folder, so its log starts with "Building WebAssembly
    // project" and has no "Removing previous folder" line.
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        buildAndWait(dialog);
        afterFirst = logText(dialog).split('\n');
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The line count before each build, so that only the lines that build added are
            // compared.
            const int before = logText(dialog).split('\n').size();
            c.spoil();
            buildAndWait(dialog);
            // The failure's lines come first, with no "Removing previous folder" before them,
            // because the cause is found before the old folder is touched.
            EXPECT_EQ(logText(dialog).split('\n').mid(before), c.lines);
            EXPECT_TRUE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
            EXPECT_TRUE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
            c.mend();
        }
        widget<QPushButton>(dialog, "showFilesBtn")->click();
    });
    EXPECT_EQ(afterFirst.first(), "Building WebAssembly project");
    EXPECT_EQ(afterFirst.last(), "Build succeeded");
    EXPECT_EQ(dialogs.shownInExplorer, QStringList{project + "distributed/index.html"});
    // The asset copy from the first build is still the original one, so the failed builds removed
    // nothing.
    EXPECT_EQ(program.read("build_Ball/vornicmobile_webassembly_project/assets/snd/hit.wav"), "RIFF");
    // Ball.wasm: the file name defaults to the program's name "Ball".
    EXPECT_EQ(program.read("build_Ball/vornicmobile_webassembly_project/distributed/Ball.wasm"), "wasm");
    EXPECT_TRUE(program.read("Ball.webassemblyoptions").contains(project.toUtf8()));
}

// A template that puts the title where no escape is sure of (a javascript: URL's code) is
// refused at the check with its line, before the last good page is removed or anything runs.
TEST_F(WebAssemblyDialogTest, ATemplateThatWouldRunTheTitleIsRefusedAndTheLastGoodPageStays) {
    // After a good build, the template is changed so that its third line places [TITLE] inside a
    // javascript: link. The line count treats "\r\n" as one break. The next build must refuse with
    // that line's number, run no tool and keep the old page.
    const QString projectRelative = "build_Ball/vornicmobile_webassembly_project/";
    WebAssemblyAppDialog dialog;
    QStringList afterFirst, afterSecond;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        buildAndWait(dialog);
        afterFirst = logText(dialog).split('\n');
        app.write("Standalone/webassembly/template.html",
                  "<title>[TITLE]</title>\r\n<h1>[TITLE]</h1>\n<a href=\"javascript:start('[FILENAME]', [TITLE])\">\n");
        tools.clearCalls();
        buildAndWait(dialog);
        afterSecond = logText(dialog).split('\n').mid(afterFirst.size());
        EXPECT_TRUE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
    });
    EXPECT_EQ(afterFirst.last(), "Build succeeded");
    EXPECT_EQ(afterSecond,
              QStringList({"Build failed",
                           "The template puts [TITLE] where the browser would run it: template.html line 3"}));
    // No tool was called, so the refusal came before the compiler.
    EXPECT_TRUE(tools.calls().empty());
    EXPECT_EQ(program.read(projectRelative + "distributed/Ball.wasm"), "wasm");
    // The old page, titled with the default "Ball", is still in place.
    EXPECT_TRUE(program.read(projectRelative + "distributed/index.html").startsWith("<title>Ball</title>"));
}

// A build cut short (the IDE killed, a crash) leaves no record of an output: before anything
// is removed the option file stops naming the last page, so the next opening, from the file as
// the cut build left it, has Show Web Files and Run off.
TEST_F(WebAssemblyDialogTest, ABuildCutShortLeavesNoRecordOfItsOutput) {
    // The second build's compiler waits for a "go" file. The test can then read the option file
    // while that build is in progress and compare it with the file after the build.
    const QString project = program.path("build_Ball/vornicmobile_webassembly_project/");
    WebAssemblyAppDialog dialog;
    QByteArray whileBuilding;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        buildAndWait(dialog);
        ASSERT_TRUE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
        ASSERT_TRUE(program.read("Ball.webassemblyoptions").contains(project.toUtf8()));
        // The next build's compiler waits until the test has read the option file.
        StandInBehaviour waiting = compilerThatWritesThePage();
        // The wait loop is put before the script that writes the page, so the page's files appear
        // only once "go" exists.
        waiting.script = "while [ ! -e " + shellQuoted(tools.path("go")) + " ]; do sleep 0.05; done\n" + waiting.script;
        tools.add("emcc", waiting, "emsdk/emscripten/incoming");
        widget<QPushButton>(dialog, "createAppBtn")->click();
        ASSERT_TRUE(waitUntil([&] { return logText(dialog).contains("Running: " + project + "build.sh"); }));
        whileBuilding = program.read("Ball.webassemblyoptions");
        tools.write("go", "");
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
    });
    // Mid-build, the file no longer names the project, though the previous build had recorded it.
    EXPECT_FALSE(whileBuilding.contains(project.toUtf8())) << whileBuilding.toStdString();
    EXPECT_TRUE(program.read("Ball.webassemblyoptions").contains(project.toUtf8()));  // recorded once it succeeded

    // A second program whose option file is the mid-build copy. It stands for reopening after a
    // build that never finished.
    program.write("Cut.vrnm", "language vornic\nprintr 1\n");
    program.write("Cut.webassemblyoptions", whileBuilding);
    WebAssemblyAppDialog next;
    openAnd(next, program.path("Cut.vrnm"), [&] {
        EXPECT_FALSE(widget<QPushButton>(next, "showFilesBtn")->isEnabled());
        EXPECT_FALSE(widget<QPushButton>(next, "runBtn")->isEnabled());
    });
}

// Build, Run, then build again: the server serving the folder the build replaces is ended
// first, and the log says so; another project's build leaves it alone; Run starts it again.
TEST_F(WebAssemblyDialogTest, RebuildingTheServedProjectEndsItsServerFirst) {
    // Run's server serves the project. A build into another folder leaves it running. Rebuilding
    // the served project ends it before the old folder is removed, and logs a line naming the
    // folder. A new Run starts a fresh server.
    const QString project = program.path("build_Ball/vornicmobile_webassembly_project/");
    WebAssemblyAppDialog dialog;
    QStringList lines;
    std::vector<long> served, servedAgain;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        buildAndWait(dialog);
        widget<QPushButton>(dialog, "runBtn")->click();
        // The server counts as running once two emrun processes are recorded. Their ids are kept
        // to check later whether they are alive.
        ASSERT_TRUE(waitUntil([&] { return tools.pids("emrun").size() == 2; }));
        served = tools.pids("emrun");
        ASSERT_TRUE(waitUntil([&] { return logText(dialog).contains("Now listening at"); }));

        // Another project's build leaves the server alone.
        const QString elsewhere = program.path("elsewhere");
        // Another output folder means another project, so this build must not touch the server.
        widget<QLineEdit>(dialog, "outputFolderEdit")->setText(elsewhere);
        buildAndWait(dialog);
        for (long pid : served) EXPECT_TRUE(processAlive(pid)) << pid;
        widget<QLineEdit>(dialog, "outputFolderEdit")->setText(program.path("build_Ball/"));

        const int before = logText(dialog).split('\n').size();
        widget<QPushButton>(dialog, "createAppBtn")->click();
        // Checked right after the click, without waiting, so the server has to be gone before the
        // click returns.
        for (long pid : served) EXPECT_FALSE(processAlive(pid)) << pid;  // before the build runs
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
        lines = logText(dialog).split('\n').mid(before);

        tools.clearCalls();
        widget<QPushButton>(dialog, "runBtn")->click();
        // A new pair of ids, different from the first server's.
        ASSERT_TRUE(waitUntil([&] { return tools.pids("emrun").size() == 2 && tools.pids("emrun") != served; }));
        servedAgain = tools.pids("emrun");
    });
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 2), QStringList({"Stopping the web server, which serves the folder this build replaces: " +
                                                project,
                                            "Removing previous folder: " + project}));
    EXPECT_EQ(lines.last(), "Build succeeded");
    EXPECT_FALSE(logText(dialog).contains("Traceback"));
    for (long pid : servedAgain) EXPECT_TRUE(processAlive(pid)) << pid;
}

// The served folder reached by another path: an output folder that is a link to the served
// one's, or that names it with "." and ".." steps. The folders are compared as the file system
// finds them, so the server is ended before its folder goes.
TEST_F(WebAssemblyDialogTest, RebuildingTheServedProjectByAnotherPathEndsItsServerFirst) {
    // Two outputs reach the served folder by other paths: a link to build_Ball, and a path with
    // "..", "." steps. The stop line names the served folder as first built. The removal line uses
    // the spelling that was typed.
    const QString project = program.path("build_Ball/vornicmobile_webassembly_project/");
    ASSERT_TRUE(QFile::link(program.path("build_Ball"), program.path("linked")));
    program.makeFolder("gfx/deeper");
    for (const QString& output : {program.path("linked"), program.path("gfx/deeper/../../build_Ball/.")}) {
        SCOPED_TRACE(output.toStdString());
        const QString rebuilt = output + "/vornicmobile_webassembly_project/";
        WebAssemblyAppDialog dialog;
        QStringList lines;
        std::vector<long> served;
        openAnd(dialog, program.path("Ball.vrnm"), [&] {
            // Every pass first builds and serves through the plain path, so the server to be ended
            // is that pass's own.
            widget<QLineEdit>(dialog, "outputFolderEdit")->setText(program.path("build_Ball"));
            buildAndWait(dialog);
            widget<QPushButton>(dialog, "runBtn")->click();
            // served starts empty in each pass, so the first wait needs only two ids that are new.
            ASSERT_TRUE(waitUntil([&] { return tools.pids("emrun").size() == 2 && tools.pids("emrun") != served; }));
            served = tools.pids("emrun");
            ASSERT_TRUE(waitUntil([&] { return logText(dialog).contains("Now listening at"); }));

            widget<QLineEdit>(dialog, "outputFolderEdit")->setText(output);
            const int before = logText(dialog).split('\n').size();
            widget<QPushButton>(dialog, "createAppBtn")->click();
            for (long pid : served) EXPECT_FALSE(processAlive(pid)) << pid;  // before the build runs
            ASSERT_TRUE(waitUntil([&] { return !dialog.isBuilding(); }, 30000));
            lines = logText(dialog).split('\n').mid(before);
        });
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.mid(0, 2), QStringList({"Stopping the web server, which serves the folder this build replaces: " +
                                                    project,
                                                "Removing previous folder: " + rebuilt}));
        EXPECT_EQ(lines.last(), "Build succeeded");
        EXPECT_FALSE(logText(dialog).contains("Traceback"));
        EXPECT_TRUE(program.exists("build_Ball/vornicmobile_webassembly_project/distributed/index.html"));
    }
}

// Every value of a crafted option file stays a value: the build runs the stand-in compiler
// and nothing else, and writes only inside the project folder.
TEST_F(WebAssemblyDialogTest, ACraftedOptionFileBuildsCleanlyAndRunsNothingElse) {
    const QString hostile = "$(touch pwned); `touch pwned` 'q' \"d\" & x";
    storeSdkFolder(addStandInSdk("sdk " + hostile));
    program.makeFolder("a");
    // A ".." step through an existing folder, so the output resolves to "out <text>" beside "a".
    const QString output = program.path("a/../out " + hostile);
    // The title has "[FILENAME]" appended. The built folder is "elsewhere". Of the three assets,
    // only gfx/ball.png lies inside the program's folder, and only it is copied.
    program.write("Ball.webassemblyoptions",
                  ("1\n" + output + "\n" + hostile + "[FILENAME]\n" + hostile + "\n2\n0\ntrue\nfalse\nfalse\n" +
                   program.path("elsewhere") + "\n3\n../secret.txt\n/etc/passwd\ngfx/ball.png\n")
                      .toUtf8());
    const QStringList before = filesBelow(program.path());
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] { buildAndWait(dialog); });
    ASSERT_TRUE(logText(dialog).endsWith("Build succeeded")) << logText(dialog).toStdString();

    std::vector<StandInCall> calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, emccArguments + QStringList({hostile + ".html", "vornic.bc"}));
    const QString project = "out " + hostile + "/vornicmobile_webassembly_project/";
    for (const QString& file : filesBelow(program.path())) {
        // The option file is rewritten by the build, so it is the one changed file allowed outside
        // the project.
        if (before.contains(file) || file == "Ball.webassemblyoptions") continue;
        EXPECT_TRUE(file.startsWith(project)) << file.toStdString();
    }
    EXPECT_TRUE(program.exists(project + "distributed/" + hostile + ".wasm"));
    EXPECT_TRUE(program.exists(project + "assets/gfx/ball.png"));
    EXPECT_FALSE(program.exists(project + "assets/etc/passwd"));
    for (const TestFolder* folder : std::initializer_list<const TestFolder*>{&program, &tools, &app})
        for (const QString& file : filesBelow(folder->path()))
            EXPECT_FALSE(file.endsWith("pwned")) << file.toStdString();
}

// After assetRemoveBtn drops the selected snd/hit.wav, the scripted answers are used in the order
// the choosers open: output folder, a cancelled SDK choice (""), an SDK folder, then two files
// separated by a newline. Only the file inside the program's folder is added, listed relative to
// that folder.
TEST_F(WebAssemblyDialogTest, TheChoosersFillTheirFieldsAndTheAssetList) {
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        QListWidget* assets = widget<QListWidget>(dialog, "assetList");
        assets->item(1)->setSelected(true);
        widget<QPushButton>(dialog, "assetRemoveBtn")->click();
        dialogs.answers = {"/chosen/output", "", "/chosen/sdk", program.path("snd/hit.wav") + "\n/elsewhere/a.png"};
        widget<QPushButton>(dialog, "outputFolderButton")->click();
        widget<QPushButton>(dialog, "emsdkPathButton")->click();  // cancelled: the field stays
        widget<QPushButton>(dialog, "emsdkPathButton")->click();
        widget<QPushButton>(dialog, "assetAddBtn")->click();
        EXPECT_EQ(text(dialog, "outputFolderEdit"), "/chosen/output");
        EXPECT_EQ(text(dialog, "emsdkPathEdit"), "/chosen/sdk");
        ASSERT_EQ(assets->count(), 2);
        EXPECT_EQ(assets->item(1)->text(), "snd/hit.wav");
    });
    // Four dialogs are recorded, the cancelled one included. Each folder chooser starts at its
    // field's current value.
    ASSERT_EQ(dialogs.dialogs.size(), 4u);
    EXPECT_EQ(dialogs.dialogs[0].title, "Select output folder");
    EXPECT_EQ(dialogs.dialogs[0].text, program.path("build_Ball/"));
    EXPECT_EQ(dialogs.dialogs[1].title, "Select directory");
    EXPECT_EQ(dialogs.dialogs[1].text, sdk);
    // The fourth dialog is the multi-file chooser for assets.
    EXPECT_EQ(dialogs.dialogs[3].kind, IdeDialogKind::OpenFiles);
    EXPECT_EQ(dialogs.dialogs[3].title, "Select file(s) to add");
}

// With a folder stored, Auto Search puts that folder back in the field. It ignores both the typed
// text and EMSDK and logs nothing. With the store empty, opening runs the search, which finds
// EMSDK's folder and adds a trailing "/". Opening does not save that folder to the store.
TEST_F(WebAssemblyDialogTest, AutoSearchLooksOnlyWhenNoFolderIsStoredAndShowsTheStoredOne) {
    // An executable named emsdk in found-sdk, so that EMSDK names a folder the search accepts.
    tools.add("emsdk", StandInBehaviour(), "found-sdk");
    ScopedEnvironment environment;
    environment.set("EMSDK", tools.path("found-sdk"));
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        widget<QLineEdit>(dialog, "emsdkPathEdit")->setText("/typed/since/opening");
        widget<QPushButton>(dialog, "autoSearchButton")->click();
        EXPECT_EQ(text(dialog, "emsdkPathEdit"), sdk);
        EXPECT_EQ(logText(dialog), "");
    });

    // Opening searches for an empty stored folder; its lines go with the log's clearing.
    clearSettingsStore();
    WebAssemblyAppDialog searching;
    openAnd(searching, program.path("Ball.vrnm"), [&] {
        EXPECT_EQ(text(searching, "emsdkPathEdit"), tools.path("found-sdk") + "/");
        EXPECT_EQ(logText(searching), "");
    });
    EXPECT_EQ(storedSetting("webassembly.emsdkpath"), "");
}

// A recorded page that is not there leaves Show Web Files and Run off; one that goes while the
// dialog is open is named by Show Web Files. Run serves the recorded folder's page and runs none
// of its scripts.
TEST_F(WebAssemblyDialogTest, ShowWebFilesWithoutAPageShowsItsPathAndRunNeverRunsTheRecordedFolder) {
    // The recorded folder holds run.sh scripts that would create "ran" if they were run. Without
    // index.html both buttons are off. With it both are on. Removing the page while the dialog is
    // open makes Show Web Files give a message with its path. Run still serves distributed through
    // emrun, and neither script runs.
    TestFolder recorded;
    recorded.write("run.sh", "#!/bin/bash\ntouch ran\n", 0755);
    recorded.write("distributed/run.sh", "#!/bin/bash\ntouch ran\n", 0755);
    const QString folder = recorded.path() + "/";
    program.write("Ball.webassemblyoptions",
                  ("1\n/o/\nBall\nball\n2\n0\ntrue\nfalse\nfalse\n" + folder + "\n0\n").toUtf8());
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        EXPECT_FALSE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
        EXPECT_FALSE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
    });
    recorded.write("distributed/index.html", "<html/>");
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        EXPECT_TRUE(widget<QPushButton>(dialog, "showFilesBtn")->isEnabled());
        EXPECT_TRUE(widget<QPushButton>(dialog, "runBtn")->isEnabled());
        QFile::remove(recorded.path("distributed/index.html"));
        widget<QPushButton>(dialog, "showFilesBtn")->click();
        widget<QPushButton>(dialog, "runBtn")->click();
        EXPECT_TRUE(waitUntil([&] { return logText(dialog).contains("Now listening at"); }));
    });
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{(folder + "distributed/index.html").toStdString()});
    EXPECT_TRUE(dialogs.shownInExplorer.isEmpty());
    std::vector<StandInCall> calls = tools.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tool, "emrun");
    EXPECT_EQ(calls[0].folder, folder + "distributed");
    EXPECT_FALSE(recorded.exists("ran"));
    EXPECT_FALSE(recorded.exists("distributed/ran"));
}

// Run ends the server it started before it starts the next, and only then; a port that is
// still taken is named in the log and nothing starts. The last server ends with the dialog.
TEST_F(WebAssemblyDialogTest, RunEndsItsEarlierServerAndNamesAPortStillTaken) {
    // Each Run ends the previous server before starting the next. With the port held by another
    // program, the earlier server is ended, a dark-red line names the port, and no server is
    // called. Once the port is freed, Run serves again. The server outlives rejecting the dialog
    // and ends only with the dialog object.
    TestFolder built;
    built.write("distributed/index.html", "<html/>");
    program.write("Ball.webassemblyoptions",
                  ("1\n/o/\nBall\nball\n2\n0\ntrue\nfalse\nfalse\n" + built.path() + "/\n0\n").toUtf8());
    const QString listening = "Now listening at http://127.0.0.1:" + QString::number(port) + "/\n";
    std::vector<long> first, second;
    {
        WebAssemblyAppDialog dialog;
        openAnd(dialog, program.path("Ball.vrnm"), [&] {
            QPushButton* run = widget<QPushButton>(dialog, "runBtn");
            run->click();
            ASSERT_TRUE(waitUntil([&] { return tools.pids("emrun").size() == 2; }));
            first = tools.pids("emrun");
            run->click();
            ASSERT_TRUE(waitUntil([&] { return tools.pids("emrun").size() == 2 && tools.pids("emrun") != first; }));
            second = tools.pids("emrun");
            for (long pid : first) EXPECT_FALSE(processAlive(pid)) << pid;
            EXPECT_TRUE(waitUntil([&] { return logText(dialog).count("Now listening at") == 2; }));

            // Another program holds the port: the earlier server is ended, the new one never starts.
            QTcpServer other;
            // Listens on the dialog's own port, so the port really is taken when Run checks it.
            ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(port)));
            tools.clearCalls();
            run->click();
            for (long pid : second) EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); })) << pid;
            std::vector<ShownLine> lines = shownLines(widget<QTextEdit>(dialog, "logTextEdit"));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().text,
                      "Cannot start the web server: 127.0.0.1:" + QString::number(port) + " is already in use");
            EXPECT_EQ(lines.back().colour, QColor(Qt::darkRed));
            // The predicate never holds, so this only waits 300 ms, long enough for a start that
            // should not happen to be recorded.
            waitUntil([] { return false; }, 300);
            EXPECT_TRUE(tools.calls().empty());
            other.close();

            run->click();
            ASSERT_TRUE(waitUntil([&] { return tools.pids("emrun") != second && tools.pids("emrun").size() == 2; }));
            EXPECT_TRUE(waitUntil([&] { return logText(dialog).count("Now listening at") == 3; }));
        });
        // Each new server found no earlier one of its own still running among those listed in
        // emrun.pids.
        EXPECT_FALSE(logText(dialog).contains("still runs")) << logText(dialog).toStdString();
        EXPECT_EQ(logText(dialog).count(listening), 3) << logText(dialog).toStdString();
        // After reject, the dialog object still exists, and so do its server's processes.
        second = tools.pids("emrun");
        for (long pid : second) EXPECT_TRUE(processAlive(pid)) << pid;  // closing the dialog keeps it
    }
    for (long pid : second) EXPECT_FALSE(processAlive(pid)) << pid;
}

// Run with an SDK server that cannot be started tells it as the tool runner tells a tool that
// cannot start: the server's own path, the reason and the shell's code, in red; nothing is
// started, and the server that ran is ended all the same. Mended, Run serves again.
TEST_F(WebAssemblyDialogTest, RunWithAServerThatCannotStartNamesItWithTheReasonAndTheCode) {
    // Each case makes the SDK's server unstartable in its own way. Run must end the running
    // server, name the server's path and the reason, and show the shell's exit code in dark red:
    // 126 when the file cannot be executed, 127 when it is not found. After mending, Run serves
    // again.
    TestFolder built;
    built.write("distributed/index.html", "<html/>");
    program.write("Ball.webassemblyoptions",
                  ("1\n/o/\nBall\nball\n2\n0\ntrue\nfalse\nfalse\n" + built.path() + "/\n0\n").toUtf8());
    const QString emrun = sdk + "/emscripten/incoming/emrun", away = emrun + ".away";
    QFile script(emrun);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray serverScript = script.readAll();
    script.close();
    // Rewrites the server script in place, keeping the same file and its permissions.
    const auto rewrite = [&](const QByteArray& text) {
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(text);
        script.close();
    };
    // The permissions the script had, so the mend can restore them exactly.
    const QFile::Permissions runnable = QFile::permissions(emrun);
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
        QString reason;
        int code;
    };
    const Case cases[] = {
        {"without its execute bits", [&] { QFile::setPermissions(emrun, QFile::ReadOwner | QFile::WriteOwner); },
         [&] { QFile::setPermissions(emrun, runnable); }, "Permission denied", 126},
        {"not there", [&] { QFile::rename(emrun, away); }, [&] { QFile::rename(away, emrun); },
         "No such file or directory", 127},
        {"a folder",
         [&] {
             QFile::rename(emrun, away);
             QDir().mkdir(emrun);
         },
         [&] {
             QDir().rmdir(emrun);
             QFile::rename(away, emrun);
         },
         "Is a directory", 126},
        {"with an interpreter that is not there", [&] { rewrite("#!/no/such/python3\n"); }, [&] { rewrite(serverScript); },
         "bad interpreter /no/such/python3: No such file or directory", 126},
    };
    WebAssemblyAppDialog dialog;
    openAnd(dialog, program.path("Ball.vrnm"), [&] {
        QPushButton* run = widget<QPushButton>(dialog, "runBtn");
        int served = 0;
        // One Run counts as serving once two emrun processes are recorded and the log holds one
        // "Now listening at" line for each successful Run so far.
        const auto serves = [&] {
            run->click();
            ++served;
            return waitUntil([&] {
                return tools.pids("emrun").size() == 2 && logText(dialog).count("Now listening at") == served;
            });
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(serves()) << logText(dialog).toStdString();
            const std::vector<long> serving = tools.pids("emrun");
            QFile::remove(tools.path("emrun.pids"));
            c.spoil();
            tools.clearCalls();
            run->click();
            for (long pid : serving) EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); })) << pid;
            std::vector<ShownLine> lines = shownLines(widget<QTextEdit>(dialog, "logTextEdit"));
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[lines.size() - 2].text, "Could not start " + emrun + ": " + c.reason);
            EXPECT_EQ(lines.back().text, "Exit code: " + QString::number(c.code));
            EXPECT_EQ(lines.back().colour, QColor(Qt::darkRed));
            // Waits 300 ms, so that a server started late would still be recorded in calls.
            waitUntil([] { return false; }, 300);
            EXPECT_TRUE(tools.calls().empty());
            EXPECT_FALSE(logText(dialog).contains("vornic-run")) << logText(dialog).toStdString();
            c.mend();
        }
        EXPECT_TRUE(serves()) << logText(dialog).toStdString();
    });
}

// Run opens the page in the desktop's browser once the server answers, apart from the server:
// neither the next Run nor the dialog's end, which end the server, touch the browser.
TEST_F(WebAssemblyDialogTest, RunOpensThePageInTheDesktopsBrowserWhichOutlivesEveryServer) {
    TestFolder built;
    built.write("distributed/index.html", "<html/>");
    program.write("Ball.webassemblyoptions",
                  ("1\n/o/\nBall\nball\n2\n0\ntrue\nfalse\nfalse\n" + built.path() + "/\n0\n").toUtf8());
    TestFolder desktop;
    StandInBrowser browser(desktop.path());
    StandInBehaviour server;
    server.script = browser.serverScript(VORNIC_SYSTEM_PYTHON, tools.path("servers.pids"));
    tools.add("emrun", server, "emsdk/emscripten/incoming");
    // The desktop's opener starts the browser on its own, as the desktop's services do.
    dialogs.onOpen = [&](const QUrl& url) { return QProcess::startDetached(browser.browser(), {url.toString()}); };
    const QString page = "http://127.0.0.1:" + QString::number(port) + "/index.html";
    {
        WebAssemblyAppDialog dialog;
        openAnd(dialog, program.path("Ball.vrnm"), [&] {
            QPushButton* run = widget<QPushButton>(dialog, "runBtn");
            run->click();
            // The browser starts only after the server answers, so its appearance also shows that
            // the page was served.
            ASSERT_TRUE(waitUntil([&] { return browser.pids().size() == 1; }));
            ASSERT_EQ(dialogs.openedUrls.size(), 1u);
            EXPECT_EQ(dialogs.openedUrls[0].toString(), page);
            ASSERT_EQ(tools.calls().size(), 1u);
            EXPECT_EQ(tools.calls()[0].arguments.value(0), "--no_browser");

            run->click();
            ASSERT_TRUE(waitUntil([&] { return browser.pids().size() == 2; }));
            EXPECT_EQ(dialogs.openedUrls.size(), 2u);
        });
        EXPECT_EQ(logText(dialog).count("Now listening at"), 2) << logText(dialog).toStdString();
    }
    // Read after the dialog's end: both servers it started are recorded, and both must be gone.
    const std::vector<long> servers = tools.pids("servers");
    ASSERT_EQ(servers.size(), 2u);
    for (long pid : servers) EXPECT_FALSE(processAlive(pid)) << "server " << pid;
    // A browser asked to end takes 300 ms to go: time enough to see one that was.
    waitUntil([] { return false; }, 500);
    for (long pid : browser.pids()) EXPECT_TRUE(processAlive(pid)) << "browser " << pid;
    EXPECT_TRUE(browser.ended().empty());
    EXPECT_EQ(browser.urls(), QStringList({page, page}));
}

}  // namespace

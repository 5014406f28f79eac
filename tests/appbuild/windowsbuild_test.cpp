// The Windows build: the player's 533-byte header against bytes laid out here from the
// header's table, the option file, and whole builds into a real player image that pefile
// reads back; the build's failures and the resource update's three stages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <sstream>
#include <stdexcept>

#include "appbuild/iresourceupdater.h"
#include "appbuild/projectfolders.h"
#include "appbuild/windowsappsettings.h"
#include "appbuild/windowsbuild.h"
#include "appbuild/windowsstandaloneheader.h"
#include "base/qt/qtstrings.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/appbuild/peinspection.h"
#include "tests/writefailures.h"

namespace {

// ---- the header ----

// The header's fields as the player reads them, laid out at their offsets.
struct HeaderFields {
    // The expected header's contents before they are laid out: the two texts as raw bytes, and
    // each number as it is written. Width and height go out as 32-bit values and every other
    // number as a single byte, so a value above 255 would keep only its low byte.
    QByteArray title, programName;
    int desktop = 0, width = 0, height = 0;
    // createWindow, finish and escape start at 1 because a header from default settings carries 1
    // in those bytes. Width, height and border start at 0, so each case sets them itself.
    int depth = 0, fullScreen = 0, border = 0, resize = 0, createWindow = 1, finish = 1, error = 0, escape = 1;
};

// Builds a 533-byte block of zeros and places each field in it. The value 1 goes at 0, the title
// from 4 and the program name from 260. The desktop byte goes at 516, width at 517 and height at
// 521, then eight single bytes from 525 to 532. Each text slot is 256 bytes (4 to 259 and 260 to
// 515). Texts are not cut here, so with at most 255 bytes a zero byte always follows a text inside
// its slot.
QByteArray headerBytes(const HeaderFields& f) {
    QByteArray b(533, '\0');
    // Writes v least significant byte first: 1024 is 0x400, so offsets 517 to 520 hold 00 04 00
    // 00. The cast to uint32_t makes the shift of a negative value well defined.
    auto int32At = [&](int at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(uint32_t(v) >> (8 * i));
    };
    int32At(0, 1);
    // replace() overwrites exactly as many bytes as the text holds, so the block stays 533 bytes
    // long and the rest of the slot keeps its zeros.
    b.replace(4, f.title.size(), f.title);
    b.replace(260, f.programName.size(), f.programName);
    b[516] = char(f.desktop);
    int32At(517, f.width);
    int32At(521, f.height);
    // Offsets 525 to 532 in this order: depth, full screen, border, resize, create window, finish,
    // error, escape.
    const int bytes[] = {f.depth, f.fullScreen, f.border, f.resize, f.createWindow, f.finish, f.error, f.escape};
    for (int i = 0; i < 8; ++i) b[525 + i] = char(bytes[i]);
    return b;
}

// Builds the header the way the build does, from settings through fromOptions, and returns the
// bytes written. The size is passed explicitly so the zero bytes that pad each text are kept
// rather than ending the copy.
QByteArray written(const WindowsAppSettings& options) {
    std::ostringstream out;
    WindowsStandaloneHeader::fromOptions(options).write(out);
    return QByteArray(out.str().data(), int(out.str().size()));
}

// Settings at their defaults except the two texts that every header case needs.
WindowsAppSettings named(const QString& title, const QString& fileName) {
    WindowsAppSettings options;
    options.title = title;
    options.fileName = fileName;
    return options;
}

TEST(WindowsStandaloneHeader, HoldsEachFieldAtItsOffset) {
    struct Case {
        const char* what;
        std::function<void(WindowsAppSettings&)> set;
        std::function<void(HeaderFields&)> expect;
    };
    // Each case changes the default settings and names the fields of the expected header that
    // differ from HeaderFields' starting values. With the desktop resolution (index 0), width and
    // height stay 0 and only the desktop byte is 1; portrait changes nothing there. A colour depth
    // without full screen leaves the depth byte 0, and full screen clears border and resize even
    // when resizing is asked for.
    const Case cases[] = {
        {"defaults: 1024x768 in a window with a border", [](WindowsAppSettings&) {},
         [](HeaderFields& f) { f.width = 1024, f.height = 768, f.border = 1; }},
        {"the desktop's resolution, whatever portrait says",
         [](WindowsAppSettings& o) { o.resolutionIndex = 0, o.portrait = true; },
         [](HeaderFields& f) { f.desktop = 1, f.border = 1; }},
        {"the first and the last resolution", [](WindowsAppSettings& o) { o.resolutionIndex = 1; },
         [](HeaderFields& f) { f.width = 640, f.height = 480, f.border = 1; }},
        {"the last resolution", [](WindowsAppSettings& o) { o.resolutionIndex = 16; },
         [](HeaderFields& f) { f.width = 2560, f.height = 1600, f.border = 1; }},
        {"portrait in a window swaps", [](WindowsAppSettings& o) { o.portrait = true; },
         [](HeaderFields& f) { f.width = 768, f.height = 1024, f.border = 1; }},
        {"portrait in full screen does not; no border, no resizing",
         [](WindowsAppSettings& o) { o.portrait = o.fullScreen = o.allowResizing = true; },
         [](HeaderFields& f) { f.width = 1024, f.height = 768, f.fullScreen = 1; }},
        {"a colour depth only in full screen", [](WindowsAppSettings& o) { o.colourDepth = 2; },
         [](HeaderFields& f) { f.width = 1024, f.height = 768, f.border = 1; }},
        {"full screen with 32 bits", [](WindowsAppSettings& o) { o.colourDepth = 2, o.fullScreen = true; },
         [](HeaderFields& f) { f.width = 1024, f.height = 768, f.depth = 2, f.fullScreen = 1; }},
        {"resizing with a border", [](WindowsAppSettings& o) { o.allowResizing = true; },
         [](HeaderFields& f) { f.width = 1024, f.height = 768, f.border = 1, f.resize = 1; }},
        {"no resizing without one", [](WindowsAppSettings& o) { o.allowResizing = true, o.border = false; },
         [](HeaderFields& f) { f.width = 1024, f.height = 768; }},
        {"the start-up and ending bytes",
         [](WindowsAppSettings& o) {
             // stencil is set here, but no expected byte moves for it: the header as laid out has
             // no place for it. The other four settings give createWindow 0, finish 2, error 2 and
             // escape 0.
             o.createWindowAtStart = false, o.finishMode = 2, o.errorMode = 2, o.escQuits = false, o.stencil = true;
         },
         [](HeaderFields& f) {
             f.width = 1024, f.height = 768, f.border = 1, f.createWindow = 0, f.finish = 2, f.error = 2, f.escape = 0;
         }},
    };
    // Each case starts from fresh settings and a fresh expected header, so no change leaks into
    // the next case; c.what names the case that failed.
    for (const Case& c : cases) {
        WindowsAppSettings options = named("Ball", "Ball");
        c.set(options);
        HeaderFields expected{"Ball", "Ball"};
        c.expect(expected);
        EXPECT_EQ(written(options), headerBytes(expected)) << c.what;
    }
}

// A title longer than 255 characters is cut to 255 bytes. Text is stored as Latin-1, so é becomes
// the byte 0xE9 and €, which Latin-1 lacks, becomes '?'. The program name drops its extension
// whatever it is, so "My.Game" keeps "My". A 300-character name with ".exe" is stored as 255 'n'.
TEST(WindowsStandaloneHeader, TextsAreCutToTheirFieldsAndProgramNamesLoseTheirExtension) {
    const struct {
        QString title, fileName;
        QByteArray storedTitle, storedName;
    } cases[] = {
        {QString(300, 'T'), "Ball", QByteArray(255, 'T'), "Ball"},
        {QString::fromUtf8("Caf\u00e9 \u20ac"), "My Game.exe", "Caf\xe9 ?", "My Game"},
        {"Game", "My Game", "Game", "My Game"},
        {"Game", "My.Game", "Game", "My"},
        {"Game", QString(300, 'n') + ".exe", "Game", QByteArray(255, 'n')},
    };
    for (const auto& c : cases) {
        HeaderFields expected{c.storedTitle, c.storedName};
        // All five cases use the default screen settings, so the expected numbers are those of the
        // default case: 1024x768 with a border.
        expected.width = 1024, expected.height = 768, expected.border = 1;
        EXPECT_EQ(written(named(c.title, c.fileName)), headerBytes(expected)) << c.fileName.toStdString();
    }
}

TEST(WindowsStandaloneHeader, AResolutionOutsideTheTableIsRefused) {
    // The table runs from 0 to 16, so -1 and 17 are the nearest indexes outside it. fromOptions
    // must throw with the index in its message; ADD_FAILURE marks a call that returns instead.
    for (int index : {-1, 17, 1000}) {
        WindowsAppSettings options = named("Ball", "Ball");
        options.resolutionIndex = index;
        try {
            WindowsStandaloneHeader::fromOptions(options);
            ADD_FAILURE() << index;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid resolution: " + std::to_string(index));
        }
    }
}

// ---- the option file ----

TEST(WindowsAppSettings, RoundTripsEveryFieldInTheFileLayout) {
    // The settings are given values other than their defaults where they have one, so a field that
    // save or load drops would show as a changed line.
    TestFolder folder;
    WindowsAppSettings options;
    options.outputFolder = "/home/u/Games/out";
    options.title = "Ball Game";
    options.fileName = "Ball.exe";
    options.resolutionIndex = 0;
    options.portrait = true;
    options.colourDepth = 2;
    options.stencil = true;
    options.fullScreen = true;
    options.border = false;
    options.allowResizing = true;
    options.createWindowAtStart = false;
    options.finishMode = 2;
    options.errorMode = 1;
    options.escQuits = false;
    options.assetFiles = QStringList{"gfx/ball.png", "top.txt"};
    options.exeFile = "/home/u/Games/out/vornicmobile_windows_project/distributed/Ball.exe";
    options.save(folder.path("Ball.windowsoptions"));
    // One value per line: version 1, output folder, title, file name, resolution index, portrait,
    // colour depth, stencil, full screen, border, resizing, create window at start, finish mode,
    // error mode and Esc quits. Then come the recorded program, the asset count and one asset per
    // line. Booleans are written as true or false.
    EXPECT_EQ(folder.read("Ball.windowsoptions"),
              "1\n/home/u/Games/out\nBall Game\nBall.exe\n0\ntrue\n2\ntrue\ntrue\nfalse\ntrue\nfalse\n2\n1\nfalse\n"
              "/home/u/Games/out/vornicmobile_windows_project/distributed/Ball.exe\n2\ngfx/ball.png\ntop.txt\n");

    // Saving what was loaded must give the same bytes, which holds only if load reads back every
    // line that save writes, in the same order.
    WindowsAppSettings loaded;
    ASSERT_TRUE(loaded.load(folder.path("Ball.windowsoptions")));
    loaded.save(folder.path("Again.windowsoptions"));
    EXPECT_EQ(folder.read("Again.windowsoptions"), folder.read("Ball.windowsoptions"));
}

TEST(WindowsAppSettings, AMissingOrOtherVersionFileLeavesTheRecordAndOddValuesReadAsDefaults) {
    TestFolder folder;
    WindowsAppSettings record;
    record.title = "kept";
    // load returns false for a missing file and for a version other than 1, and in both cases
    // leaves the record as it was, which the kept title shows.
    EXPECT_FALSE(record.load(folder.path("missing.windowsoptions")));
    folder.write("v2.windowsoptions", "2\n/out\nOther\n");
    EXPECT_FALSE(record.load(folder.path("v2.windowsoptions")));
    EXPECT_EQ(record.title, "kept");

    // Numbers outside their ranges, unsafe asset keys, a short file.
    folder.write("odd.windowsoptions",
                 " 1 \n/out\nT\nF\n17\nyes\n7\ntrue\nTrue\nfalse\ntrue\nfalse\n256\n-3\nfalse\n/x.exe\n4\n"
                 "gfx\\ball.png\n../secret.txt\n/etc/passwd\n");
    // A version line with spaces around it still reads as 1. Out-of-range values fall back to
    // defaults: resolution 17 gives 3, colour depth 7 gives 0, finish mode 256 gives 1 and error
    // mode -3 gives 0. A boolean is true only for exactly "true", so "yes" and "True" read as
    // false. Among the assets, the backslash becomes '/', the "../" and absolute paths are
    // dropped, and a count of 4 with only three lines left still loads.
    ASSERT_TRUE(record.load(folder.path("odd.windowsoptions")));
    EXPECT_EQ(record.resolutionIndex, 3);
    EXPECT_FALSE(record.portrait);
    EXPECT_EQ(record.colourDepth, 0);
    EXPECT_TRUE(record.stencil);
    EXPECT_FALSE(record.fullScreen);
    EXPECT_EQ(record.finishMode, 1);
    EXPECT_EQ(record.errorMode, 0);
    EXPECT_EQ(record.exeFile, "/x.exe");
    EXPECT_EQ(record.assetFiles, QStringList{"gfx/ball.png"});
    // A file that ends right after the resolution line still loads. -1 falls back to the default
    // 3, while 0 and 16, the two ends of the table, are kept.
    for (const char* index : {"-1", "0", "16"}) {
        folder.write("index.windowsoptions", QByteArray("1\n/out\nT\nF\n") + index + "\n");
        ASSERT_TRUE(record.load(folder.path("index.windowsoptions")));
        EXPECT_EQ(record.resolutionIndex, QByteArray(index) == "-1" ? 3 : QByteArray(index).toInt()) << index;
    }
}

// ---- whole builds ----

class WindowsBuild : public testing::Test {
protected:
    // app holds the template and the player, program the program's own files, and compiled the
    // compiled program whose VM state goes into the resource. log collects every line the build
    // reports.
    TemporaryAppFolder app;
    ProgramFolder program;
    CompiledProgram compiled;
    WindowsAppSettings options;
    RecordingLogger log;

    // The player written here is a full program image, so the resource patch can succeed. The
    // title holds $HOME and quotes and the file name holds a space and ".exe", to exercise the
    // escaping in the installer script and the dropped extension in the header.
    void SetUp() override {
        TemplateFiles files = TemporaryAppFolder::windowsTemplate();
        files.push_back({"standalone/windows/installer/license.txt", "the installer's licence\n"});
        app.writeTemplate(files);
        app.write("Standalone/windows/Standalone.exe", playerWithRelocationsLast());
        program.write("gfx/ball.png", tinyPng());
        program.write("snd/hit.wav", "RIFF sound");
        program.write("top.txt", "top level");
        ASSERT_TRUE(compiled.compile("language vornic\nprintr \"gfx/ball.png\"\n")) << compiled.errorText();
        options.outputFolder = program.path("out");
        options.title = "Ball $HOME \"quoted\"";
        options.fileName = "My Game.exe";
        options.assetFiles = QStringList{"gfx/ball.png", "snd/hit.wav", "top.txt"};
    }
    // The project folder path ends in a separator, which distributed() relies on when it appends
    // "distributed/".
    QString projectFolder() const { return windowsProjectFolder(options.outputFolder); }
    QString distributed(const QString& file) const { return projectFolder() + "distributed/" + file; }
    void build() { buildWindowsProject(options, *compiled.vm, *compiled.compiler, log); }
    // Turns the build's runtime_error into its message so a test can compare it as text. A build
    // that succeeds gives "no failure", which no expected message matches.
    std::string buildFailure() {
        try {
            build();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no failure";
    }
    // A file that cannot be opened reads as empty, so a missing file fails the comparison instead
    // of stopping the test.
    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(WindowsBuild, PutsThePlayerWithTheProgramInItsResourceAndTheInstallerFilesInPlace) {
    // Whether or not ".exe" is typed, the build writes "My Game.exe" and stores "My Game" in the
    // header. The log is cleared so each round checks only its own lines.
    for (const QString& fileName : {QString("My Game.exe"), QString("My Game")}) {
        SCOPED_TRACE(fileName.toStdString());
        options.fileName = fileName;
        log.lines.clear();
        ASSERT_NO_THROW(build()) << log.joined();

        const QByteArray body = compiled.programVm();
        // The expected resource is the header for the default screen settings (desktop 0,
        // 1024x768, depth 0, windowed, border 1). After it come the VM state's length as four
        // little-endian bytes and then the state itself. Its size, 533 + 4 + the state's size, is
        // the one the log reports.
        QByteArray resource = headerBytes({"Ball $HOME \"quoted\"", "My Game", 0, 1024, 768, 0, 0, 1});
        for (int i = 0; i < 4; ++i) resource += char(uint32_t(body.size()) >> (8 * i));
        resource += body;
        EXPECT_EQ(log.texts(), (std::vector<std::string>{
                                   "Building Windows project", "Writing My Game.exe", "Copying DLLs",
                                   "Copying charset.png", "Copying asset files", "Writing header", "Writing VM state",
                                   "Patching data into exe resource (" + std::to_string(533 + 4 + body.size()) + " bytes)",
                                   "Creating install script"}));

        // The patched image is read back by pefile, so these checks do not rest on the build's own
        // reading of the format. A stored checksum equal to the computed one shows the image's
        // checksum was updated along with the resource.
        PeInspection pe = inspectWithPefile(distributed("My Game.exe"));
        ASSERT_TRUE(pe.parsed) << pe.output.toStdString();
        EXPECT_TRUE(pe.warnings.isEmpty()) << pe.warnings.join('\n').toStdString();
        EXPECT_EQ(pe.storedChecksum, pe.computedChecksum);
        ASSERT_EQ(pe.resources.size(), 1u);
        EXPECT_EQ(pe.resources[0].type, "BIN");
        EXPECT_EQ(pe.resources[0].name, "101");
        EXPECT_EQ(pe.resources[0].language, 0);
        EXPECT_EQ(pe.resources[0].data, resource);

        for (const char* library : {"VrncSound.dll", "glew32.dll", "glfw3.dll", "libpng12.dll", "zlib1.dll"})
            EXPECT_EQ(fileBytes(distributed(library)), QByteArray("library ") + library);
        EXPECT_EQ(fileBytes(distributed("charset.png")), "template charset");
        // Assets keep their folders below distributed/data.
        EXPECT_EQ(fileBytes(distributed("data/gfx/ball.png")), tinyPng());
        EXPECT_EQ(fileBytes(distributed("data/snd/hit.wav")), "RIFF sound");
        EXPECT_EQ(fileBytes(distributed("data/top.txt")), "top level");
        // Seven files sit directly in distributed: the program, five libraries and charset.png.
        // The data folder is not counted, because entryList is asked for files only.
        EXPECT_EQ(QDir(projectFolder() + "distributed").entryList(QDir::Files).size(), 7);

        EXPECT_EQ(fileBytes(projectFolder() + "license.txt"), "the installer's licence\n");
        // In the title, each '$' is written as $${U+24} and each '"' as $\". OutFile takes the
        // file name as typed, so "My Game" gives "My Game-setup.exe" and "My Game.exe" gives "My
        // Game.exe-setup.exe".
        EXPECT_EQ(fileBytes(projectFolder() + "installscript.nsi"),
                  "Name \"Ball $${U+24}HOME $\\\"quoted$\\\"\"\nOutFile \"" + fileName.toUtf8() +
                      "-setup.exe\"\n; Ball $${U+24}HOME $\\\"quoted$\\\"\n");
        // Each asset gives a SetOutPath to its own folder below $INSTDIR\data and a File line with
        // its source below distributed\data, using Windows separators. A top-level asset's folder
        // is written as ".".
        EXPECT_EQ(fileBytes(projectFolder() + "assets.txt"),
                  "SetOutPath \"$INSTDIR\\data\\gfx\"\n"
                  "File \"distributed\\data\\gfx\\ball.png\"\n"
                  "SetOutPath \"$INSTDIR\\data\\snd\"\n"
                  "File \"distributed\\data\\snd\\hit.wav\"\n"
                  "SetOutPath \"$INSTDIR\\data\\.\"\n"
                  "File \"distributed\\data\\top.txt\"\n");
    }
}

// makensis compiles the script the build prepares, with asset folders that hold a space, a
// '$' and a '"', against a template that takes in "assets.txt".
TEST_F(WindowsBuild, MakensisCompilesTheInstallerScriptWithAssetFoldersOfAnyName) {
    const QString makensis = QString::fromStdString(installedTool("makensis"));
    if (makensis.isEmpty()) GTEST_SKIP() << "no makensis here (Debian's nsis brings it)";
    // The script includes assets.txt, installs under $TEMP and asks for user rights only, so
    // makensis needs nothing else from the template.
    app.write("standalone/windows/installer/installscript.nsi",
              "Name \"[TITLE]\"\nOutFile \"setup.exe\"\nInstallDir \"$TEMP\\[FILENAME]\"\n"
              "RequestExecutionLevel user\nSection\n!include \"assets.txt\"\nSectionEnd\n");
    // buildWindowsProject itself takes '$' and '"' in asset folders; only the dialog's check
    // refuses a '"'.
    options.assetFiles = QStringList{"my assets/a.png", "cost$1/b$2.png", "say \"hi\"/c.png", "q$\"r/d.png",
                                     "top.txt"};
    for (const QString& asset : options.assetFiles) program.write(asset, asset.toUtf8());
    ASSERT_NO_THROW(build()) << log.joined();

    QProcess compile;
    compile.setWorkingDirectory(projectFolder());
    compile.setProcessChannelMode(QProcess::MergedChannels);
    // -V4 makes makensis list each File it packs, which the count below relies on.
    compile.start(makensis, {"-V4", "installscript.nsi"});
    ASSERT_TRUE(compile.waitForFinished(60000));
    const QString output = QString::fromUtf8(compile.readAll());
    EXPECT_EQ(compile.exitCode(), 0) << fileBytes(projectFolder() + "assets.txt").toStdString() << output.toStdString();
    // One compressed File line per asset means every asset was found under its escaped name.
    EXPECT_EQ(output.count(QRegularExpression("File: \"[^\"]+\" \\[compress\\]")), options.assetFiles.size())
        << output.toStdString();
    EXPECT_TRUE(QFileInfo(projectFolder() + "setup.exe").isFile());
}

TEST_F(WindowsBuild, FailsWithTheStepsMessageAndKeepsWhatWasWrittenBefore) {
    // A player that is no program image: the copy stays as it was.
    app.write("Standalone/windows/Standalone.exe", "not yet a player image");
    // A player that is not a program image fails at the first stage of the resource update. The
    // copy exists by then, so it keeps its bytes, and no later step, such as writing the install
    // script, runs.
    EXPECT_EQ(buildFailure(), "Error patching Vornic program into exe (BeginUpdateResource): " +
                                  toStdStringLatin1(distributed("My Game.exe")) +
                                  " is not a usable program file: not a PE file");
    EXPECT_EQ(fileBytes(distributed("My Game.exe")), "not yet a player image");
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + "installscript.nsi"));

    // A resolution no option file could give.
    app.write("Standalone/windows/Standalone.exe", playerWithResourcesLast());
    options.resolutionIndex = 17;
    EXPECT_EQ(buildFailure(), "Invalid resolution: 17");
    options.resolutionIndex = 3;

    // "assets.txt" cannot be written: the program file is complete by then.
    QDir().mkpath(projectFolder() + "assets.txt");
    // A folder in the place of the asset list makes writing that list fail. The message carries
    // the path and the system's reason, and the patched image is kept, as its single resource
    // shows.
    EXPECT_EQ(buildFailure(), "Error creating: " + toStdStringLatin1(projectFolder() + "assets.txt") + ": Not a regular file");
    EXPECT_EQ(inspectWithPefile(distributed("My Game.exe")).resources.size(), 1u);
}

// The player patch on a disk that fills up part way (a file-size limit that the copied player
// fits and the patched one does not): the real reason, and the copy left as it was.
TEST_F(WindowsBuild, APatchThatCannotBeWrittenWholeGivesTheReasonAndLeavesTheCopy) {
    const QByteArray player = playerWithRelocationsLast();
    std::string failure;
    {
        // The limit is the player's own size: the copy of the player fits, but the patched image,
        // which is larger, cannot be written whole. The block ends the limit before the checks, so
        // reading the files back is not limited.
        FileSizeLimit limit(rlim_t(player.size()));
        failure = buildFailure();
    }
    // The failure comes at the commit stage with the system's "File too large". The copy keeps the
    // player's bytes, and the asset list, which is written later, never appears.
    EXPECT_EQ(failure, "Error patching Vornic program into exe (EndUpdateResource): cannot write " +
                           toStdStringLatin1(distributed("My Game.exe")) + ": File too large");
    EXPECT_EQ(fileBytes(distributed("My Game.exe")), player);
    EXPECT_FALSE(QFileInfo::exists(projectFolder() + "assets.txt"));
}

// What the build needs from the template (the player, its libraries and character set, the
// installer script) is looked for before anything is written: the first thing missing is the
// log's last line, and no project folder is left.
TEST_F(WindowsBuild, AMissingTemplatePartStopsTheBuildAtItsLineAndLeavesNoFolder) {
    // The player's files sit below "Standalone" and the installer below "standalone". Each case
    // removes one part and names the line the check must report; removing the vornicmobile folder
    // is reported as its charset.png being missing.
    const QString player = app.path("Standalone/windows/"), installer = app.path("standalone/windows/installer/");
    struct Case {
        QStringList remove;
        QString missing;
    } cases[] = {
        {{app.path("Standalone"), app.path("standalone")}, "Folder not found: " + player},
        {{player + "Standalone.exe"}, "File not found: " + player + "Standalone.exe"},
        {{player + "glfw3.dll"}, "File not found: " + player + "glfw3.dll"},
        {{player + "vornicmobile"}, "File not found: " + player + "vornicmobile/charset.png"},
        {{installer}, "Folder not found: " + installer},
        {{installer + "installscript.nsi"}, "File not found: " + installer + "installscript.nsi"},
    };
    // Each case starts from a freshly written template, removes its part (a folder recursively, a
    // file directly) and clears the log. The single error line and the two log lines therefore
    // belong to this case alone. The output folder must not exist, since nothing is written before
    // the check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        app.writeTemplate(TemporaryAppFolder::windowsTemplate());
        for (const QString& path : c.remove)
            QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        log.lines.clear();
        EXPECT_EQ(buildFailure(), "The player template is missing or incomplete");
        EXPECT_EQ(log.errorTexts(), std::vector<std::string>{c.missing.toStdString()});
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"Building Windows project", c.missing.toStdString()}));
        EXPECT_FALSE(QFileInfo::exists(options.outputFolder));
        // Both spellings of the folder are cleared after each case, so the next template is
        // written into empty folders.
        QDir(app.path("Standalone")).removeRecursively();
        QDir(app.path("standalone")).removeRecursively();
    }
}

// A template copied from a system that ignores case: the player and the installer in twin
// folders that differ only in case, their files in any case.
TEST_F(WindowsBuild, TemplateNamesInAnyCaseAndTwinFoldersAreFound) {
    // The lower-case folders from SetUp are removed first, so only the upper- and mixed-case
    // copies below can be found.
    QDir(app.path("Standalone")).removeRecursively();
    QDir(app.path("standalone")).removeRecursively();
    app.write("STANDALONE/Windows/STANDALONE.EXE", playerWithRelocationsLast());
    for (const char* library : {"VrncSound.dll", "glew32.dll", "glfw3.dll", "libpng12.dll", "zlib1.dll"})
        app.write("STANDALONE/Windows/" + QString(library).toUpper(), QByteArray("library ") + library);
    app.write("STANDALONE/Windows/VornicMobile/Charset.PNG", "template charset");
    // The installer parts lie in a twin of the player's top folder that differs only in case, with
    // "WINDOWS" and "Installer" spelled differently again.
    app.write("Standalone/WINDOWS/Installer/InstallScript.nsi", "Name \"[TITLE]\"\nOutFile \"[FILENAME]-setup.exe\"\n");
    app.write("Standalone/WINDOWS/Installer/License.txt", "the licence\n");
    ASSERT_NO_THROW(build()) << log.joined();
    EXPECT_EQ(log.errorTexts(), std::vector<std::string>());
    EXPECT_EQ(inspectWithPefile(distributed("My Game.exe")).resources.size(), 1u);
    EXPECT_EQ(fileBytes(distributed("glfw3.dll")), "library glfw3.dll");
    EXPECT_EQ(fileBytes(distributed("charset.png")), "template charset");
    EXPECT_EQ(fileBytes(projectFolder() + "installscript.nsi"),
              "Name \"Ball $${U+24}HOME $\\\"quoted$\\\"\"\nOutFile \"My Game.exe-setup.exe\"\n");
    // The licence keeps the case of its name from the template when it is copied.
    EXPECT_EQ(fileBytes(projectFolder() + "License.txt"), "the licence\n");
}

// Another unpacked copy of the system beside this one, its folder differing only in case,
// holds the library this template lacks: it is not taken from there.
TEST_F(WindowsBuild, NothingIsTakenFromAnotherInstallationBeside) {
    TestFolder side;
    ScopedEnvironment environment;
    for (const QString& installation : {QString("vornic/"), QString("Vornic/")}) {
        for (const auto& [path, bytes] : TemporaryAppFolder::windowsTemplate()) side.write(installation + path, bytes);
        side.write(installation + "Standalone/windows/Standalone.exe", playerWithRelocationsLast());
    }
    // Both twins hold a complete template and player, and zlib1.dll is removed only from "vornic",
    // the folder VORNIC_APP_DIR names. The build must fail naming that path rather than take the
    // library from "Vornic".
    QFile::remove(side.path("vornic/Standalone/windows/zlib1.dll"));
    environment.set("VORNIC_APP_DIR", side.path("vornic"));
    EXPECT_EQ(buildFailure(), "The player template is missing or incomplete");
    EXPECT_EQ(log.errorTexts(),
              std::vector<std::string>{("File not found: " + side.path("vornic/Standalone/windows/zlib1.dll")).toStdString()});
    EXPECT_FALSE(QFileInfo::exists(options.outputFolder));
}

// An updater that fails at one stage, with a reason of its own.
class FailingUpdater final : public IResourceUpdater {
public:
    // Stage 0 fails begin, stage 1 update and stage 2 commit; the other calls succeed. errorText
    // gives the failing stage's number as the reason.
    explicit FailingUpdater(int failingStage) : failingStage(failingStage) {}
    bool begin(const QString&) override { return failingStage != 0; }
    bool update(const QString&, int, int, const QByteArray&) override { return failingStage != 1; }
    bool commit() override { return failingStage != 2; }
    std::string errorText() const override { return "stage " + std::to_string(failingStage); }

private:
    int failingStage;
};

TEST(WindowsPatch, EachStageOfTheResourceUpdateFailsWithItsOwnPrefix) {
    const char* stages[] = {"BeginUpdateResource", "UpdateResource", "EndUpdateResource"};
    // For stages 1 and 2 the earlier calls succeed, so the message must name the stage that failed
    // rather than the first one called. The updater's own text must follow the colon unchanged.
    for (int stage = 0; stage < 3; ++stage) {
        FailingUpdater updater(stage);
        try {
            patchProgramResource(updater, "/nowhere/Game.exe", "data");
            ADD_FAILURE() << stages[stage];
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Error patching Vornic program into exe (") + stages[stage] +
                                                 "): stage " + std::to_string(stage));
        }
    }
}

TEST(WindowsInstaller, EscapesNsisStringsAndWritesWindowsSeparators) {
    EXPECT_EQ(nsisEscaped("Plain Game"), "Plain Game");
    // makensis reads "${...}" and "$%...%" in every line before "$$" is one '$'.
    EXPECT_EQ(nsisEscaped("$INSTDIR \"x\""), "$${U+24}INSTDIR $\\\"x$\\\"");
    // Each '$' becomes $${U+24} whatever follows it, so neither ${NSISDIR} nor $%HOME% is read as
    // a define or an environment variable. A backslash after a '$' stays as it is.
    EXPECT_EQ(nsisEscaped("${NSISDIR} $%HOME% $\\n"), "$${U+24}{NSISDIR} $${U+24}%HOME% $${U+24}\\n");
    // All three quote characters, CR, LF and tab become NSIS escapes: ' gives $\', ` gives $\`,
    // and CR gives $\r.
    EXPECT_EQ(nsisEscaped("it's `q`\r\n\t"), "it$\\'s $\\`q$\\`$\\r$\\n$\\t");
    // makensis reads a File source itself: a '$' stays one there.
    EXPECT_EQ(nsisSourceEscaped("cost$1 \"q\" ${NSISDIR}"), "cost${U+24}1 $\\\"q$\\\" ${U+24}{NSISDIR}");
    // Each SetOutPath folder is escaped with nsisEscaped and each File source with
    // nsisSourceEscaped. That is why "d$" gives d$${U+24} in one line and d${U+24} in the other. A
    // file at the top level gets the folder ".".
    EXPECT_EQ(installerAssetLines({"a/b/c$.png", "\"q\".txt", "d$/n.png"}),
              "SetOutPath \"$INSTDIR\\data\\a\\b\"\n"
              "File \"distributed\\data\\a\\b\\c${U+24}.png\"\n"
              "SetOutPath \"$INSTDIR\\data\\.\"\n"
              "File \"distributed\\data\\$\\\"q$\\\".txt\"\n"
              "SetOutPath \"$INSTDIR\\data\\d$${U+24}\"\n"
              "File \"distributed\\data\\d${U+24}\\n.png\"\n");
    // An empty asset list gives no lines at all.
    EXPECT_EQ(installerAssetLines({}), "");
}

}  // namespace

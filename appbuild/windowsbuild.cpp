// The Windows build's steps.
#include "appbuild/windowsbuild.h"

#include <QDir>
#include <QMap>
#include <sstream>
#include <stdexcept>
#include <string>

#include "appbuild/buildfiles.h"
#include "appbuild/buildstop.h"
#include "appbuild/ilogger.h"
#include "appbuild/peresourceupdater.h"
#include "appbuild/playertemplate.h"
#include "appbuild/projectfolders.h"
#include "appbuild/windowsappsettings.h"
#include "appbuild/windowsstandaloneheader.h"
#include "base/qt/filereplacing.h"
#include "base/qt/qtstrings.h"
#include "compiler/compilerstandardfunctions.h"
#include "vm/vmstatefile.h"
#include "vm/vmstreamwriter.h"

namespace {

// What the build takes from the template, in the order it uses them.
constexpr const char* playerName = "Standalone.exe";
// The player's libraries, each copied beside the program under its own name; they are also in the
// player template's file list, so the check requires each of them before anything is written.
const QStringList libraries = {"VrncSound.dll", "glew32.dll", "glfw3.dll", "libpng12.dll", "zlib1.dll"};
// The character set's path inside the template; the build copies it beside the program as
// "charset.png".
constexpr const char* charset = "vornicmobile/charset.png";
constexpr const char* installScript = "installscript.nsi";

PlayerTemplate playerTemplate() {
    return PlayerTemplate("Standalone/windows", QStringList{playerName} + libraries + QStringList{charset});
}

// The installer template is required whole by the check and copied into the project folder, where
// its script's placeholders are then replaced.
PlayerTemplate installerTemplate() { return PlayerTemplate("standalone/windows/installer", {installScript}); }

// The resource the player reads its header and program from; the type, number and language here
// are the only ones patchProgramResource writes.
const char* const resourceType = "BIN";
constexpr int resourceNumber = 101;
constexpr int neutralLanguage = 0;

// Every failure in the build leaves as std::runtime_error, whose text is the message the build's
// caller reports.
[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

// The size is passed explicitly, so zero bytes inside the stream are kept.
QByteArray bytesOf(const std::ostringstream& stream) {
    const std::string bytes = stream.str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

// The header, then the program body's length and the body ("program.vm"'s bytes).
QByteArray programResource(const WindowsAppSettings& options, const VelVM& vm, const VelBasicCompiler& compiler,
                           ILogger& logger) {
    logger.info("Writing header");
    std::ostringstream resource;
    WindowsStandaloneHeader::fromOptions(options).write(resource);
    logger.info("Writing VM state");
    // The body gets its own stream so that its length is known before it is written: header (533
    // bytes), a 32-bit length, then the body. A 1000-byte body gives 533 + 4 + 1000 = 1537 bytes.
    std::ostringstream body;
    writeVMState(body, vm, CompilerStandardFunctions(compiler));
    const QByteArray bodyBytes = bytesOf(body);
    vmStreamWriter(resource).i32(int32_t(bodyBytes.size()));
    return bytesOf(resource) + bodyBytes;
}

void writeInstaller(const WindowsAppSettings& options, const PlayerTemplate& installer, const QString& projectFolder,
                    ILogger& logger) {
    logger.info("Creating install script");
    // The script is copied first because its placeholders are replaced in the project folder's
    // copy, not in the template.
    installer.copyTo(projectFolder);
    // Escaped so that a '$', quote or line break in the title or file name stays literal in the
    // installer's strings.
    replacePlaceholdersInFile(projectFolder + installScript,
                              {{"[TITLE]", nsisEscaped(options.title)}, {"[FILENAME]", nsisEscaped(options.fileName)}});
    const QString assets = projectFolder + "assets.txt";
    stopIfBuildStopped();
    // writeFileReplacing gives an empty reason on success; any other reason ends the build with
    // the file's path.
    const QString reason = writeFileReplacing(assets, installerAssetLines(options.assetFiles).toLocal8Bit());
    if (!reason.isEmpty()) fail("Error creating: " + toStdStringLatin1(assets + ": " + reason));
}

}  // namespace

void checkWindowsBuild(const WindowsAppSettings& options, ILogger& logger) {
    // Only checks that the folder can be made; nothing is created until buildWindowsProject's
    // makeFolder.
    requireFolderCanBeMade(windowsProjectFolder(options.outputFolder));
    playerTemplate().require(logger);
    installerTemplate().requireWhole(logger);
    requireFilesBelow(QDir::currentPath(), options.assetFiles, logger);
    // The result is discarded: the call is made only for its throw on a resolution index outside 0
    // to 16.
    WindowsStandaloneHeader::fromOptions(options);
}

void buildWindowsProject(const WindowsAppSettings& options, const VelVM& vm, const VelBasicCompiler& compiler,
                         ILogger& logger) {
    const QString project = windowsProjectFolder(options.outputFolder);
    const QString distributed = options.distributedFolder();
    const PlayerTemplate player = playerTemplate(), installer = installerTemplate();
    const QString programFile = options.programFileName();

    logger.info("Building Windows project");
    // The checks run again inside the build, so any problem stops it before the project folder is
    // made or any file is copied.
    checkWindowsBuild(options, logger);
    makeFolder(project);
    logger.info("Writing " + toStdStringLatin1(programFile));
    // The player becomes the program under its built name, e.g. fileName "My.Game" gives "My.exe"
    // in the distributed folder.
    player.copyFile(playerName, distributed, programFile);
    logger.info("Copying DLLs");
    for (const QString& library : libraries) player.copyFile(library, distributed, library);
    logger.info("Copying charset.png");
    player.copyFile(charset, distributed, "charset.png");
    logger.info("Copying asset files");
    copyFileList(withTrailingSeparator(QDir::currentPath()), withTrailingSeparator(distributed + "data"),
                 options.assetFiles);

    // The resource is made after the copies, and it is patched into the copied program, never into
    // the template's player.
    const QByteArray resource = programResource(options, vm, compiler, logger);
    logger.info("Patching data into exe resource (" + std::to_string(resource.size()) + " bytes)");
    stopIfBuildStopped();
    PeResourceUpdater updater;
    patchProgramResource(updater, distributed + programFile, resource);

    // The installer script comes last, after the program and its assets are in place.
    writeInstaller(options, installer, project, logger);
}

void patchProgramResource(IResourceUpdater& updater, const QString& programFile, const QByteArray& resource) {
    // Each stage's name and the updater's errorText, read at the moment of failure, form the
    // message.
    auto failed = [&](const char* stage) {
        fail(std::string("Error patching Vornic program into exe (") + stage + "): " + updater.errorText());
    };
    // The order is fixed: a failed begin stops before any update, and the changes are committed
    // only after the update succeeded.
    if (!updater.begin(programFile)) failed("BeginUpdateResource");
    if (!updater.update(resourceType, resourceNumber, neutralLanguage, resource)) failed("UpdateResource");
    if (!updater.commit()) failed("EndUpdateResource");
}

namespace {

// How '$' is written is the caller's choice; quotes and CR, LF and TAB become NSIS escapes, and
// every other character, backslash included, is copied as is.
QString nsisQuoted(const QString& text, const char* dollar) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '$': out += dollar; break;
        case '"': out += "$\\\""; break;
        case '\'': out += "$\\'"; break;
        case '`': out += "$\\`"; break;
        case '\r': out += "$\\r"; break;
        case '\n': out += "$\\n"; break;
        case '\t': out += "$\\t"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

// "a$b" gives "a${U+24}b" here and "a$${U+24}b" from nsisEscaped.
QString nsisSourceEscaped(const QString& path) { return nsisQuoted(path, "${U+24}"); }

QString nsisEscaped(const QString& value) { return nsisQuoted(value, "$${U+24}"); }

// E.g. "gfx/my tile.png" gives SetOutPath "$INSTDIR\data\gfx" and File "distributed\data\gfx\my
// tile.png"; "a.png" gives SetOutPath "$INSTDIR\data\.".
QString installerAssetLines(const QStringList& assetFiles) {
    QString lines;
    for (const QString& asset : assetFiles) {
        QString folder = parentFolder(asset);
        if (folder.isEmpty()) folder = ".";
        // Quoted like the File line: a folder with a space is one parameter.
        lines += "SetOutPath \"$INSTDIR\\data\\" + nsisEscaped(folder.replace('/', '\\')) + "\"\n";
        // A copy of asset is made because the list's strings are const and replace changes its
        // string.
        lines += "File \"distributed\\data\\" + nsisSourceEscaped(QString(asset).replace('/', '\\')) + "\"\n";
    }
    return lines;
}

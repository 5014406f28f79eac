// The WebAssembly build, step by step.
#include "appbuild/webassemblybuild.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <stdexcept>

#include "appbuild/buildfiles.h"
#include "appbuild/buildstop.h"
#include "appbuild/ilogger.h"
#include "appbuild/playertemplate.h"
#include "appbuild/projectfolders.h"
#include "appbuild/runprocess.h"
#include "appbuild/toolnames.h"
#include "appbuild/webassemblyscripts.h"
#include "appbuild/webpageescapes.h"
#include "base/qt/filereplacing.h"
#include "base/qt/qtstrings.h"
#include "base/qt/screenresolutions.h"
#include "compiler/compilerstandardfunctions.h"
#include "vm/vmstatefile.h"

namespace {

// The SDK's compiler builds the C library and the player: minutes on a slow machine.
constexpr int buildTimeoutMs = 300000;

// What the build relies on in the template, in the order it uses them; the compiler's
// command line names the folder and the three files after the page.
constexpr const char* programFolder = "vornicmobile/";
constexpr const char* page = "template.html";
constexpr const char* fullscreenImage = "fullscreen.png";

PlayerTemplate webAssemblyTemplate() {
    return PlayerTemplate("Standalone/webassembly",
                          {programFolder, page, "helpers.js", "helperspre.js", "vornic.bc", fullscreenImage});
}

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(toStdStringLatin1(text)); }

// Line feeds, readable and runnable by the user alone; fails the build with the reason.
void writeScript(const QString& path, const QString& text) {
    stopIfBuildStopped();
    const QString reason = writeFileReplacing(path, text.toLocal8Bit(), 0700);
    if (!reason.isEmpty()) fail("Unable to create batch file: " + path + ": " + reason);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString displayModeName(int displayMode) {
    switch (displayMode) {
    case DISPLAY_FIXED: return "fixed";
    case DISPLAY_STRETCH: return "stretch";
    default: return "scale";
    }
}

QString trueOrFalse(bool value) { return value ? "true" : "false"; }

// The two placeholders that carry the user's texts.
const QString fileNamePlaceholder = "[FILENAME]";
const QString titlePlaceholder = "[TITLE]";
const QStringList userTexts = {fileNamePlaceholder, titlePlaceholder};

QMap<QString, QString> pagePlaceholders(const WebAssemblyAppSettings& options) {
    if (options.resolutionIndex < 0 || options.resolutionIndex >= screenResolutionCount)
        fail("Invalid resolution: " + QString::number(options.resolutionIndex));
    const ScreenResolution& resolution = screenResolutions[size_t(options.resolutionIndex)];
    return {
        {fileNamePlaceholder, options.fileName},
        {titlePlaceholder, options.title},
        {"[DISPLAYMODE]", displayModeName(options.displayMode)},
        {"[DISPLAYWIDTH]", QString::number(resolution.width)},
        {"[DISPLAYHEIGHT]", QString::number(resolution.height)},
        {"[FULLSCREENALLOWED]", trueOrFalse(options.fullscreenAllowed)},
        {"[FULLSCREENRESIZE]", trueOrFalse(options.fullscreenResize)},
        {"[FULLSCREENHIDECURSOR]", trueOrFalse(options.fullscreenHideCursor)},
    };
}

}  // namespace

QString webAssemblyBuildFolder(const WebAssemblyAppSettings& options) {
    return webAssemblyProjectFolder(QDir::current().absoluteFilePath(options.outputFolder));
}

void checkWebAssemblyBuild(const WebAssemblyAppSettings& options, const WebAssemblyToolPaths& toolPaths,
                           ILogger& logger) {
    requireFolderCanBeMade(webAssemblyBuildFolder(options));
    const PlayerTemplate player = webAssemblyTemplate();
    player.requireWhole(logger);
    requireFilesBelow(QDir::currentPath(), options.assetFiles, logger);
    // A page that would put the title or file name where no escape is sure of is refused now,
    // while the last good build is still there.
    checkPagePlaces(player.pathOf(page), pagePlaceholders(options), userTexts);
    // The build script runs the compiler by this path.
    requireRunnable(emscriptenTool(toolPaths.emsdkPath, toolnames::emcc), "The Emscripten SDK's compiler is missing",
                    "The Emscripten SDK's compiler cannot be started", logger);
}

void buildWebAssemblyProject(WebAssemblyAppSettings options, WebAssemblyToolPaths toolPaths,
                             const VelVM& vm, const VelBasicCompiler& compiler, ILogger& logger) {
    const QString project = webAssemblyBuildFolder(options);
    const QString& fileName = options.fileName;
    const QMap<QString, QString> placeholders = pagePlaceholders(options);
    logger.info("Building WebAssembly project");
    checkWebAssemblyBuild(options, toolPaths, logger);
    makeFolder(project);

    logger.info("Copying project template files");
    webAssemblyTemplate().copyTo(project);

    // The "vornicmobile" folder comes from the template (made here too, since the copy leaves
    // out an empty one).
    logger.info("Writing program.vm");
    stopIfBuildStopped();
    makeFolder(project + programFolder);
    const QString programFile = project + programFolder + "program.vm";
    QFile::remove(programFile);
    writeVMStateFile(toStdStringPath(programFile), vm, CompilerStandardFunctions(compiler));

    logger.info("Copying asset files");
    copyFileList(withTrailingSeparator(QDir::currentPath()), project + "assets/", options.assetFiles);

    logger.info("Updating webpage template");
    // The user's texts are escaped for the place each stands in; the others are words and
    // numbers that read the same everywhere.
    replacePlaceholdersInFile(project + page, placeholders, pagePlaceholderPut(userTexts, page));

    const QString buildScript = project + "build.sh";
    writeScript(buildScript, webAssemblyBuildScript(toolPaths.emsdkPath, fileName));
    runProcess(buildScript, project, QStringList(), logger, buildTimeoutMs);

    const QString distributed = project + "distributed/";
    makeFolder(distributed);
    for (const char* extension : {".wasm", ".data", ".js"})
        copyFileOverwrite(project + fileName + extension, distributed + fileName + extension);
    copyFileOverwrite(project + page, distributed + "index.html");
    copyFileOverwrite(project + fullscreenImage, distributed + fullscreenImage);

    // For the user to serve the page by hand; an empty one would pass for a page that serves.
    writeScript(project + "run.sh", webAssemblyRunScript(toolPaths.emsdkPath));
}

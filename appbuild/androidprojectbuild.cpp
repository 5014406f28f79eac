// The Android project build and the package install.
#include "appbuild/androidprojectbuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <cstring>
#include <stdexcept>

#include "appbuild/androidassetnames.h"
#include "appbuild/androidescapes.h"
#include "appbuild/buildfiles.h"
#include "appbuild/buildstop.h"
#include "appbuild/ilogger.h"
#include "appbuild/playertemplate.h"
#include "appbuild/projectfolders.h"
#include "appbuild/runprocess.h"
#include "base/qt/filereplacing.h"
#include "base/qt/qtstrings.h"
#include "compiler/compilerstandardfunctions.h"
#include "platform/linuxfileaccess.h"
#include "vm/vmstatefile.h"

namespace {

// What the build relies on in the template, in the order it uses them.
constexpr const char* programFolder = "assets/vornicmobile/";
constexpr const char* manifest = "AndroidManifest.xml";
constexpr const char* strings = "res/values/strings.xml";
constexpr const char* defaultIcon = "res/drawable-xxhdpi/ic_launcher.png";
constexpr const char* signingProperties = "ant.properties";
// The program and the asset index, below "assets/".
constexpr const char* assetsFolder = "assets/";
// This path is relative to assetsFolder, so the program lands at "assets/vornicmobile/program.vm",
// inside programFolder.
constexpr const char* programAsset = "vornicmobile/program.vm";
constexpr const char* assetIndex = "_index.txt";

// The template lists all five paths. The check requires the signing file only for a release build,
// and never requires the default icon.
PlayerTemplate androidTemplate() {
    return PlayerTemplate("Standalone/Android", {programFolder, manifest, strings, defaultIcon, signingProperties});
}

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(toStdStringLatin1(text)); }

void log(ILogger& logger, const QString& text) { logger.info(toStdStringLatin1(text)); }

// ORIENTATION_BOTH gives "fullSensor". Any other value gives an empty string, and
// fillTemplateFiles then puts no [SCREEN_ORIENTATION] entry in its map.
QString screenOrientation(int32_t orientation) {
    switch (orientation) {
    case AndroidAppSettings::ORIENTATION_LANDSCAPE: return "landscape";
    case AndroidAppSettings::ORIENTATION_PORTRAIT: return "portrait";
    case AndroidAppSettings::ORIENTATION_BOTH: return "fullSensor";
    default: return QString();
    }
}

// Writes one key per line, each ending in LF, in local 8-bit encoding and in list order; an empty
// list gives an empty file. A non-empty reason from writeFileReplacing means the write failed.
void writeAssetIndex(const QString& path, const QStringList& assets) {
    stopIfBuildStopped();
    QByteArray lines;
    for (const QString& asset : assets) lines += asset.toLocal8Bit() + '\n';
    const QString reason = writeFileReplacing(path, lines);
    if (!reason.isEmpty()) fail("Failed to create asset index file " + path + ": " + reason);
}

// Each value gets the escape of the place it lands: the package name as plain XML, the version
// name as a manifest attribute and the title as <string> text. The version code is a number and
// needs none.
void fillTemplateFiles(const QString& proj, const AndroidAppSettings& options) {
    QMap<QString, QString> manifestPlaceholders = {
        {"[PACKAGE_NAME]", xmlEscaped(options.packageName)},
        {"[VERSION_CODE]", QString::number(options.versionCode)},
        {"[VERSION_NAME]", androidAttributeEscaped(options.versionName)},
    };
    QString orientation = screenOrientation(options.orientation);
    if (!orientation.isEmpty()) manifestPlaceholders.insert("[SCREEN_ORIENTATION]", orientation);
    replacePlaceholdersInFile(proj + manifest, manifestPlaceholders);
    replacePlaceholdersInFile(proj + strings,
                              {{"[APPLICATION_NAME]", androidStringEscaped(options.title)}});
}

// The filled "ant.properties" holds both passwords: it goes when the Ant run is over,
// whichever way the scope is left.
class PasswordFileRemoval {
public:
    // The logger is held by reference, so it must outlive this object.
    PasswordFileRemoval(QString path, ILogger& logger) : path(std::move(path)), logger(logger) {}
    // This destructor runs whether signedRelease returns or throws, including when setPermissions,
    // the placeholder filling or Ant fails. A failed removal is only logged.
    ~PasswordFileRemoval() {
        if (!QFileInfo::exists(path)) return;
        const std::string why = platform::removeFileEntry(toStdStringPath(path));
        if (!why.empty())
            logger.error(toStdStringLatin1("Could not delete file: " + path + ": " + QString::fromLocal8Bit(why.c_str())));
    }
    // Copying is deleted so that no second object can try to remove the same file.
    PasswordFileRemoval(const PasswordFileRemoval&) = delete;
    PasswordFileRemoval& operator=(const PasswordFileRemoval&) = delete;

private:
    QString path;
    ILogger& logger;
};

void signedRelease(const QString& proj, const AndroidAppSettings& options, const QString& ant,
                   ILogger& logger) {
    // Only the file name goes into the properties, since the store is copied into the project
    // folder beside them.
    QString storeName = QFileInfo(options.keyStoreFile).fileName();
    copyFileOverwrite(options.keyStoreFile, proj + storeName);
    QString properties = proj + signingProperties;
    // The guard is set up before the permission change, so the file is removed even when that
    // change fails and throws.
    PasswordFileRemoval removal(properties, logger);
    // Owner-only before any password is in it (the template's copy may be readable by all).
    if (!QFile::setPermissions(properties, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail("Failed to open file for write: " + properties);
    // Without a separate key password, the store password serves as the key password too.
    QString keyPassword = options.separateKeyPassword ? options.keyPassword : options.keyStorePassword;
    const QMap<QString, QString> signing = {
        {"[PACKAGE_NAME]", antPropertiesEscaped(options.packageName)},
        {"[KEYSTORE_FILENAME]", antPropertiesEscaped(storeName)},
        {"[KEY_NAME]", antPropertiesEscaped(options.keyName)},
        {"[KEYSTORE_PASSWORD]", antPropertiesEscaped(options.keyStorePassword)},
        {"[KEY_PASSWORD]", antPropertiesEscaped(keyPassword)},
    };
    replacePlaceholdersInFile(properties, signing);
    // Ant reads the passwords while the file exists; the guard removes it once this call returns
    // or throws.
    runProcess(ant, proj, {"release"}, logger, antTimeoutMs);
}

}  // namespace

QString androidPackagePath(const AndroidAppSettings& options) {
    // A debug build gives the project folder + "bin/androidapp-debug.apk". The base name is the
    // "--name androidapp" passed to the project tool.
    return androidProjectFolder(options.outputFolder) + "bin/" +
           (options.releaseBuild ? "androidapp-release.apk" : "androidapp-debug.apk");
}

QString androidDefaultIconPath() { return androidTemplate().pathOf(defaultIcon); }

void checkAndroidBuild(const AndroidAppSettings& options, const AndroidToolPaths& tools, ILogger& logger) {
    requireFolderCanBeMade(androidProjectFolder(options.outputFolder));
    // The default icon is not required; the build only passes its template path to filePresent.
    QStringList needed = {programFolder, manifest, strings};
    if (options.releaseBuild) needed << signingProperties;
    const PlayerTemplate player = androidTemplate();
    player.requireWhole(needed, logger);
    // The names first, as the packaging tool will take them beside what else "assets/" holds
    // (the template's files and the two the build writes there); then the files.
    QStringList templateAssets;
    for (const QString& file : player.projectFiles())
        if (file.startsWith(assetsFolder)) templateAssets << file.mid(int(strlen(assetsFolder)));
    requirePackagedAssets(options.assetFiles, templateAssets, {programAsset, assetIndex}, logger);
    requireFilesBelow(QDir::currentPath(), options.assetFiles, logger);
    // A missing icon gives the template's; one that is there is copied, and one that is no
    // regular file (a FIFO, a folder) or cannot be looked up is refused by name.
    QString iconRefusal;
    nothingAt(options.iconFile, &iconRefusal);
    // The icon is read-checked when it exists or when nothingAt gave a reason. An empty name skips
    // the check, and so does a missing file with no reason; the build then falls back to the
    // template's icon.
    if (!options.iconFile.isEmpty() && (QFileInfo::exists(options.iconFile) || !iconRefusal.isEmpty()))
        requireReadable(options.iconFile, "The icon file is missing", "The icon file cannot be copied", logger);
    if (options.releaseBuild)
        requireReadable(options.keyStoreFile, "The key store file is missing", "The key store file cannot be read",
                        logger);
    for (const QString& tool : {tools.androidPath, tools.antPath}) {
        // As the runner starts it: a bare name is looked for in PATH.
        const QString found = tool.contains('/') ? tool : QStandardPaths::findExecutable(tool);
        requireRunnable(found.isEmpty() ? tool : found, "An Android build tool is missing",
                        "An Android build tool cannot be started", logger);
    }
}

void buildAndroidProject(AndroidAppSettings options, AndroidToolPaths tools, const VelVM& vm,
                         const VelBasicCompiler& compiler, ILogger& logger) {
    log(logger, "Building Android project");
    const QString proj = androidProjectFolder(options.outputFolder);
    log(logger, "Project path: " + proj);

    log(logger, "Copying project template files");
    // The build runs the same check itself before making the folder, so it stops before any
    // project file is written.
    checkAndroidBuild(options, tools, logger);
    makeFolder(proj);
    const PlayerTemplate player = androidTemplate();
    player.copyTo(proj);

    // The template's "assets/vornicmobile" folder takes the program (made here too, since the
    // copy leaves out an empty one).
    log(logger, "Writing program.vm");
    stopIfBuildStopped();
    makeFolder(proj + programFolder);
    QString programFile = proj + assetsFolder + programAsset;
    if (QFileInfo::exists(programFile)) QFile::remove(programFile);
    writeVMStateFile(toStdStringPath(programFile), vm, CompilerStandardFunctions(compiler));

    log(logger, "Copying asset files");
    // Asset keys are relative to the current folder, and each is copied to the same relative path
    // below "assets/".
    copyFileList(withTrailingSeparator(QDir::currentPath()), proj + assetsFolder, options.assetFiles);
    log(logger, "Writing asset index");
    // The index lists the same keys, in the same order as the copy.
    writeAssetIndex(proj + assetsFolder + assetIndex, options.assetFiles);

    if (options.iconFile.isEmpty()) {
        log(logger, "Using default icon image");
        // The result is not used; the template's icon, already copied by copyTo, stays in place.
        filePresent(player.pathOf(defaultIcon), logger);
    } else {
        log(logger, "Copying image file: " + options.iconFile);
        if (filePresent(options.iconFile, logger)) {
            // The icon is written over the template's copy at the same project path.
            copyFileOverwrite(options.iconFile, proj + defaultIcon);
        } else {
            logger.error("Icon image file not found. Using default.");
            filePresent(player.pathOf(defaultIcon), logger);
        }
    }

    log(logger, "Updating template files");
    // This runs after the copy, so only the project's files change and the template's stay as they
    // were.
    fillTemplateFiles(proj, options);

    runProcess(tools.androidPath, proj, {"update", "project", "--path", ".", "--name", "androidapp"}, logger,
               androidProjectToolTimeoutMs);
    makeFolder(proj + "src");

    if (options.releaseBuild)
        signedRelease(proj, options, tools.antPath, logger);
    else
        runProcess(tools.antPath, proj, {"debug"}, logger, antTimeoutMs);
}

void installAndStartPackage(const QString& adb, const QString& apkFile, const QString& packageName,
                            ILogger& logger, const ToolStop* stop) {
    QFileInfo package(apkFile);
    QString folder = package.absolutePath();
    const QProcessEnvironment noExtra;
    try {
        // ToolStopped is caught first, so a stop is never taken for an uninstall failure and ends
        // the whole install.
        runProcess(adb, folder, {"uninstall", packageName}, logger, adbInstallTimeoutMs, noExtra, stop);
    } catch (const ToolStopped&) {
        throw;
    } catch (const std::exception&) {
        logger.info("Uninstall failed (maybe not installed to begin with?), proceeding anyway.");
    }
    // adb runs in the package's folder, so the bare file name is enough. The flags -r, -d and -t
    // let the install replace an existing package, allow a lower version and accept a test
    // package.
    runProcess(adb, folder, {"install", "-rdt", package.fileName()}, logger, adbInstallTimeoutMs, noExtra, stop);
    // Starts the component "<package>/android.app.NativeActivity", with the same stop and no extra
    // environment.
    runProcess(adb, folder, {"shell", "am", "start", "-n", packageName + "/android.app.NativeActivity"}, logger,
               adbStartTimeoutMs, noExtra, stop);
}

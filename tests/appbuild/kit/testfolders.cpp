// The temporary folders and the templates.
#include "tests/appbuild/kit/testfolders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>

// root is the canonical path, so it matches paths resolved with `pwd -P` or realpath even when the
// temporary location lies behind a link. EXPECT_TRUE records a failure, but the test goes on.
TestFolder::TestFolder() : root(QFileInfo(dir.path()).canonicalFilePath()) {
    EXPECT_TRUE(dir.isValid());
}

// path() gives root; path("a/b") gives root + "/a/b".
QString TestFolder::path(const QString& relative) const {
    return relative.isEmpty() ? root : root + "/" + relative;
}

void TestFolder::write(const QString& relative, const QByteArray& bytes, int mode) const {
    // Creates the file's parent folders first, so write("x/y/z.txt", ...) works in an empty
    // folder.
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    // ASSERT_TRUE returns from write when the open fails, so nothing is written or chmodded. The
    // message names the relative path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
    file.write(bytes);
    file.close();
    // With mode 0, the permissions open() gave are kept. Otherwise chmod sets exactly the given
    // mode, such as 0755.
    if (mode) chmod(QFile::encodeName(path(relative)).constData(), mode_t(mode));
}

// A missing file and an empty file both give an empty array.
QByteArray TestFolder::read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFolder::exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

void TestFolder::makeFolder(const QString& relative) const { QDir().mkpath(path(relative)); }

// ---- the application folder ----

TemporaryAppFolder::TemporaryAppFolder()
    : previous(qgetenv("VORNIC_APP_DIR")), hadPrevious(qEnvironmentVariableIsSet("VORNIC_APP_DIR")) {
    // The previous value, and whether the variable was set at all, are taken in the initialiser
    // list before anything changes. charset.png is copied only when it lies beside the binary, and
    // VORNIC_APP_DIR then names this folder.
    QString charset = QCoreApplication::applicationDirPath() + "/charset.png";
    if (QFileInfo::exists(charset)) QFile::copy(charset, path("charset.png"));
    qputenv("VORNIC_APP_DIR", QFile::encodeName(path()));
}

TemporaryAppFolder::~TemporaryAppFolder() {
    // hadPrevious keeps an empty but set variable apart from an unset one when restoring.
    if (hadPrevious)
        qputenv("VORNIC_APP_DIR", previous);
    else
        qunsetenv("VORNIC_APP_DIR");
}

void TemporaryAppFolder::writeTemplate(const TemplateFiles& files) const {
    // Files are written with the default mode, so none is made executable.
    for (const auto& file : files) write(file.first, file.second);
}

TemplateFiles TemporaryAppFolder::androidTemplate() {
    // Every path is relative to the application folder and starts with this prefix.
    const QString t = "Standalone/Android/";
    return {
        {t + "AndroidManifest.xml",
         "<manifest package=\"[PACKAGE_NAME]\" android:versionCode=\"[VERSION_CODE]\"\n"
         "    android:versionName=\"[VERSION_NAME]\">\n"
         "  <activity android:name=\"[PACKAGE_NAME].Main\" android:screenOrientation=\"[SCREEN_ORIENTATION]\"/>\n"
         "</manifest>\n"},
        {t + "res/values/strings.xml",
         "<resources>\n  <string name=\"app_name\">[APPLICATION_NAME]</string>\n"
         "  <string name=\"title\">[APPLICATION_NAME]</string>\n</resources>\n"},
        {t + "ant.properties",
         "package=[PACKAGE_NAME]\nkey.store=[KEYSTORE_FILENAME]\nkey.alias=[KEY_NAME]\n"
         "key.store.password=[KEYSTORE_PASSWORD]\nkey.alias.password=[KEY_PASSWORD]\n"},
        {t + "assets/vornicmobile/charset.png", "template charset"},
        {t + "res/drawable-xxhdpi/ic_launcher.png", tinyPng()},
    };
}

TemplateFiles TemporaryAppFolder::webAssemblyTemplate() {
    const QString t = "Standalone/webassembly/";
    return {
        {t + "template.html",
         "<title>[TITLE]</title>\n<h1>[TITLE]</h1>\n<script src=\"[FILENAME].js\"></script>\n"
         "<!-- [FILENAME] -->\n"
         "<script>mode='[DISPLAYMODE]'; w=[DISPLAYWIDTH]; h=[DISPLAYHEIGHT];\n"
         "full=[FULLSCREENALLOWED]; resize=[FULLSCREENRESIZE]; hide=[FULLSCREENHIDECURSOR];</script>\n"},
        {t + "fullscreen.png", tinyPng(0xffffffffu)},
        {t + "helpers.js", "// helpers\n"},
        {t + "helperspre.js", "// helpers before the module\n"},
        {t + "vornic.bc", "player bitcode"},
        {t + "vornicmobile/readme.txt", "the player's files\n"},
    };
}

TemplateFiles TemporaryAppFolder::windowsTemplate() {
    const QString t = "Standalone/windows/";
    TemplateFiles files = {{t + "Standalone.exe", "not yet a player image"}};
    // Each library's content is its own name after "library ", so the copies can be told apart.
    for (const char* library : {"VrncSound.dll", "glew32.dll", "glfw3.dll", "libpng12.dll", "zlib1.dll"})
        files.push_back({t + library, QByteArray("library ") + library});
    files.push_back({t + "vornicmobile/charset.png", "template charset"});
    // This path is lowercase "standalone", unlike the other files.
    files.push_back({"standalone/windows/installer/installscript.nsi",
                     "Name \"[TITLE]\"\nOutFile \"[FILENAME]-setup.exe\"\n; [TITLE]\n"});
    return files;
}

// ---- the program's folder ----

ProgramFolder::ProgramFolder() : previous(QDir::currentPath()) { QDir::setCurrent(path()); }

// Restores the folder that was current when the constructor ran.
ProgramFolder::~ProgramFolder() { QDir::setCurrent(previous); }

QByteArray tinyPng(unsigned int argb) {
    QImage image(4, 4, QImage::Format_ARGB32);
    // argb is 0xAARRGGBB, so 0xffffffffu gives opaque white.
    image.fill(QColor::fromRgba(argb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into memory through QBuffer, and no file is written.
    image.save(&buffer, "PNG");
    return bytes;
}

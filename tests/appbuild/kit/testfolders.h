// Temporary folders for app builder tests: a plain one, the application folder with player
// templates made by the test, and the program's folder as the current folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

// A temporary folder, removed with its content; paths are canonical (no link in them).
class TestFolder {
public:
    TestFolder();
    virtual ~TestFolder() = default;

    // The folder itself without a trailing '/', or a path below it.
    QString path(const QString& relative = QString()) const;
    // Writes a file, creating its folders; mode is a Unix mode such as 0755 (0: as created).
    void write(const QString& relative, const QByteArray& bytes, int mode = 0) const;
    QByteArray read(const QString& relative) const;  // empty when missing
    bool exists(const QString& relative) const;
    void makeFolder(const QString& relative) const;

private:
    QTemporaryDir dir;
    QString root;
};

// Files of a player template, relative to the application folder.
using TemplateFiles = std::vector<std::pair<QString, QByteArray>>;

// The application folder of the system while it lives: VORNIC_APP_DIR names it (the value
// before is put back at the end). "charset.png" is copied in from beside the test binary
// when it is there, so a main window built in a test starts.
class TemporaryAppFolder : public TestFolder {
public:
    TemporaryAppFolder();
    ~TemporaryAppFolder() override;

    void writeTemplate(const TemplateFiles& files) const;

    // Each template holds every placeholder its builder fills, some of them twice; folders
    // the builds rely on hold a file, since an empty folder is never copied.
    // "Standalone/Android": AndroidManifest.xml ([PACKAGE_NAME] twice, [VERSION_CODE],
    // [VERSION_NAME], [SCREEN_ORIENTATION]), res/values/strings.xml ([APPLICATION_NAME]
    // twice), ant.properties ([PACKAGE_NAME], [KEYSTORE_FILENAME], [KEY_NAME],
    // [KEYSTORE_PASSWORD], [KEY_PASSWORD]), assets/vornicmobile/charset.png and a 4x4 PNG
    // res/drawable-xxhdpi/ic_launcher.png.
    static TemplateFiles androidTemplate();
    // "Standalone/webassembly": template.html (the eight placeholders, [TITLE] and [FILENAME]
    // twice), fullscreen.png, helpers.js, helperspre.js, vornic.bc, vornicmobile/readme.txt.
    static TemplateFiles webAssemblyTemplate();
    // "Standalone/windows": Standalone.exe (text: put a real player image over it), the five
    // libraries, vornicmobile/charset.png; and, spelt "standalone/windows/installer" on
    // purpose, installscript.nsi ([TITLE] twice, [FILENAME]).
    static TemplateFiles windowsTemplate();

private:
    QByteArray previous;
    bool hadPrevious;
};

// The program's folder, the process's current folder while it lives (the IDE makes an open
// program's folder current); the folder before is put back at the end.
class ProgramFolder : public TestFolder {
public:
    ProgramFolder();
    ~ProgramFolder() override;

private:
    QString previous;
};

// A 4 by 4 PNG of one colour (0xAARRGGBB).
QByteArray tinyPng(unsigned int argb = 0xff3366ccu);

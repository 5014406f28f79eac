// The ".androidoptions" file, read and written through the builders' option file helpers.
#include "appbuild/androidappsettings.h"

#include <QRegularExpression>
#include <limits>

#include "appbuild/optionfile.h"

// The code stops at the largest 32-bit value: 7 becomes 8, while 2147483647 stays, since one more
// would overflow.
void AndroidAppSettings::raiseVersionCode() {
    if (versionCode < std::numeric_limits<int32_t>::max()) ++versionCode;
}

bool readAndroidOptionFile(const QString& path, AndroidAppSettings& options) {
    OptionFileReader in;
    if (!in.open(path)) return false;
    const int version = in.number();
    // The version is checked before any field is read, so a file of another version leaves the
    // record as it was.
    if (version != 5 && version != androidOptionsVersion) return false;
    options.outputFolder = in.text();
    options.title = in.text();
    options.packageName = in.text();
    options.versionCode = in.number();
    options.autoIncrement = in.flag();
    options.versionName = in.text();
    options.iconFile = in.text();
    // Any word other than release, or a missing line, reads as a debug build.
    options.releaseBuild = in.word() == "release";
    options.keyStoreFile = in.text();
    options.keyName = in.text();
    options.apkFile = in.text();
    // Version 5 files have no orientation line, so they read as landscape.
    options.orientation = version == 5 ? AndroidAppSettings::ORIENTATION_LANDSCAPE : in.number();
    options.assetFiles = in.assetList();
    // The passwords are never in the file; clearing them keeps those of a program read before from
    // carrying over.
    options.keyStorePassword.clear();
    options.keyPassword.clear();
    options.separateKeyPassword = false;
    return true;
}

QString writeAndroidOptionFile(const QString& path, const AndroidAppSettings& options) {
    OptionFileWriter out;
    // Fields are written in the order readAndroidOptionFile reads them, and the two must stay in
    // step.
    out.number(androidOptionsVersion);
    out.text(options.outputFolder);
    out.text(options.title);
    out.text(options.packageName);
    out.number(options.versionCode);
    out.flag(options.autoIncrement);
    out.text(options.versionName);
    out.text(options.iconFile);
    out.text(options.releaseBuild ? "release" : "debug");
    out.text(options.keyStoreFile);
    out.text(options.keyName);
    out.text(options.apkFile);
    out.number(options.orientation);
    out.list(options.assetFiles);
    return out.save(path);
}

bool isJavaPackageName(const QString& name) {
    // Anchored at both ends of the text ("$" alone lets a final line feed through).
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern("[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+"));
    // com.company.product matches; ball has one part, com.2d.app has a part starting with a digit,
    // and com.my-co.app holds a hyphen, so each of those fails.
    return rule.match(name).hasMatch();
}


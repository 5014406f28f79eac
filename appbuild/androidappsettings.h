// The Android builder's options for one program and the ".androidoptions" file they are kept
// in beside it; the package name's rule.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

struct AndroidAppSettings {
    static constexpr int32_t ORIENTATION_LANDSCAPE = 0;
    static constexpr int32_t ORIENTATION_PORTRAIT = 1;
    static constexpr int32_t ORIENTATION_BOTH = 2;  // tilt to change

    QString outputFolder;      // the project folder is made below it
    QString title;             // the app's name
    QString packageName;       // for example com.mycompany.ball
    int32_t versionCode = 0;   // internal version number, greater than 0
    bool autoIncrement = false;  // raise versionCode after each successful build
    QString versionName;       // the version users see
    QString iconFile;          // launcher icon (PNG); empty for the template's
    QStringList assetFiles;    // asset keys relative to the program's folder
    int32_t orientation = 0;
    bool releaseBuild = false;  // signed release package, else a debug one
    QString keyStoreFile;
    QString keyName;           // the key's alias in the key store
    // Held in memory only: never written to a file of the system's own.
    QString keyStorePassword;
    bool separateKeyPassword = false;
    QString keyPassword;
    QString apkFile;           // the last package built; empty when there is none

    // The version code after a successful build: one more, staying at the largest number.
    void raiseVersionCode();
};

// The file's format version written; version 5 (without the orientation line) is read too.
constexpr int androidOptionsVersion = 6;

// Reads the file into the record: false, the record untouched, when it cannot be opened or
// holds another version. Texts read as written (spaces kept), numbers and flags trimmed, and
// missing lines read as empty; asset keys outside the program's folder are dropped; the
// passwords are cleared.
bool readAndroidOptionFile(const QString& path, AndroidAppSettings& options);
// Writes version 6 without the passwords; a file that cannot be written stays as it was,
// and the answer says why (empty when written).
QString writeAndroidOptionFile(const QString& path, const AndroidAppSettings& options);

// A Java package name of two or more parts ("com.company.product"): letters, digits and '_',
// each part starting with a letter. Anything else could change the manifest it is written
// into or the command line adb hands to the device's shell.
bool isJavaPackageName(const QString& name);


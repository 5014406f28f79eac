// The paths of the four tools the Android builds run, kept per user in the settings store
// and, where empty, looked for automatically.
#pragma once

#include <QString>

#include "base/qt/settingsstore.h"

class ILogger;

struct AndroidToolPaths {
    // Settings store keys.
    static constexpr const char* androidPathKey = "android.AndroidPath";
    static constexpr const char* antPathKey = "android.antPath";
    static constexpr const char* keyToolPathKey = "android.keyToolPath";
    static constexpr const char* adbPathKey = "android.adbPath";

    QString androidPath;  // the SDK's project tool
    QString antPath;      // the Ant build tool
    QString keyToolPath;  // the key tool
    QString adbPath;      // the debug bridge

    // A key never written leaves its field as it is.
    void load();
    // Writes the paths changed since load (or since made), so that a path another IDE wrote
    // meanwhile stays; a store that cannot be written is named on standard error.
    void save();
    // Fills each empty field by the tool search, in the order android, adb, ant, key tool;
    // a field that holds a path, even a wrong one, is not looked at.
    void autoSearch(ILogger& logger);

    SettingValues values() const;
    SettingValues read = values();  // as load read them
};

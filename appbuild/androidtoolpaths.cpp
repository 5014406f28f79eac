// The Android tool paths in the settings store, and their search.
#include "appbuild/androidtoolpaths.h"

#include <QSettings>

#include "appbuild/toolnames.h"
#include "appbuild/toolsearch.h"
#include "base/qt/qtstrings.h"
#include "base/qt/settingsstore.h"

void AndroidToolPaths::load() {
    QSettings store(settingsOrganisation, settingsApplication);
    // The field's current value is the default, so a key never written leaves the field unchanged.
    androidPath = store.value(androidPathKey, androidPath).toString();
    antPath = store.value(antPathKey, antPath).toString();
    keyToolPath = store.value(keyToolPathKey, keyToolPath).toString();
    adbPath = store.value(adbPathKey, adbPath).toString();
    // Snapshot of what was loaded; save compares the current values against it and writes only
    // those that changed.
    read = values();
}

SettingValues AndroidToolPaths::values() const {
    return {{androidPathKey, androidPath}, {adbPathKey, adbPath}, {antPathKey, antPath}, {keyToolPathKey, keyToolPath}};
}

void AndroidToolPaths::save() {
    // writeChangedSettings gets both the loaded and the current values. Its result goes to
    // tellSettingsFailure.
    tellSettingsFailure(writeChangedSettings(read, values()));
}

void AndroidToolPaths::autoSearch(ILogger& logger) {
    struct Search {
        // A pointer to a member lets one loop fill whichever field a row names.
        QString AndroidToolPaths::*field;
        const char* file;
        const char* variable;
        const char* subFolder;
    };
    // Each row holds the tool's file name, an environment variable and a subfolder below it, such
    // as "android_sdk" and "tools" for the project tool.
    static const Search searches[] = {
        {&AndroidToolPaths::androidPath, toolnames::android, "android_sdk", "tools"},
        {&AndroidToolPaths::adbPath, toolnames::adb, "android_sdk", "platform-tools"},
        {&AndroidToolPaths::antPath, toolnames::ant, "ant_home", "bin"},
        {&AndroidToolPaths::keyToolPath, toolnames::keyTool, "JAVA_HOME", "bin"},
    };
    for (const Search& search : searches) {
        // This is a reference into this object, so assigning to it sets the field itself.
        QString& path = this->*search.field;
        if (path.isEmpty())
            path = fromStdStringPath(findTool(search.file, search.variable, search.subFolder, logger));
    }
}

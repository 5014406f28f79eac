// The SDK folder in the settings store, and its search.
#include "appbuild/webassemblytoolpaths.h"

#include <QSettings>

#include "appbuild/buildfiles.h"
#include "appbuild/toolnames.h"
#include "appbuild/toolsearch.h"
#include "base/qt/qtstrings.h"
#include "base/qt/settingsstore.h"

void WebAssemblyToolPaths::load() {
    QSettings store(settingsOrganisation, settingsApplication);
    emsdkPath = store.value(emsdkPathKey, emsdkPath).toString();
    // Kept as the baseline for save, which hands it with the current values to
    // writeChangedSettings, so only keys that differ from what was loaded get written.
    read = values();
}

SettingValues WebAssemblyToolPaths::values() const { return {{emsdkPathKey, emsdkPath}}; }

void WebAssemblyToolPaths::save() {
    tellSettingsFailure(writeChangedSettings(read, values()));
}

void WebAssemblyToolPaths::autoSearch(ILogger& logger) {
    if (!emsdkPath.isEmpty()) return;
    std::string found = findTool(toolnames::emsdk, "EMSDK", "", logger);
    // The SDK folder is the one holding the tool, not the tool itself: a find of /opt/emsdk/emsdk
    // gives /opt/emsdk/.
    if (!found.empty()) emsdkPath = withTrailingSeparator(parentFolder(fromStdStringPath(found)));
}

// Reading and writing the settings record through QSettings.
#include "ide/appsettings.h"

#include <QSettings>

#include "base/pathhelpers.h"
#include "base/qt/qtstrings.h"
#include "base/qt/settingsstore.h"
#include "base/qt/shellfolders.h"
#include "base/qt/screenresolutions.h"

namespace {

// These strings are the names in the settings store; renaming one makes load miss the stored value
// and keep the field's default.
const char* const keyScreenMode = "window.screenMode";
const char* const keyIsPortrait = "window.isPortrait";
const char* const keySaveLoadDefaultFolder = "folder.saveLoadDefaultFolder";
const char* const keyRecentFileList = "folder.recentFileList";
const char* const keyIsAutocompleteEnabled = "editor.isAutocompleteEnabled";
const char* const keyIsFunctionSignatureEnabled = "editor.isFunctionSignatureEnabled";
const char* const keyIsSandboxMode = "isSandboxMode";
const char* const keyDefaultSyntax = "defaultSyntax";
const char* const keyCreateProgramVmOnSave = "createProgramVmOnSave";

}  // namespace

QString defaultProgramFolder() {
    std::string folder = withTrailingBackslash(documentsFolder(true)) + "Vornic Mobile/";
    return fromStdStringPath(folder);
}

int WindowSettings::width() const {
    // screenMode indexes the table directly; load keeps it inside 0 to screenResolutionCount - 1.
    const ScreenResolution& r = screenResolutions[screenMode];
    // Portrait swaps the sides: a mode of 800 by 480 gives a window 480 wide and 800 high.
    return isPortrait ? r.height : r.width;
}

int WindowSettings::height() const {
    const ScreenResolution& r = screenResolutions[screenMode];
    return isPortrait ? r.width : r.height;
}

// Runs save as the record goes and passes its answer, empty or not, to tellSettingsFailure.
AppSettings::~AppSettings() { tellSettingsFailure(save()); }

void AppSettings::load() {
    QSettings store(settingsOrganisation, settingsApplication);
    // The field's current value is the fallback, so an absent key leaves it as it was; a stored
    // value that is not a number reads as 0 through toInt.
    window.screenMode = store.value(keyScreenMode, window.screenMode).toInt();
    window.isPortrait = store.value(keyIsPortrait, window.isPortrait).toBool();
    folder.saveLoadDefaultFolder =
        store.value(keySaveLoadDefaultFolder, folder.saveLoadDefaultFolder).toString();
    folder.recentFileList = store.value(keyRecentFileList, folder.recentFileList).toStringList();
    editor.isAutocompleteEnabled =
        store.value(keyIsAutocompleteEnabled, editor.isAutocompleteEnabled).toBool();
    editor.isFunctionSignatureEnabled =
        store.value(keyIsFunctionSignatureEnabled, editor.isFunctionSignatureEnabled).toBool();
    isSandboxMode = store.value(keyIsSandboxMode, isSandboxMode).toBool();
    defaultSyntax = store.value(keyDefaultSyntax, defaultSyntax).toInt();
    createProgramVmOnSave = store.value(keyCreateProgramVmOnSave, createProgramVmOnSave).toBool();

    // A hand-edited store must not index past the tables that use these.
    if (window.screenMode < 0 || window.screenMode >= screenResolutionCount)
        window.screenMode = defaultScreenMode;
    if (defaultSyntax < 0 || defaultSyntax >= syntaxModeCount) defaultSyntax = defaultSyntaxMode;
    // The snapshot is taken after the range checks: a stored screen mode of 99 becomes the default
    // both here and in read, so save sees no change and leaves the 99 in the store.
    read = values();
}

SettingValues AppSettings::values() const {
    // save compares these pairs with read entry by entry, so a field left out here is never
    // written.
    return {{keyScreenMode, window.screenMode},
            {keyIsPortrait, window.isPortrait},
            {keySaveLoadDefaultFolder, folder.saveLoadDefaultFolder},
            {keyRecentFileList, folder.recentFileList},
            {keyIsAutocompleteEnabled, editor.isAutocompleteEnabled},
            {keyIsFunctionSignatureEnabled, editor.isFunctionSignatureEnabled},
            {keyIsSandboxMode, isSandboxMode},
            {keyDefaultSyntax, defaultSyntax},
            {keyCreateProgramVmOnSave, createProgramVmOnSave}};
}

// read is not updated here, so each save compares against what load read and writes every pair
// that still differs from it.
QString AppSettings::save() { return writeChangedSettings(read, values()); }

// The IDE's user settings: one record loaded from the settings store when the main window
// is built, and what this session changed in it written back when the record is destroyed.
#pragma once

#include <QString>
#include <QStringList>

#include "base/qt/settingsstore.h"

// The common Documents folder + "Vornic Mobile", with a trailing separator.
QString defaultProgramFolder();

// The language modes: 0 traditional, 1 vornic, 2 traditional_print, 3 traditional_suffix.
constexpr int syntaxModeCount = 4;
constexpr int defaultSyntaxMode = 2;

struct WindowSettings {
    int screenMode = 3;  // index into screenResolutions
    bool isPortrait = false;

    int width() const;   // of the output window, orientation applied
    int height() const;
};

struct FolderSettings {
    QString saveLoadDefaultFolder = defaultProgramFolder();  // where the Open dialog starts
    QStringList recentFileList;                              // kept, never changed
};

struct EditorSettings {
    bool isAutocompleteEnabled = true;
    bool isFunctionSignatureEnabled = true;
};

class AppSettings {
public:
    WindowSettings window;
    FolderSettings folder;
    EditorSettings editor;
    int defaultSyntax = defaultSyntaxMode;
    bool isSandboxMode = true;
    bool createProgramVmOnSave = false;

    AppSettings() : read(values()) {}
    // Saves; a store that cannot be written is named on standard error, as the IDE is closing.
    ~AppSettings();
    // A copy would write the store again when it goes.
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Absent keys keep the field's value; values outside their table fall back to the defaults.
    void load();
    // Sets only the keys whose fields differ from what load read (or, without a load, from the
    // defaults), so that a value another IDE wrote to the store meanwhile stays as it wrote it;
    // the store merges them into its file as it is on disk. Answers why the store could not
    // be written ("Could not save the settings to FILE: REASON"), or empty; a failed save
    // counts for nothing, and the next one tries the same keys again.
    QString save();

private:
    // Every key with its field's value, in the store's order.
    SettingValues values() const;
    SettingValues read;  // as load read them
};

// The IDE's user settings: one record loaded from the settings store when the main window
// is built and written back when the record is destroyed.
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

    AppSettings() = default;
    ~AppSettings();
    // A copy would write the store again when it goes.
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Absent keys keep the field's value; values outside their table fall back to the defaults.
    void load();
    void save() const;
};

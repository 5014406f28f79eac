// A WebAssembly app's build options, kept beside the program in its ".webassemblyoptions"
// file.
#pragma once

#include <QString>
#include <QStringList>

// How the page shows the output (any other value scales).
enum WebAssemblyDisplayMode { DISPLAY_FIXED = 0, DISPLAY_STRETCH = 1, DISPLAY_SCALE = 2 };

struct WebAssemblyAppSettings {
    QString outputFolder;             // where the project folder is made
    QString title;                    // the page's title
    QString fileName;                 // base name of the page's files
    int displayMode = DISPLAY_SCALE;
    int resolutionIndex = 0;          // into screenResolutions
    bool fullscreenAllowed = true;
    bool fullscreenResize = false;
    bool fullscreenHideCursor = false;
    QStringList assetFiles;           // file keys relative to the program's folder
    QString builtProjectFolder;       // the last successful build's project folder, or ""

    // False, with the record untouched, when the file cannot be read or is not version 1. A
    // resolution outside the sixteen reads as the first; asset keys that leave the program's
    // folder are dropped.
    bool load(const QString& path);
    // Why it could not be written (the file then as it was); empty when written.
    QString save(const QString& path) const;
};

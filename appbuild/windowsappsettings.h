// The Windows builder's options for one program, kept in "<program>.windowsoptions" beside it.
#pragma once

#include <QString>
#include <QStringList>

struct WindowsAppSettings {
    enum ColourDepth { DEPTH_DESKTOP = 0, DEPTH_16 = 1, DEPTH_32 = 2 };
    enum FinishMode { FINISH_CLOSE = 0, FINISH_WAIT_KEY = 1, FINISH_WAIT_CLOSE = 2 };
    enum ErrorMode { ERROR_JUST_CLOSE = 0, ERROR_GENERAL_MESSAGE = 1, ERROR_WITH_LINE = 2 };
    // 0 uses the desktop's resolution; k from 1 to 16 is screenResolutions[k - 1].
    static constexpr int desktopResolution = 0;
    static constexpr int lastResolutionIndex = 16;
    static constexpr int defaultResolutionIndex = 3;  // 1024x768

    // The dialog fills the first three and the assets from the program.
    QString outputFolder;
    QString title;
    QString fileName;
    int resolutionIndex = defaultResolutionIndex;
    bool portrait = false;
    int colourDepth = DEPTH_DESKTOP;
    bool stencil = false;
    bool fullScreen = false;
    bool border = true;
    bool allowResizing = false;
    bool createWindowAtStart = true;
    int finishMode = FINISH_WAIT_KEY;
    int errorMode = ERROR_JUST_CLOSE;
    bool escQuits = true;
    QStringList assetFiles;
    QString exeFile;  // the program file of the last successful build, or ""

    // False, and the record untouched, when the file cannot be read or is not version 1. A
    // number outside its range reads as its default, so the build never indexes past the
    // resolutions and every mode fits its byte of the player's header.
    bool load(const QString& path);
    // Why it could not be written (the file then as it was); empty when written.
    QString save(const QString& path) const;

    // The built program's file name: the complete base name of fileName + ".exe" (so
    // "My.Game" gives "My.exe").
    QString programFileName() const;
    // The folder the build puts the program in: the project folder + "distributed/".
    QString distributedFolder() const;
    // The program file a build of these options makes: distributedFolder() + programFileName().
    QString builtProgramFile() const { return distributedFolder() + programFileName(); }
};

// The Windows build: the ready-made player "Standalone.exe" copied under the program's name
// with its libraries, the character set and the assets beside it, the compiled program
// patched into the copy as resource "BIN" 101, and the installer script prepared. Nothing
// is compiled and no installer tool runs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class ILogger;
class IResourceUpdater;
class VelBasicCompiler;
class VelVM;
struct WindowsAppSettings;

// What the build needs, tried before anything is written or removed, as the steps will use
// it: a place for the project folder, the player with its libraries and character set, every
// file of the installer template, the assets (each read as the copy reads it) and the
// resolution. The first problem throws std::runtime_error as the build would, its line naming
// the file and the reason in the log first.
void checkWindowsBuild(const WindowsAppSettings& options, ILogger& logger);

// Runs on the build thread; checks as above, then makes the project folder; every step is
// logged; throws std::runtime_error with the message.
void buildWindowsProject(const WindowsAppSettings& options, const VelVM& vm, const VelBasicCompiler& compiler,
                         ILogger& logger);

// Replaces the program file's resources by resource "BIN" 101 (language 0). Each stage's
// failure throws "Error patching Vornic program into exe (BeginUpdateResource): ",
// "(UpdateResource): " or "(EndUpdateResource): " followed by the updater's reason.
void patchProgramResource(IResourceUpdater& updater, const QString& programFile, const QByteArray& resource);

// A value as an NSIS string read by the installer holds it: '$' written "$$", '"' written
// "$\"".
QString nsisEscaped(QString value);
// A file that makensis reads while it compiles, as a quoted File parameter names it: only
// '"' written "$\"" ("$$" would stay two dollars there).
QString nsisSourceEscaped(QString path);
// "assets.txt": for each asset key, in list order, the installer's output folder below
// $INSTDIR\data ("." for a file in the program's folder) and the file below
// distributed\data, both quoted, with Windows separators, each line ended by a line feed.
QString installerAssetLines(const QStringList& assetFiles);

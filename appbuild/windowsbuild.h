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

// makensis reads a '$' in every line it compiles: "${NAME}" as a define and "$%NAME%" as an
// environment variable before anything else, "$\r" and its kin as escapes, and "$$" as one '$'
// only in a string the installer holds. "${U+24}" is a '$' that is read no further.

// A value as an NSIS string the installer holds: each '$' written "$${U+24}" (one '$' at
// last), the three quotes as "$\"", "$\'" and "$\`" (whichever the template quotes it in),
// CR, LF and TAB as "$\r", "$\n" and "$\t" (the script's lines stay its own).
QString nsisEscaped(const QString& value);
// A file that makensis reads while it compiles, as a quoted File parameter names it: each
// '$' written "${U+24}" ("$$" would stay two dollars there), the quotes as above.
QString nsisSourceEscaped(const QString& path);
// "assets.txt": for each asset key, in list order, the installer's output folder below
// $INSTDIR\data ("." for a file in the program's folder) and the file below
// distributed\data, both quoted, with Windows separators, each line ended by a line feed.
QString installerAssetLines(const QStringList& assetFiles);

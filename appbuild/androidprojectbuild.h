// The Android build: the player template copied into the project folder with the compiled
// program, the assets and the icon, its placeholders filled, then the SDK's project tool and
// Ant run there; and installing and starting the built package on a device through adb.
#pragma once

#include <QString>

#include "appbuild/androidappsettings.h"
#include "appbuild/androidtoolpaths.h"

class ILogger;
class ToolStop;
class VelBasicCompiler;
class VelVM;

// How long each tool may run.
constexpr int androidProjectToolTimeoutMs = 300000;
constexpr int antTimeoutMs = 300000;
constexpr int adbInstallTimeoutMs = 30000;  // uninstall and install
constexpr int adbStartTimeoutMs = 300000;

// The package the Ant build leaves in the project folder's "bin/".
QString androidPackagePath(const AndroidAppSettings& options);

// The template's default icon as the build looks for it (its own path when it is missing).
QString androidDefaultIconPath();

// What the build needs, tried before anything is written or removed, as the steps will use
// it: a place for the project folder, every file of the template, the assets' names as the
// packaging tool takes them (androidassetnames.h: none it would leave out or refuse), the assets
// and an icon that is there (each read as the copy reads it), for a release build the key
// store, and the project tool and Ant (each run by this user). The first problem throws
// std::runtime_error as the build would, its line naming the file and the reason in the log
// first.
void checkAndroidBuild(const AndroidAppSettings& options, const AndroidToolPaths& tools, ILogger& logger);

// On the build thread, checked as above, from copies of the record and the tool paths; the
// package ends up at androidPackagePath(). Each step is logged; a failing one throws its
// message. For a release build the key store is copied into the project and "ant.properties"
// holds the passwords, owner-only, while Ant runs; it is removed afterwards on every path.
void buildAndroidProject(AndroidAppSettings options, AndroidToolPaths tools, const VelVM& vm,
                         const VelBasicCompiler& compiler, ILogger& logger);

// Uninstalls the package from the connected device (a failure is logged and passed over),
// installs the file and starts its activity, all in the package file's folder; throws the
// tool runner's message when the install or the start fails, and ToolStopped, going no further,
// once the stop is requested.
void installAndStartPackage(const QString& adb, const QString& apkFile, const QString& packageName,
                            ILogger& logger, const ToolStop* stop = nullptr);

// The WebAssembly build: the player template with the program and its assets, the page
// filled in, the SDK's compiler run over it, and the page collected in "distributed/".
#pragma once

#include <QString>

#include "appbuild/webassemblyappsettings.h"
#include "appbuild/webassemblytoolpaths.h"

class ILogger;
class VelBasicCompiler;
class VelVM;

// The project folder a build makes and deletes: below the output folder, which is read
// against the current folder (the program's) when it is relative; it ends in '/'.
QString webAssemblyBuildFolder(const WebAssemblyAppSettings& options);

// What the build needs, tried before anything is written or removed, as the steps will use
// it: a place for the project folder, every file of the player template and the assets (each
// read as the copy reads it), the resolution, a page that puts the title and file name only
// where they can be escaped, and the SDK's compiler (run by this user). The first problem
// throws std::runtime_error as the build would, its line naming the file and the reason in the
// log first.
void checkWebAssemblyBuild(const WebAssemblyAppSettings& options, const WebAssemblyToolPaths& toolPaths,
                           ILogger& logger);

// On the build thread, checked as above, with copies of the options and tool paths (the copy
// saves the SDK folder when it goes) and the compiled program, which stays untouched
// meanwhile. Every step is logged; a failure throws std::runtime_error with the whole message.
void buildWebAssemblyProject(WebAssemblyAppSettings options, WebAssemblyToolPaths toolPaths,
                             const VelVM& vm, const VelBasicCompiler& compiler, ILogger& logger);

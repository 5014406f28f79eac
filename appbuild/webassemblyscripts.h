// The shell scripts of a WebAssembly project: "build.sh" runs the SDK's compiler over the
// player and the program, "run.sh" serves the page locally; and Run's own command, which
// does what "run.sh" does without executing any file from the project folder. Every value
// in a script is one single-quoted word, so no file name or folder can change a command.
#pragma once

#include <QString>
#include <QStringList>

// The path with '\' read as '/', doubled separators collapsed, "." and ".." steps resolved.
QString cleanedPath(const QString& path);

// An SDK tool ("emcc", "emrun") below the SDK folder: the first of
// emscripten/incoming/<tool>, upstream/emscripten/<tool> and <tool> that exists, else the
// first; each cleaned.
QString emscriptenTool(const QString& sdkFolder, const QString& tool);

// The lines of "build.sh" and "run.sh", each ending in a line feed. The SDK's environment
// script is taken when it is there; the build script's exit status is the compiler's.
QString webAssemblyBuildScript(const QString& sdkFolder, const QString& fileName);
QString webAssemblyRunScript(const QString& sdkFolder);

// Run's command: bash with a fixed command text whose two arguments are the SDK folder and
// the project folder; it changes to the project's "distributed" folder, takes the SDK's
// environment when it is there and starts the SDK's local server on the loopback address.
struct DetachedCommand {
    QString program;
    QStringList arguments;
};
DetachedCommand webAssemblyRunCommand(const QString& sdkFolder, const QString& projectFolder);

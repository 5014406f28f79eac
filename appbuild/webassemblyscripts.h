// The shell scripts of a WebAssembly project: "build.sh" runs the SDK's compiler over the
// player and the program, "run.sh" serves the page locally (and the SDK's server opens a
// browser); and Run's own command, which serves the page as "run.sh" does but opens no
// browser, without executing any file from the project folder. Every value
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
// script is taken when it is there; the build script's exit status is the compiler's. The page
// is named to the compiler as "<fileName>.html", or "./@name.html" for a name that starts
// with '@', which the compiler would read as a file of arguments.
QString webAssemblyBuildScript(const QString& sdkFolder, const QString& fileName);
QString webAssemblyRunScript(const QString& sdkFolder);

// The SDK's local server serves the page here: on the loopback address only, so that it is
// not offered to the network.
constexpr const char* webServerAddress = "127.0.0.1";
constexpr int webServerDefaultPort = 8080;
// The page served, in the project's "distributed" folder.
constexpr const char* webServerPage = "index.html";
// The port in use: webServerDefaultPort, unless a test chose another (0 restores it) or the
// environment variable VORNIC_WEB_SERVER_PORT names one (tests of the executable).
int webServerPort();
void setWebServerPortForTests(int port);

// Run's command: bash with a fixed command text whose three arguments are the SDK folder, the
// project folder and the server; it changes to the project's "distributed" folder, takes the
// SDK's environment when it is there and becomes the SDK's local server (exec), on
// webServerAddress and webServerPort(), told to open no browser: a browser it started would
// be its child, in its process group, and would end with it. The IDE opens the page itself.
struct ServerCommand {
    QString server;  // the SDK's server, emscriptenTool(sdkFolder, "emrun"), which bash becomes
    QString program;
    QStringList arguments;
};
ServerCommand webAssemblyRunCommand(const QString& sdkFolder, const QString& projectFolder);

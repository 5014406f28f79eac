// The WebAssembly project's script texts and Run's command.
#include "appbuild/webassemblyscripts.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>

#include "appbuild/shellquoted.h"
#include "appbuild/toolnames.h"

namespace {

// The compiler's arguments: the player, the program's folder and the assets, packed.
const char* const emccOptions =
    " -s WASM=1 -s USE_GLFW=3 -s CASE_INSENSITIVE_FS=1 -s PRECISE_F32=1 -O3 -s TOTAL_MEMORY=67108864"
    " --js-library helpers.js --pre-js helperspre.js --preload-file vornicmobile"
    " --preload-file assets@/readonly -o ";
std::atomic<int> portForTests{0};

QString emrunOptions() {
    return QString(" --hostname=") + webServerAddress + " --port=" + QString::number(webServerPort()) + " " +
           webServerPage;
}

// The compiler reads an argument that starts with '@' as the name of a file of arguments: such
// a page goes as "./@name.html", the same file.
QString pageArgument(const QString& fileName) {
    return (fileName.startsWith('@') ? "./" : "") + fileName + ".html";
}

const char* const interpreterLine = "#!/bin/bash\n";

// Takes the SDK's environment when it has an environment script.
QString environmentLine(const QString& sdkFolder) {
    QString script = shellQuoted(cleanedPath(sdkFolder + "/" + toolnames::emsdkEnvironment));
    return "if [ -f " + script + " ]; then . " + script + "; fi\n";
}

// $1 the SDK folder, $2 the project folder, $3 the server (emscriptenTool's choice). The
// environment script is sourced without arguments, as "run.sh" sources it.
QString runCommandText() {
    return QString("sdk=$1\n"
                   "vornic_server=$3\n"
                   "cd -- \"$2/distributed\" || exit 1\n"
                   "set --\n"
                   "if [ -f \"$sdk/emsdk_env.sh\" ]; then . \"$sdk/emsdk_env.sh\"; fi\n"
                   "exec \"$vornic_server\" --no_browser") +
           emrunOptions() + "\n";
}

}  // namespace

QString cleanedPath(const QString& path) { return QDir::cleanPath(QString(path).replace('\\', '/')); }

QString emscriptenTool(const QString& sdkFolder, const QString& tool) {
    const QStringList candidates = {
        cleanedPath(sdkFolder + "/emscripten/incoming/" + tool),   // the SDK's older layout
        cleanedPath(sdkFolder + "/upstream/emscripten/" + tool),   // its current layout
        cleanedPath(sdkFolder + "/" + tool),                       // a folder of the tools alone
    };
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate)) return candidate;
    return candidates.first();
}

QString webAssemblyBuildScript(const QString& sdkFolder, const QString& fileName) {
    return interpreterLine + environmentLine(sdkFolder) + shellQuoted(emscriptenTool(sdkFolder, toolnames::emcc)) +
           emccOptions + shellQuoted(pageArgument(fileName)) + " vornic.bc\n";
}

QString webAssemblyRunScript(const QString& sdkFolder) {
    return interpreterLine + QString("cd distributed\n") + environmentLine(sdkFolder) +
           shellQuoted(emscriptenTool(sdkFolder, toolnames::emrun)) + emrunOptions() + "\n";
}

int webServerPort() {
    const int port = portForTests;
    if (port > 0) return port;
    bool valid = false;
    const int chosen = qEnvironmentVariableIntValue("VORNIC_WEB_SERVER_PORT", &valid);
    return valid && chosen > 0 && chosen < 65536 ? chosen : webServerDefaultPort;
}

void setWebServerPortForTests(int port) { portForTests = port; }

ServerCommand webAssemblyRunCommand(const QString& sdkFolder, const QString& projectFolder) {
    // The server is looked for, checked and started from one place, whatever folder bash is in.
    const QString sdk =
        !sdkFolder.isEmpty() && QFileInfo(sdkFolder).isRelative() ? QDir::current().absoluteFilePath(sdkFolder) : sdkFolder;
    const QString server = emscriptenTool(sdk, toolnames::emrun);
    return {server, "/bin/bash", {"-c", runCommandText(), "vornic-run", sdk, projectFolder, server}};
}

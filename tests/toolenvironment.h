// The tool environment a test program with Qt windows starts in, so that no test finds a tool
// because the machine happens to have one: none of the variables the builders' tool search
// reads (android_sdk, ant_home, JAVA_HOME, EMSDK, in any case) nor those that change what the
// real tools do (CLASSPATH among them), and a PATH of one folder holding only the shell
// commands the stand-in tools' scripts use. A test puts its stand-ins in place itself; a test
// that means a real tool looks for it with installedTool().
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include "tests/installedtools.h"

// Makes commandsFolder with the shell commands in it and makes it the whole PATH; removes the
// tools' variables.
inline bool enterToolEnvironmentOfItsOwn(const QString& commandsFolder) {
    (void)installedToolsPath();  // kept before PATH changes, for the tests that mean real tools
    // Matched in any case, as the builders match their variables.
    static const char* const toolPrefixes[] = {
        "ANDROID_",                           // android_sdk and the Android SDK's own
        "ANT_",                               // ant_home
        "JAVA_", "_JAVA_", "JDK_JAVA_",       // JAVA_HOME and the options every JDK tool takes up
        "CLASSPATH",                          // where java, keytool and ant look for classes
        "EMSDK", "EM_", "EMCC_",              // the SDK folder and emscripten's settings
        "WINE",                               // Wine's prefix and settings
    };
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        const QString upper = name.toUpper();
        for (const char* prefix : toolPrefixes)
            if (upper.startsWith(prefix)) qunsetenv(name.toLocal8Bit().constData());
    }
    static const char* const shellCommands[] = {"sh",    "bash", "cat",   "cp",   "cut", "dirname",
                                                "mkdir", "rm",   "sed",   "sleep", "stat"};
    if (!QDir().mkpath(commandsFolder)) return false;
    for (const char* command : shellCommands) {
        const QString real = QString::fromStdString(installedTool(command));
        if (!real.isEmpty() && !QFile::link(real, commandsFolder + "/" + command)) return false;
    }
    qputenv("PATH", QFile::encodeName(commandsFolder));
    return true;
}

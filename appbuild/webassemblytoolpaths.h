// The Emscripten SDK folder, kept per user in the settings store. Every instance saves it
// back when it goes, when it changed since it was read: the dialog's, the temporary its
// opening reloads from, and the build's own copy, on the build thread.
#pragma once

#include <QString>

#include "base/qt/settingsstore.h"

class ILogger;

class WebAssemblyToolPaths {
public:
    static constexpr const char* emsdkPathKey = "webassembly.emsdkpath";

    WebAssemblyToolPaths() { load(); }
    WebAssemblyToolPaths(const WebAssemblyToolPaths&) = default;
    WebAssemblyToolPaths& operator=(const WebAssemblyToolPaths&) = default;
    ~WebAssemblyToolPaths() { save(); }

    // A key never written leaves the path as it is.
    void load();
    // Through a settings object of its own, so any thread may save; only a path changed since
    // load, so that one another IDE wrote meanwhile stays. A store that cannot be written is
    // named on standard error.
    void save();
    // Only when the path is empty: the folder (ending in '/') that holds the SDK's "emsdk",
    // below the EMSDK variable's folder or in PATH; empty when neither has it.
    void autoSearch(ILogger& logger);

    QString emsdkPath;

private:
    SettingValues values() const;
    SettingValues read = values();  // as load read it
};

// The external tools' file names on this platform. The dialogs' fixed texts keep their
// Windows names ("Please enter the path to 'android.bat'"); a text built from a searched
// name uses these ("Looking for: adb").
#pragma once

namespace toolnames {

// The Android SDK's project tool, its debug bridge, the Ant build tool and the key tool.
constexpr const char* android = "android";
constexpr const char* adb = "adb";
constexpr const char* ant = "ant";
constexpr const char* keyTool = "keytool";

// The Emscripten SDK: the script its folder is found by, its environment script, the
// compiler and the local web server.
constexpr const char* emsdk = "emsdk";
constexpr const char* emsdkEnvironment = "emsdk_env.sh";
constexpr const char* emcc = "emcc";
constexpr const char* emrun = "emrun";

}  // namespace toolnames

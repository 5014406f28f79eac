// The machine's own tools, for the tests that mean the real ones (the JDK's keytool and java,
// emscripten, makensis, Chromium, Xvfb): looked for in the PATH the test program started with.
// A test program's tool environment of its own (toolenvironment.h) replaces that PATH, so
// every other test finds only the stand-ins it puts in place.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// The PATH as the program started: the first call keeps it, so a program that changes PATH
// calls this before.
inline const std::string& installedToolsPath() {
    static const std::string path = [] {
        const char* value = std::getenv("PATH");
        return std::string(value ? value : "");
    }();
    return path;
}

// The full path of the machine's tool name, or "" when no absolute folder of that PATH holds
// it as an executable file. A test that gets "" skips, saying which package brings the tool.
inline std::string installedTool(const std::string& name) {
    const std::string& path = installedToolsPath();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = folder + "/" + name;
        struct stat status;
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

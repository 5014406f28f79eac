// Path helpers over the platform's file calls.
#include "base/pathhelpers.h"

#include <cstdio>

#include "platform/linuxfiles.h"

bool fileExists(const std::string& path) {
    // An empty path or a folder counts as no file; otherwise the file exists only if it can be
    // opened for reading.
    if (path.empty() || platform::isDirectory(path)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string currentDirectory() { return platform::currentFolder(); }

std::string environmentVariable(const std::string& name) { return platform::environmentValue(name); }

std::string fullPath(const std::string& path) {
    std::string slashed = path;
    // Backslashes become '/' before the lexical full path is formed.
    for (char& c : slashed)
        if (c == '\\') c = '/';
    return platform::lexicalFullPath(slashed);
}

std::string withTrailingBackslash(const std::string& path) {
    // An empty path stays empty; a path already ending in either separator is returned unchanged.
    if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
    return path + '/';
}

std::string lowerCaseFilename(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        // Only ASCII letters are lowered, so Latin-1 letters keep their case.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return out;
}

std::string relativeToCurrentDirectory(const std::string& path) {
    if (path.empty()) return "";
    // Both sides are lowered, so the comparison below ignores ASCII case.
    std::string full = lowerCaseFilename(fullPath(path));
    std::string folder = lowerCaseFilename(withTrailingBackslash(currentDirectory()));

    // Walk the common leading folders.
    size_t p = 0;
    bool shared = false;
    // Compares the paths part by part, up to each '/'; p ends just after the last shared
    // separator. With the current folder "/home/u/game" and "/home/u/data/x.png", p stops after
    // "/home/u/", and the one remaining folder level gives "../data/x.png".
    for (;;) {
        size_t a = full.find('/', p);
        size_t b = folder.find('/', p);
        if (a == std::string::npos || b == std::string::npos || a != b) break;
        if (full.compare(p, a - p, folder, p, b - p) != 0) break;
        p = a + 1;
        shared = true;
    }
    // With no shared first part the lowered full path is returned.
    if (!shared) return full;  // another root: the full path is the key

    std::string key;
    for (size_t i = p; i < folder.size(); ++i)
        if (folder[i] == '/') key += "../";
    return key + full.substr(p);
}

std::string resolveExistingPath(const std::string& path) {
    return platform::resolveCaseInsensitive(path);
}

std::string resolveExistingPathBelow(const std::string& folder, const std::string& relative) {
    return platform::resolveCaseInsensitiveBelow(folder, relative);
}

std::vector<std::string> resolveExistingPathsBelow(const std::string& folder, const std::string& relative) {
    return platform::resolveCaseInsensitiveAllBelow(folder, relative);
}

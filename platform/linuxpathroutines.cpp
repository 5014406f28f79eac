// Linux path rules and folder creation for the sandbox.
#include "platform/linuxpathroutines.h"

#include "base/debuglog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string LinuxPathRoutines::normaliseSeparators(std::string path) {
    size_t leading = path.find_first_not_of('\\');
    path.erase(0, leading == std::string::npos ? path.size() : leading);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool LinuxPathRoutines::isRelativePath(std::string path) { return path.empty() || path[0] != '/'; }

namespace {

std::vector<std::string> nonEmptyParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string joinAbsolute(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
    return out.empty() ? "/" : out;
}

// The parts of an absolute OS path as the file system places it: the real path of its
// deepest existing prefix, then the parts below that do not exist. False when the path
// cannot be placed: that prefix is a dangling or looping link, or cannot be examined.
bool placedParts(const std::string& osPath, std::vector<std::string>& placed) {
    std::vector<std::string> parts = nonEmptyParts(osPath);
    for (size_t count = parts.size() + 1; count-- > 0;) {
        std::string prefix = joinAbsolute(parts, count);
        struct stat st;
        if (lstat(prefix.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) continue;
            return false;
        }
        if (S_ISLNK(st.st_mode) && stat(prefix.c_str(), &st) != 0) return false;
        char* real = realpath(prefix.c_str(), nullptr);
        if (!real) return false;
        placed = nonEmptyParts(real);
        std::free(real);
        placed.insert(placed.end(), parts.begin() + count, parts.end());
        return true;
    }
    return false;
}

}  // namespace

bool LinuxPathRoutines::placedInside(std::string path, std::string root) {
    if (path.empty() || path[0] != '/' || root.empty() || root[0] != '/') return false;
    std::vector<std::string> placedPath, placedRoot;
    if (!placedParts(path, placedPath) || !placedParts(root, placedRoot))
        return false;
    if (placedPath.size() < placedRoot.size()) return false;
    for (size_t i = 0; i < placedRoot.size(); ++i)
        if (placedPath[i] != placedRoot[i]) return false;
    return true;
}

bool LinuxPathCreationRoutines::folderExists(std::string path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void LinuxPathCreationRoutines::createFolder(std::string path) {
    if (mkdir(path.c_str(), 0777) != 0) {
        std::string message = std::strerror(errno);
        debugOutputError("Error attempting to create folder: " + path + ", Error: " + message);
    }
}

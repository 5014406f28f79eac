// POSIX implementation of the engine's file and folder calls.
#include "platform/linuxfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linuxfilewrite.h"
#include "platform/linuxsidefiles.h"

namespace platform {

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = int64_t(st.st_size);
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

FileRead failedRead(int error) {
    FileRead read;
    read.status = error == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    read.error = error;
    return read;
}

// True when the file is not to be opened, with the reason in read.
bool refused(const struct stat& st, size_t maxBytes, FileRead& read) {
    if (!S_ISREG(st.st_mode))
        read.status = FileReadStatus::NotRegular;
    else if (uint64_t(st.st_size) > maxBytes)
        read.status = FileReadStatus::TooLarge;
    else
        return false;
    return true;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

std::string osName(const std::string& latin1Name) {
    std::string out;
    out.reserve(latin1Name.size());
    for (unsigned char c : latin1Name) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string fromOsName(const std::string& osBytes) {
    std::string out;
    out.reserve(osBytes.size());
    for (size_t i = 0; i < osBytes.size();) {
        unsigned char c = osBytes[i];
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // Length of the UTF-8 sequence; a broken sequence counts as one unknown byte.
        size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
        if (i + len > osBytes.size()) len = 1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(osBytes[i + k]) & 0xC0) != 0x80) len = 1;
        if (len == 2) {
            unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(osBytes[i + 1]) & 0x3F);
            out += code < 0x100 ? char(code) : '?';
        } else {
            out += '?';
        }
        i += len;
    }
    return out;
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string applicationFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        if (size_t(n) < buffer.size()) {
            std::string exe(buffer.data(), size_t(n));
            return exe.substr(0, std::max<size_t>(exe.rfind('/'), 1));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool setCurrentFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string environmentValue(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) return value;
    // Windows matches variable names in any case ("android_sdk" finds ANDROID_SDK); the exact
    // name wins, so Linux's own distinctions hold.
    const std::string wanted = lowerAscii(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals && lowerAscii(std::string(*entry, size_t(equals - *entry))) == wanted) return equals + 1;
    }
    return std::string();
}

std::string homeFolder() { return environmentValue("HOME"); }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string lexicalFullPath(const std::string& path) {
    if (path.empty()) return currentFolder();
    std::string whole = isAbsolutePath(path) ? path : currentFolder() + "/" + path;
    bool trailingSlash = whole.back() == '/';

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        std::string part = whole.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    if (out.empty()) return "/";
    if (trailingSlash) out += '/';
    return out;
}

namespace {

bool isPlainPart(const std::string& part) { return !part.empty() && part != "." && part != ".."; }

bool entryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The other entries of folder whose names match name ignoring ASCII case, in byte order.
std::vector<std::string> otherMatches(const std::string& folder, const std::string& name) {
    std::vector<std::string> matches;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return matches;
    const std::string wanted = lowerAscii(name);
    while (dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName != name && lowerAscii(entryName) == wanted) matches.push_back(entryName);
    }
    closedir(dir);
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The path split at '/', empty parts kept (a leading '/' gives a first empty part).
std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Every choice of matching entries from part next on, each tried in turn, the exact name
// first; found(path) is told each whole path that exists below resolved and answers whether
// to stop. True when it stopped.
template <class Found>
bool resolveFrom(const std::vector<std::string>& parts, size_t next, const std::string& resolved, Found& found) {
    if (next == parts.size()) return found(resolved);
    const std::string& part = parts[next];
    const std::string separator = next + 1 < parts.size() ? "/" : "";
    if (!isPlainPart(part)) return resolveFrom(parts, next + 1, resolved + part + separator, found);
    // The exact name first; the folder is read only when the path does not go on below it.
    if (entryExists(resolved + part) && resolveFrom(parts, next + 1, resolved + part + separator, found)) return true;
    for (const std::string& entry : otherMatches(resolved, part))
        if (resolveFrom(parts, next + 1, resolved + entry + separator, found)) return true;
    return false;
}

// Without a whole match: the first match of each part, the parts from the first that
// matches nothing on kept as given.
std::string firstMatches(const std::vector<std::string>& parts, std::string resolved) {
    bool searching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string found = part;
        if (searching && isPlainPart(part) && !entryExists(resolved + part)) {
            const std::vector<std::string> others = otherMatches(resolved, part);
            // Once a part is missing nothing below it can exist.
            if (others.empty())
                searching = false;
            else
                found = others.front();
        }
        resolved += found;
        if (i + 1 < parts.size()) resolved += '/';
    }
    return resolved;
}

// The folder as the start of a path below it: "" stays "", any other ends in '/'.
std::string folderPrefix(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

}  // namespace

std::string resolveCaseInsensitive(const std::string& path) { return resolveCaseInsensitiveBelow("", path); }

std::string resolveCaseInsensitiveBelow(const std::string& folder, const std::string& relative) {
    const std::vector<std::string> parts = pathParts(relative);
    const std::string start = folderPrefix(folder);
    std::string resolved;
    auto first = [&](const std::string& whole) {
        resolved = whole;
        return true;
    };
    if (resolveFrom(parts, 0, start, first)) return resolved;
    return firstMatches(parts, start);
}

std::vector<std::string> resolveCaseInsensitiveAllBelow(const std::string& folder, const std::string& relative) {
    std::vector<std::string> all;
    auto every = [&](const std::string& whole) {
        all.push_back(whole);
        return false;
    };
    resolveFrom(pathParts(relative), 0, folderPrefix(folder), every);
    return all;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string makeFolderPath(const std::string& osPath) {
    size_t end = 0;
    while (end != std::string::npos) {
        end = osPath.find('/', end + 1);
        const std::string folder = osPath.substr(0, end);
        if (folder.empty() || mkdir(folder.c_str(), 0777) == 0) continue;
        const int error = errno;
        struct stat st;
        if (error != EEXIST) return std::strerror(error);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    }
    return std::string();
}

namespace {

// Why a new file cannot be made in a folder that should be there; empty when it can.
std::string whyFolderTakesNoFile(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return std::string();
}

}  // namespace

std::string whyFolderCannotBeMade(const std::string& osPath) {
    std::string path = osPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::string() : std::strerror(EEXIST);
    // The nearest parent that is there decides.
    for (;;) {
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (stat(path.c_str(), &st) == 0) break;
        if (errno != ENOENT) return std::strerror(errno);
        if (path == "." || path == "/") return std::strerror(ENOENT);
    }
    return whyFolderTakesNoFile(path);
}

std::string whyFileCannotBeReplaced(const std::string& osPath) {
    std::string target = osPath;
    int error = 0;
    if (!followLinks(target, error)) return std::strerror(error);
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notRegularFileReason;
    const std::string folder = folderOf(target);
    // Only the file's own folder is made when it is missing; a link's lock file goes beside
    // the link, and its new file into the folder it leads to, which must be there.
    if (target == osPath)
        return stat(folder.c_str(), &st) != 0 && errno == ENOENT ? whyFolderCannotBeMade(folder)
                                                                 : whyFolderTakesNoFile(folder);
    const std::string reason = whyFolderTakesNoFile(folderOf(osPath));
    return reason.empty() ? whyFolderTakesNoFile(folder) : reason;
}

std::string linkEnd(const std::string& osPath) {
    std::string end = osPath;
    int error = 0;
    return followLinks(end, error) ? end : osPath;
}

FileStamp fileStamp(const std::string& osPath) {
    struct stat st;
    return stat(osPath.c_str(), &st) == 0 ? stampOf(st) : FileStamp();
}

FileRead readRegularFile(const std::string& osPath, size_t maxBytes) {
    FileRead read;
    struct stat st;
    if (stat(osPath.c_str(), &st) != 0) return failedRead(errno);
    if (refused(st, maxBytes, read)) return read;
    int fd = open(osPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failedRead(errno);
    // Checked again on the open file: the name may have been replaced in between.
    if (fstat(fd, &st) != 0 || refused(st, maxBytes, read)) {
        int error = errno;
        close(fd);
        return read.status == FileReadStatus::Failed ? failedRead(error) : read;
    }
    read.stamp = stampOf(st);
    // Read to the end, not to the size seen: a file still growing stops past the limit.
    std::string& bytes = read.bytes;
    bytes.resize(size_t(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) break;
            bytes.resize(std::min(maxBytes + 1, got + (got >> 1) + 65536));
        }
        ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            close(fd);
            return failedRead(error);
        }
        if (n == 0) break;
        got += size_t(n);
    }
    close(fd);
    if (got > maxBytes) {
        read.bytes.clear();
        read.status = FileReadStatus::TooLarge;
        return read;
    }
    bytes.resize(got);
    read.status = FileReadStatus::Read;
    return read;
}

}  // namespace platform

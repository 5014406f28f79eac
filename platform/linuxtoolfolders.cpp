// Tool folders through mkdtemp, flock and the *at calls, so that nothing a name is changed to
// meanwhile is entered or removed.
#include "platform/linuxtoolfolders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* mark = ".new-";
constexpr size_t randomLength = 6;  // mkdtemp's XXXXXX
constexpr int makeAttempts = 10;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isRandomPart(const std::string& text) {
    if (text.size() != randomLength) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The file a folder ".NAME.new-XXXXXX" is named for, NAME; "" when the name is not of that form.
std::string fileNamedFor(const std::string& folderName) {
    const size_t markAt = folderName.size() >= randomLength + 7 ? folderName.size() - randomLength - 5 : 0;
    if (folderName[0] != '.' || markAt < 2 || folderName.compare(markAt, 5, mark) != 0 ||
        !isRandomPart(folderName.substr(markAt + 5)))
        return std::string();
    return folderName.substr(1, markAt - 1);
}

// The entries of an open folder other than "." and ".."; false when they cannot be read.
bool entriesOf(int folderFd, std::vector<std::string>& names) {
    const int listing = dup(folderFd);
    if (listing < 0) return false;
    DIR* folder = fdopendir(listing);
    if (!folder) {
        close(listing);
        return false;
    }
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    return true;
}

// Everything below an open folder, folders first emptied; links are removed, never entered.
void removeContents(int folderFd) {
    std::vector<std::string> names;
    if (!entriesOf(folderFd, names)) return;
    for (const std::string& name : names) {
        if (unlinkat(folderFd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
        const int inner = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        removeContents(inner);
        close(inner);
        unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    }
}

// The folder's lock taken, it is named so still, and it holds nothing but the file it is
// named for: removed.
bool removeIfLeft(int parentFd, const std::string& name) {
    const std::string file = fileNamedFor(name);
    if (file.empty()) return false;
    const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat folder {}, named {};
    bool removed = false;
    std::vector<std::string> entries;
    if (fstat(fd, &folder) == 0 && folder.st_uid == geteuid() && (folder.st_mode & 07777) == 0700 &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(folder, named) && entriesOf(fd, entries) && entries.size() <= 1) {
        struct stat output {};
        const bool onlyOutput = entries.empty() || (entries[0] == file &&
                                                    fstatat(fd, file.c_str(), &output, AT_SYMLINK_NOFOLLOW) == 0 &&
                                                    S_ISREG(output.st_mode));
        removed = onlyOutput && (entries.empty() || unlinkat(fd, file.c_str(), 0) == 0) &&
                  unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    }
    close(fd);
    return removed;
}

}  // namespace

ToolFolder::ToolFolder(const std::string& besideFile) {
    const size_t slash = besideFile.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : besideFile.substr(0, slash);
    const std::string name = slash == std::string::npos ? besideFile : besideFile.substr(slash + 1);
    for (int attempt = 0; attempt < makeAttempts; ++attempt) {
        std::string made = folder + "/." + name + mark + std::string(randomLength, 'X');
        if (!mkdtemp(&made[0])) {
            madeError = errno;
            return;
        }
        const int fd = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {}, named {};
        // Another run's clean-up may have found it unlocked and empty in between: then the name is
        // no longer this folder's, and another is made.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
            lstat(made.c_str(), &named) == 0 && sameFile(opened, named)) {
            lockFd = fd;
            madePath = made;
            return;
        }
        if (fd >= 0) close(fd);
    }
    madeError = EEXIST;
}

ToolFolder::~ToolFolder() {
    if (lockFd < 0) return;
    removeContents(lockFd);
    rmdir(madePath.c_str());
    close(lockFd);
}

std::vector<std::string> removeLeftToolFolders(const std::string& folder) {
    std::vector<std::string> removed;
    const int parentFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return removed;
    std::vector<std::string> names;
    if (entriesOf(parentFd, names))
        for (const std::string& name : names)
            if (removeIfLeft(parentFd, name)) removed.push_back(folder + "/" + name);
    close(parentFd);
    return removed;
}

}  // namespace platform

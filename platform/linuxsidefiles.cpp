// POSIX implementation of the files a write makes beside the file it writes.
#include "platform/linuxsidefiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t nameStemLimit = 200;  // "." + stem + mark + "-NN" stays under NAME_MAX
constexpr int linkHopLimit = 40;            // as the kernel's own limit on links in a path

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name still leads to the open file: nobody removed it and put another there.
bool namesFile(const std::string& name, int fd) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && lstat(name.c_str(), &named) == 0 && sameFile(open, named);
}

// A save holds the lock on its new file until it is renamed or removed, so a lock that can
// be taken means that save has ended; a file system without locks keeps every file.
bool removeIfStale(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                       flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(name, fd) && unlink(name.c_str()) == 0;
    close(fd);
    return stale;
}

}  // namespace

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool followLinks(std::string& path, int& error) {
    for (int hop = 0; hop < linkHopLimit; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = readlink(path.c_str(), &target[0], target.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        target.resize(std::size_t(n));
        path = !target.empty() && target[0] == '/' ? target : folderOf(path) + "/" + target;
    }
    error = ELOOP;
    return false;
}

std::string sideFileName(const std::string& path, const char* mark, int attempt) {
    std::string name = folderOf(path) + "/." + nameOf(path).substr(0, nameStemLimit) + mark;
    return attempt == 0 ? name : name + "-" + std::to_string(attempt + 1);
}

int createSideFile(const std::function<std::string(int attempt)>& nameFor, unsigned mode, bool staleOnesGo,
                   std::string& madePath) {
    bool staleTried = false;
    for (int attempt = 0; attempt < sideFileNameAttempts; ++attempt) {
        const std::string name = nameFor(attempt);
        // O_NOFOLLOW: nothing planted there is written through.
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST) return -1;
            // The same name again, once, when what held it was stale.
            staleTried = staleOnesGo && !staleTried && removeIfStale(name);
            if (staleTried) --attempt;
            continue;
        }
        staleTried = false;
        // Between the open and the lock another save may have found the file unlocked: it
        // may remove it, and then the name is no longer this file's. Either way this file
        // gives way to the next name (a file system without locks keeps it).
        const bool lockTaken = flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
        if (lockTaken && namesFile(name, fd)) {
            madePath = name;
            return fd;
        }
        if (namesFile(name, fd)) unlink(name.c_str());
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool renameToFreeName(const std::string& from, const std::function<std::string(int attempt)>& nameFor,
                      std::string& madePath) {
    for (int attempt = 0; attempt < sideFileNameAttempts; ++attempt) {
        const std::string name = nameFor(attempt);
        bool renamed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
        // A file system that cannot rename so: a second link, which a taken name refuses too.
        if (!renamed && (errno == EINVAL || errno == ENOSYS) && link(from.c_str(), name.c_str()) == 0) {
            unlink(from.c_str());
            renamed = true;
        }
        if (renamed) {
            madePath = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool flushFolder(const std::string& folder, int sameFileSystem) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return syncfs(sameFileSystem) == 0;
    const bool flushed = fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    close(fd);
    errno = error;
    return flushed;
}

}  // namespace platform

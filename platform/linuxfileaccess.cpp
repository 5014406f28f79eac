// POSIX tries of reading and running a file, and removals that keep the reason.
#include "platform/linuxfileaccess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linuxfilewrite.h"

namespace platform {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

// "" when the path leads to a regular file; otherwise why not.
std::string whyNotRegular(const std::string& osPath) {
    struct stat st;
    if (stat(osPath.c_str(), &st) != 0) return reasonOf(errno);
    return S_ISREG(st.st_mode) ? std::string() : notRegularFileReason;
}

}  // namespace

std::string whyFileCannotBeRead(const std::string& osPath) {
    if (std::string why = whyNotRegular(osPath); !why.empty()) return why;
    const int fd = open(osPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return reasonOf(errno);
    // What was opened is what was asked about, should the path have changed in between.
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular ? std::string() : notRegularFileReason;
}

std::string whyEntryCannotBeFound(const std::string& osPath, bool& absent) {
    struct stat st;
    absent = false;
    if (lstat(osPath.c_str(), &st) == 0) return std::string();
    const int error = errno;
    absent = error == ENOENT || error == ENOTDIR;
    return reasonOf(error);
}

std::string removeFileEntry(const std::string& osPath) {
    return unlink(osPath.c_str()) == 0 ? std::string() : reasonOf(errno);
}

std::string removeEmptyFolder(const std::string& osPath) {
    return rmdir(osPath.c_str()) == 0 ? std::string() : reasonOf(errno);
}

}  // namespace platform

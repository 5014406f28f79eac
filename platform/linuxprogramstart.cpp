// The start check through stat and faccessat with the effective ids, as exec's own check.
#include "platform/linuxprogramstart.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int whyNotExecutable(const std::string& osPath) {
    struct stat status {};
    if (stat(osPath.c_str(), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    // Exec takes regular files only (a FIFO, a device: EACCES).
    if (!S_ISREG(status.st_mode)) return EACCES;
    // Root may execute a file only when one of its execute bits is set: the check says so too.
    return faccessat(AT_FDCWD, osPath.c_str(), X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::string systemReason(int error) { return std::strerror(error); }

}  // namespace platform

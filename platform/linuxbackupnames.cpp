// POSIX implementation of the names a backup of a file written in place is given.
#include "platform/linuxbackupnames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/linuxsidefiles.h"

namespace platform {

namespace {

// "." + stem + "." + identity (at most 59) + the longest mark (25) + "-NNN" stays under NAME_MAX.
constexpr std::size_t nameStemLimit = 160;

// Two 64-bit values in lowercase hex, each at most 16 digits, plus a dash, fit the 40 bytes.
std::string hexIdentity(dev_t device, ino_t inode) {
    char text[40];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(device),
                  static_cast<unsigned long long>(inode));
    return text;
}

BackedUpFile described(const struct statx& file) {
    BackedUpFile backedUp;
    // Anything but a regular file leaves identity empty, which the header treats as no file.
    if (!S_ISREG(file.stx_mode)) return backedUp;
    backedUp.identity = hexIdentity(makedev(file.stx_dev_major, file.stx_dev_minor), ino_t(file.stx_ino));
    // The birth time is appended only where statx reports one. Device 0x801, inode 0x1234, born at
    // 0x10 seconds and 5 nanoseconds give "801-1234-10.5".
    if (file.stx_mask & STATX_BTIME) {
        char birth[40];
        std::snprintf(birth, sizeof birth, "-%llx.%x", static_cast<unsigned long long>(file.stx_btime.tv_sec),
                      unsigned(file.stx_btime.tv_nsec));
        backedUp.identity += birth;
    }
    backedUp.namedElsewhere =
        file.stx_nlink > 1 || (file.stx_attributes_mask & file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return backedUp;
}

// Where statx is refused (an old kernel, a filter that does not know it): device and inode.
BackedUpFile described(const struct stat& file) {
    BackedUpFile backedUp;
    if (!S_ISREG(file.st_mode)) return backedUp;
    backedUp.identity = hexIdentity(file.st_dev, file.st_ino);
    backedUp.namedElsewhere = file.st_nlink > 1;
    return backedUp;
}

// Only these errors fall back to the plain stat calls; any other failure gives an empty identity.
bool statxRefused() { return errno == ENOSYS || errno == EPERM; }

const unsigned wanted = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BTIME;

// Attempt 0 has no suffix, attempt 1 gives "-2", attempt 2 gives "-3".
std::string attemptSuffix(int attempt) { return attempt == 0 ? std::string() : "-" + std::to_string(attempt + 1); }

}  // namespace

BackedUpFile backedUpFile(int fd) {
    struct statx file;
    // AT_EMPTY_PATH describes the open file itself, not any name of it.
    if (statx(fd, "", AT_EMPTY_PATH, wanted, &file) == 0) return described(file);
    struct stat plain;
    return statxRefused() && fstat(fd, &plain) == 0 ? described(plain) : BackedUpFile();
}

BackedUpFile backedUpFile(const std::string& osPath) {
    std::string target = osPath;
    int error = 0;
    if (!followLinks(target, error)) return BackedUpFile();
    struct statx file;
    // The target's links are already resolved, so this lookup does not follow a link. A link found
    // at target by then is not a regular file, and the identity stays empty.
    if (statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, wanted, &file) == 0) return described(file);
    struct stat plain;
    return statxRefused() && lstat(target.c_str(), &plain) == 0 ? described(plain) : BackedUpFile();
}

std::string besideBackupName(const std::string& path, const std::string& identity, const char* mark, int attempt) {
    std::string stem = nameOf(path);
    if (stem.size() > nameStemLimit) {
        std::size_t cut = nameStemLimit;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return folderOf(path) + "/." + stem + "." + identity + mark + attemptSuffix(attempt);
}

std::string cachedBackupName(const std::string& folder, const std::string& identity, const char* mark,
                             int attempt) {
    return folder + "/" + identity + mark + attemptSuffix(attempt);
}

}  // namespace platform

// POSIX implementation of writing a file over through a new file and a rename.
#include "platform/linuxfilewrite.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char* const notRegularFileReason = "Not a regular file";

namespace {

constexpr int linkHopLimit = 40;           // as the kernel's own limit on links in a path
constexpr std::size_t nameStemLimit = 200;  // keeps the new file's name under NAME_MAX
constexpr int nameAttempts = 100;
constexpr std::size_t copyChunk = 1 << 16;

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the chain of symbolic links a path starts; the end need not exist.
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

// A name no other file has: the hidden stem of the file, a dot and six varying letters.
std::string candidateName(const std::string& path, int attempt) {
    static std::atomic<unsigned> counter{0};
    unsigned long long mix = std::chrono::steady_clock::now().time_since_epoch().count();
    mix ^= (unsigned long long)getpid() << 32;
    mix += (unsigned long long)counter.fetch_add(1) * 0x9E3779B97F4A7C15ull + unsigned(attempt);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        mix ^= mix >> 29;
        mix *= 0xBF58476D1CE4E5B9ull;
        suffix += letters[mix % (sizeof letters - 1)];
    }
    return folderOf(path) + "/." + nameOf(path).substr(0, nameStemLimit) + "." + suffix;
}

// One replacement under way: the new file beside the target until it is committed; a
// replacement that is not committed removes its new file.
class Replacement {
public:
    ~Replacement() {
        if (fd >= 0) close(fd);
        if (!newPath.empty()) unlink(newPath.c_str());
    }

    bool begin(const std::string& osPath, unsigned newFileMode) {
        target = osPath;
        if (!followLinks(target, error)) return false;
        struct stat old;
        bool existing = lstat(target.c_str(), &old) == 0;
        if (!existing && errno != ENOENT) return failed();
        if (existing && !S_ISREG(old.st_mode)) {
            notRegular = true;
            return false;
        }
        // A file the user may not write is not replaced behind its back, though its folder
        // would let the rename through.
        if (existing && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failed();
        for (int attempt = 0; attempt < nameAttempts && fd < 0; ++attempt) {
            std::string candidate = candidateName(target, attempt);
            // Private until it holds the old file's mode; O_NOFOLLOW: nothing planted there
            // is written through.
            fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      existing ? 0600 : newFileMode);
            if (fd >= 0) newPath = candidate;
            else if (errno != EEXIST) return failed();
        }
        if (fd < 0) return failed();
        if (existing) {
            // The owner first: changing it clears the set-id bits the mode then puts back.
            if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, uid_t(-1), old.st_gid) != 0) {
                // Not ours to give away: the new file stays ours, with the old mode.
            }
            if (fchmod(fd, old.st_mode & 07777) != 0) return failed();
        }
        return true;
    }

    bool write(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;
            if (n <= 0) return failed();
            data += n;
            size -= std::size_t(n);
        }
        return true;
    }

    // A file system that cannot sync (EINVAL) has nothing more to report.
    bool commit() {
        if (fsync(fd) != 0 && errno != EINVAL) return failed();
        int closing = close(fd);
        fd = -1;
        if (closing != 0 && errno != EINTR) return failed();
        if (rename(newPath.c_str(), target.c_str()) != 0) return failed();
        newPath.clear();
        return true;
    }

    std::string reason() const { return notRegular ? notRegularFileReason : std::strerror(error); }

private:
    bool failed() {
        error = errno;
        return false;
    }

    std::string target;
    std::string newPath;
    int fd = -1;
    int error = 0;
    bool notRegular = false;
};

FileWrite result(FileWriteStatus status, const std::string& reason = std::string()) {
    return {status, reason};
}

}  // namespace

FileWrite writeFileReplacing(const std::string& osPath, const char* data, std::size_t size,
                             unsigned newFileMode) {
    Replacement file;
    if (!file.begin(osPath, newFileMode)) return result(FileWriteStatus::NotCreated, file.reason());
    if (!file.write(data, size) || !file.commit()) return result(FileWriteStatus::NotWritten, file.reason());
    return result(FileWriteStatus::Written);
}

FileWrite copyFileReplacing(const std::string& osSource, const std::string& osDestination) {
    // Without blocking: a FIFO that is no regular file is refused, not waited on.
    int in = open(osSource.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return result(FileWriteStatus::SourceNotRead, std::strerror(errno));
    struct stat st;
    const bool statted = fstat(in, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        std::string reason = statted ? notRegularFileReason : std::strerror(errno);
        close(in);
        return result(FileWriteStatus::SourceNotRead, reason);
    }
    Replacement file;
    if (!file.begin(osDestination, st.st_mode & 0777)) {
        close(in);
        return result(FileWriteStatus::NotCreated, file.reason());
    }
    std::string chunk(copyChunk, '\0');
    for (;;) {
        ssize_t n = read(in, &chunk[0], chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string reason = std::strerror(errno);
            close(in);
            return result(FileWriteStatus::SourceNotRead, reason);
        }
        if (n == 0) break;
        if (!file.write(chunk.data(), std::size_t(n))) {
            close(in);
            return result(FileWriteStatus::NotWritten, file.reason());
        }
    }
    close(in);
    if (!file.commit()) return result(FileWriteStatus::NotWritten, file.reason());
    return result(FileWriteStatus::Written);
}

}  // namespace platform

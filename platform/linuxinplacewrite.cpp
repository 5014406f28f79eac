// POSIX implementation of writing into a file itself, with a backup of its old bytes.
#include "platform/linuxinplacewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linuxbackupnames.h"
#include "platform/linuxfilebytes.h"
#include "platform/linuxsidefiles.h"

namespace platform {

namespace {

const char* const programName = "vornicmobile";
const char* const backupMark = ".vornic-backup";
// The name a backup's bytes are written under, until they and the backup's name are on the
// disk: a file named as a backup always holds the whole old text.
const char* const incompleteBackupMark = ".vornic-backup-incomplete";

// The path from the root, its folder's links resolved: the place a box names.
std::string absolute(const std::string& path) {
    if (char* folder = realpath(folderOf(path).c_str(), nullptr)) {
        std::string full = std::string(folder) + (folder[1] ? "/" : "") + nameOf(path);
        std::free(folder);
        return full;
    }
    if (!path.empty() && path[0] == '/') return path;
    char* here = getcwd(nullptr, 0);
    std::string full = std::string(here ? here : ".") + "/" + path;
    std::free(here);
    return full;
}

// A backup's name in a place: beside the file, or in the cache folder.
using BackupName = std::function<std::string(const char* mark, int attempt)>;

// The folder and any missing parents, each private; it must be the user's own.
bool makeOwnFolder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool own = fstat(fd, &st) == 0 && st.st_uid == geteuid();
    close(fd);
    if (!own) errno = EPERM;
    return own;
}

// A copy of the old bytes that lasts: its bytes flushed to the disk under a name that says
// they are not whole, then given the backup's name, which is flushed to the disk too.
class Backup {
public:
    ~Backup() {
        if (fd >= 0) close(fd);
    }

    // file is target open for writing, the file the backup's name records. A file whose other
    // names may lie in other folders keeps its backup in the cache folder, where each finds it;
    // any other beside it. Either place, when the first takes none.
    bool make(const std::string& target, int file, std::string& why) {
        int old = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (old < 0) {
            why = std::string("No backup of the old file could be made: ") + std::strerror(errno);
            return false;
        }
        const BackedUpFile backedUp = backedUpFile(file);
        if (backedUp.identity.empty()) {
            why = std::string("No backup of the old file could be made: ") + std::strerror(errno);
            close(old);
            return false;
        }
        const std::string folder = backupFolder();
        const BackupName beside = [&](const char* mark, int attempt) {
            return besideBackupName(target, backedUp.identity, mark, attempt);
        };
        const BackupName cached = [&](const char* mark, int attempt) {
            return cachedBackupName(folder, backedUp.identity, mark, attempt);
        };
        int cacheError = 0;
        auto inCache = [&] {
            if (makeOwnFolder(folder) && copy(old, cached)) return true;
            cacheError = errno;
            return false;
        };
        const bool made =
            backedUp.namedElsewhere ? inCache() || copy(old, beside) : copy(old, beside) || inCache();
        close(old);
        if (!made) why = "No backup of the old file could be made in " + folder + ": " + std::strerror(cacheError);
        return made;
    }

    // The old bytes, and where the system lets us their old times too, so that the file does
    // not look changed by someone else.
    bool restoreInto(int target, const struct stat& before) {
        StreamedFile old(fd);
        std::uint64_t written = 0;
        if (lseek(fd, 0, SEEK_SET) != 0 || lseek(target, 0, SEEK_SET) != 0 ||
            writeSource(target, old, written) != StreamFailure::None || ftruncate(target, before.st_size) != 0)
            return false;
        const timespec times[2] = {before.st_atim, before.st_mtim};
        (void)futimens(target, times);
        return flushToDisk(target);
    }

    void remove() {
        close(fd);
        fd = -1;
        unlink(path.c_str());
    }

    std::string path;

private:
    // A not-whole copy that a killed save of the user's left under the incomplete name (its
    // lock free) is removed and the name used again.
    bool copy(int old, const BackupName& nameFor) {
        fd = createSideFile([&](int attempt) { return nameFor(incompleteBackupMark, attempt); }, 0600, true, path);
        if (fd < 0) return false;
        StreamedFile bytes(old);
        std::uint64_t written = 0;
        if (lseek(old, 0, SEEK_SET) == 0 && writeSource(fd, bytes, written) == StreamFailure::None &&
            flushToDisk(fd) &&
            renameToFreeName(std::string(path), [&](int attempt) { return nameFor(backupMark, attempt); }, path) &&
            flushFolder(folderOf(path), fd))
            return true;
        const int error = errno;
        remove();
        errno = error;
        return false;
    }

    int fd = -1;
};

// A whole backup of the user's that no save holds now (a save under way holds its lock).
bool isKept(const std::string& name, KeptBackup& kept) {
    struct stat named;
    if (lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) return false;
    int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    const bool same = fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    close(fd);
    if (held || !same) return false;
    kept = {name, named.st_dev, named.st_ino, named.st_size, named.st_mtim};
    return true;
}

bool sameBackup(const struct stat& named, const KeptBackup& kept) {
    return named.st_dev == kept.device && named.st_ino == kept.inode && named.st_size == kept.size &&
           named.st_mtim.tv_sec == kept.modified.tv_sec && named.st_mtim.tv_nsec == kept.modified.tv_nsec;
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// Writing into a file or cutting it makes the kernel clear its set-user-ID and set-group-ID
// bits (a changed program must not keep its rights); its owner may give them back. What did
// not come back is named: a non-owner may not change the mode, and an owner outside the
// file's group may not set its set-group-ID bit.
std::string putModeBack(int fd, const struct stat& old) {
    const mode_t wanted = old.st_mode & 07777;
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_mode & 07777) == wanted) return std::string();
    // Refused for a non-owner; an owner outside the group loses set-group-ID without a word.
    (void)fchmod(fd, wanted);
    if (fstat(fd, &now) != 0) return std::string("Its mode could not be read back: ") + std::strerror(errno);
    if ((now.st_mode & 07777) == wanted) return std::string();
    static const struct {
        mode_t bit;
        const char* name;
    } named[] = {{S_ISUID, "set-user-ID"}, {S_ISGID, "set-group-ID"}, {S_ISVTX, "sticky"}};
    std::string bits;
    int count = 0;
    for (const auto& n : named) {
        if (!(wanted & ~now.st_mode & n.bit)) continue;
        bits += count++ ? std::string(" and ") + n.name : n.name;
    }
    if (count == 0) bits = "permission";
    return "The system would not put back its " + bits + (count > 1 ? " bits" : " bit") + ": its mode was " +
           octal(wanted) + " and is " + octal(now.st_mode) + ".";
}

}  // namespace

std::string backupFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/" + programName;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(geteuid());
        home = user ? user->pw_dir : "/";
    }
    return std::string(home) + "/.cache/" + programName;
}

std::vector<KeptBackup> keptBackups(const std::string& osPath) {
    std::string target = osPath;
    int error = 0;
    if (!followLinks(target, error)) return {};
    const BackedUpFile backedUp = backedUpFile(target);
    if (backedUp.identity.empty()) return {};
    const std::string folder = backupFolder(), place = absolute(target);
    std::vector<KeptBackup> beside, cached;
    for (int attempt = 0; attempt < sideFileNameAttempts; ++attempt) {
        KeptBackup kept;
        if (isKept(besideBackupName(place, backedUp.identity, backupMark, attempt), kept)) beside.push_back(kept);
        if (isKept(cachedBackupName(folder, backedUp.identity, backupMark, attempt), kept)) cached.push_back(kept);
    }
    beside.insert(beside.end(), cached.begin(), cached.end());
    return beside;
}

bool removeKeptBackup(const KeptBackup& backup) {
    struct stat named;
    return lstat(backup.path.c_str(), &named) == 0 && sameBackup(named, backup) && unlink(backup.path.c_str()) == 0;
}

FileWrite writeInPlace(int fd, const std::string& path, const struct stat& old, ByteSource& bytes) {
    Backup backup;
    std::string why;
    if (!backup.make(path, fd, why)) return {FileWriteStatus::NotCreated, why};
    std::uint64_t written = 0;
    StreamFailure failure = lseek(fd, 0, SEEK_SET) == 0 ? writeSource(fd, bytes, written) : StreamFailure::Writing;
    // The new bytes are on the disk before the old tail goes; the mode after the cut, which
    // clears the set-id bits too.
    std::string notKept;
    if (failure == StreamFailure::None && !(flushToDisk(fd) && ftruncate(fd, off_t(written)) == 0 &&
                                            (notKept = putModeBack(fd, old), flushToDisk(fd))))
        failure = StreamFailure::Writing;
    if (failure == StreamFailure::None) {
        backup.remove();
        return {FileWriteStatus::Written, std::string(), notKept};
    }
    const std::string reason = std::strerror(errno);
    const FileWriteStatus status =
        failure == StreamFailure::Reading ? FileWriteStatus::SourceNotRead : FileWriteStatus::NotWritten;
    const bool restored = backup.restoreInto(fd, old);
    (void)putModeBack(fd, old);
    if (!restored) return {status, reason + ". The old file could not be put back; it is kept in " + backup.path};
    backup.remove();
    return {status, reason};
}

}  // namespace platform

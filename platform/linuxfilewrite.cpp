// POSIX implementation of writing a file over: through a new file and a rename where that
// keeps all the file is, else into the file itself with a backup.
#include "platform/linuxfilewrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linuxfilebytes.h"
#include "platform/linuxfilekeeping.h"
#include "platform/linuxinplacewrite.h"
#include "platform/linuxsidefiles.h"

namespace platform {

const char* const notRegularFileReason = "Not a regular file";
const char* const saveUnderWayReason = "Another save of this file is under way";

namespace {

const char* const savingMark = ".vornic-saving";

FileWrite failure(FileWriteStatus status, int error) { return {status, std::strerror(error)}; }
FileWrite notRegular() { return {FileWriteStatus::NotCreated, notRegularFileReason}; }

// A descriptor closed with the object, for the paths that give up.
struct OpenFile {
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // The last close is checked too: some file systems report a failed write only there.
    bool closeChecked() {
        const int closing = close(fd);
        fd = -1;
        return closing == 0 || errno == EINTR;
    }
    int fd;
};

// The new file beside the target, under its fixed-form name and locked while it is written;
// one that is not renamed into place is removed.
class Replacement {
public:
    ~Replacement() {
        if (!path.empty()) unlink(path.c_str());
    }

    bool create(const std::string& target, unsigned mode) {
        file.fd =
            createSideFile([&](int attempt) { return sideFileName(target, savingMark, attempt); }, mode, true, path);
        return file.fd >= 0;
    }

    StreamFailure write(ByteSource& bytes) {
        std::uint64_t written = 0;
        return writeSource(file.fd, bytes, written);
    }

    enum class Commit { Done, Refused, Failed };

    // Refused: the rename cannot replace that file (a mount point, another file system, a
    // sticky folder's file of someone else's). After a rename the folder is flushed too, so
    // the new name outlasts a power cut.
    Commit commit(const std::string& target) {
        if (!flushToDisk(file.fd)) return Commit::Failed;
        if (rename(path.c_str(), target.c_str()) != 0)
            return errno == EBUSY || errno == EXDEV || errno == EPERM || errno == EACCES ? Commit::Refused
                                                                                          : Commit::Failed;
        path.clear();
        if (!flushFolder(folderOf(target), file.fd)) return Commit::Failed;
        return file.closeChecked() ? Commit::Done : Commit::Failed;
    }

    int fd() const { return file.fd; }

private:
    OpenFile file{-1};
    std::string path;
};

FileWrite done() { return {FileWriteStatus::Written, std::string()}; }

// Bytes that stop coming once told to: the write then fails as at a read error, and every
// path of the write leaves the destination as it was.
class StoppableBytes : public ByteSource {
public:
    StoppableBytes(ByteSource& bytes, const std::function<bool()>& stopped) : bytes(bytes), stopped(stopped) {}
    bool next(const char*& chunk, std::size_t& chunkSize) override {
        if (stopped && stopped()) {
            stoppedOnce = true;
            errno = ECANCELED;
            return false;
        }
        return bytes.next(chunk, chunkSize);
    }
    bool rewind() override { return bytes.rewind(); }
    bool wasStopped() const { return stoppedOnce; }

private:
    ByteSource& bytes;
    const std::function<bool()>& stopped;
    bool stoppedOnce = false;
};

FileWrite writeFailure(StreamFailure failed) {
    return failure(failed == StreamFailure::Reading ? FileWriteStatus::SourceNotRead : FileWriteStatus::NotWritten,
                   errno);
}

// A file that is not there yet: made whole beside its place, then renamed in.
FileWrite writeNewFile(const std::string& target, ByteSource& bytes, unsigned mode) {
    Replacement file;
    if (!file.create(target, mode)) return failure(FileWriteStatus::NotCreated, errno);
    StreamFailure failed = file.write(bytes);
    if (failed != StreamFailure::None) return writeFailure(failed);
    if (file.commit(target) != Replacement::Commit::Done) return failure(FileWriteStatus::NotWritten, errno);
    return done();
}

// Nothing when the rename would not keep the file as it is: the caller writes in place.
std::optional<FileWrite> replaceByRename(const std::string& target, const struct stat& old, ByteSource& bytes) {
    if (old.st_nlink != 1 || !mayGiveOwner(old)) return std::nullopt;
    Replacement file;
    // Private until it holds what the old file has.
    if (!file.create(target, 0600)) return std::nullopt;
    StreamFailure failed = file.write(bytes);
    if (failed != StreamFailure::None) return writeFailure(failed);
    if (!keepEverything(file.fd(), target, old)) return std::nullopt;
    switch (file.commit(target)) {
    case Replacement::Commit::Done: return done();
    case Replacement::Commit::Refused: return std::nullopt;
    default: return failure(FileWriteStatus::NotWritten, errno);
    }
}

enum class SaveLock { Taken, UnderWay, Replaced };

// Every save of this IDE takes this lock on the file it writes over and holds it to the end,
// so that two saves of one file never write into it at once. Taken late, it may find another
// file under the name (a save renamed its new file in meanwhile): that one is to be saved. A
// file system without locks saves unlocked.
SaveLock lockForSave(int fd, const std::string& target) {
    if (fd < 0) return SaveLock::Taken;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return SaveLock::UnderWay;
    struct stat open, named;
    return fstat(fd, &open) == 0 && lstat(target.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
                   open.st_ino == named.st_ino
               ? SaveLock::Taken
               : SaveLock::Replaced;
}

constexpr int lockAttempts = 3;  // a file replaced again each time is taken for a save under way

FileWrite writeReplacing(const std::string& osPath, ByteSource& bytes, unsigned newFileMode) {
    std::string target = osPath;
    int error = 0;
    if (!followLinks(target, error)) return failure(FileWriteStatus::NotCreated, error);
    for (int attempt = 1;; ++attempt) {
        struct stat old;
        if (lstat(target.c_str(), &old) != 0) {
            if (errno != ENOENT) return failure(FileWriteStatus::NotCreated, errno);
            return writeNewFile(target, bytes, newFileMode);
        }
        if (!S_ISREG(old.st_mode)) return notRegular();
        // The file itself may be written: the one refusal that is "Permission denied". A running
        // program's file can still be replaced by a rename, and is locked through a reader.
        OpenFile file(open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        const int openError = errno;
        if (file.fd < 0 && openError != ETXTBSY) return failure(FileWriteStatus::NotCreated, openError);
        OpenFile reader(file.fd < 0 ? open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                    : -1);
        const int held = file.fd >= 0 ? file.fd : reader.fd;
        switch (lockForSave(held, target)) {
        case SaveLock::Taken: break;
        case SaveLock::Replaced:
            if (attempt < lockAttempts) continue;
            return {FileWriteStatus::NotCreated, saveUnderWayReason};
        case SaveLock::UnderWay: return {FileWriteStatus::NotCreated, saveUnderWayReason};
        }
        // As it is now that no other save changes it.
        if (held >= 0 && (fstat(held, &old) != 0 || !S_ISREG(old.st_mode))) return notRegular();
        if (std::optional<FileWrite> renamed = replaceByRename(target, old, bytes)) return *renamed;
        if (file.fd < 0) return failure(FileWriteStatus::NotCreated, openError);
        if (!bytes.rewind()) return failure(FileWriteStatus::SourceNotRead, errno);
        FileWrite write = writeInPlace(file.fd, target, old, bytes);
        if (!file.closeChecked() && write.written()) return failure(FileWriteStatus::NotWritten, errno);
        return write;
    }
}

}  // namespace

FileWrite writeFileReplacing(const std::string& osPath, const char* data, std::size_t size,
                             unsigned newFileMode) {
    MemoryBytes bytes(data, size);
    return writeReplacing(osPath, bytes, newFileMode);
}

FileWrite copyFileReplacing(const std::string& osSource, const std::string& osDestination) {
    return copyFileReplacing(osSource, osDestination, std::function<bool()>());
}

FileWrite copyFileReplacing(const std::string& osSource, const std::string& osDestination,
                            const std::function<bool()>& stopped) {
    // Without blocking: a FIFO that is no regular file is refused, not waited on.
    OpenFile in(open(osSource.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.fd < 0) return failure(FileWriteStatus::SourceNotRead, errno);
    struct stat st;
    if (fstat(in.fd, &st) != 0) return failure(FileWriteStatus::SourceNotRead, errno);
    if (!S_ISREG(st.st_mode)) return {FileWriteStatus::SourceNotRead, notRegularFileReason};
    StreamedFile file(in.fd);
    StoppableBytes bytes(file, stopped);
    FileWrite copy = writeReplacing(osDestination, bytes, st.st_mode & 0777);
    if (bytes.wasStopped() && !copy.written()) return {FileWriteStatus::Stopped, std::strerror(ECANCELED)};
    return copy;
}

}  // namespace platform

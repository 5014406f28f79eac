// Writing a file over so that it is never found cut and stays the file its owner made: a new
// file beside it and a rename where that keeps all the file is, else a write into the file
// itself with a backup of the old bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace platform {

// The one rule for every file written over on the user's behalf (a BASIC program's own
// files follow the sandbox's rules instead):
// - a symbolic link stays a link, and the file it leads to (made when it is missing) gets
//   the bytes;
// - a path that is there and is not a regular file (a folder, FIFO, device or socket) is
//   refused before anything opens it; a file the user may not write is refused
//   ("Permission denied") and left as it is;
// - a new file beside the old one, flushed, then renamed over it with its folder flushed,
//   only when the rename keeps everything: the folder takes the new file, the new file can
//   be given the old owner, group, ACL, every extended attribute and mode, the file has no
//   other hard link and is no mount point. Its name is "." + the name + ".vornic-saving";
//   one left by a save that was killed is removed by the next save of the file;
// - otherwise the bytes go into the file itself (every hard link sees them), after a backup
//   of the old bytes, named for the file it is made from (beside it, or in the user's cache
//   folder: see writeInPlace), is flushed to the disk, under that name only once it is
//   whole (an incomplete one a killed save left goes with the next save; a whole one stays
//   until removeKeptBackup in linuxinplacewrite.h is asked for it); the mode is put
//   back whole after the write (the system clears the set-id bits of a file written in
//   place), and the write counts as done when the system refuses that; a failure puts the
//   old bytes back, and when even that fails the reason names the backup, which is kept;
// - a file that is there is locked for the whole save (flock on the file itself); while
//   another save holds it, the save is refused with saveUnderWayReason and the file left
//   to that save;
// - either way a failure leaves the old bytes, and the reason is the failing step's own.
enum class FileWriteStatus {
    Written,
    SourceNotRead,  // a copy's source is missing, unreadable or not a regular file
    NotCreated,     // refused, or neither a new file nor a backup could be made: nothing changed
    NotWritten,     // the bytes, their flush or the rename failed: the old bytes stay, or the
                    // backup the reason names holds them
    Stopped,        // a copy told to stop between its chunks: the destination as it was
};

struct FileWrite {
    FileWrite() = default;
    FileWrite(FileWriteStatus status, std::string reason, std::string notKept = std::string())
        : status(status), reason(std::move(reason)), notKept(std::move(notKept)) {}

    FileWriteStatus status = FileWriteStatus::NotCreated;
    // The system's own text ("No space left on device", "File too large"), or
    // notRegularFileReason, or what became of the backup; empty when written.
    std::string reason;
    // Written, but what the system would not let the file keep: the mode bits it refused to
    // put back after a write in place. Empty when all was kept.
    std::string notKept;
    bool written() const { return status == FileWriteStatus::Written; }
};

extern const char* const notRegularFileReason;  // "Not a regular file"
// A save of the file by this IDE (here or in another of its processes) holds the file: this
// one is refused, the file left to that save.
extern const char* const saveUnderWayReason;  // "Another save of this file is under way"

// Paths are the operating system's names. newFileMode is for a file that is not
// there yet (the process's umask applies); an existing file keeps its own.
FileWrite writeFileReplacing(const std::string& osPath, const char* data, std::size_t size,
                             unsigned newFileMode = 0666);
// The copy is read as it streams, so a large file never sits in memory whole; a new
// destination gets the source's mode.
FileWrite copyFileReplacing(const std::string& osSource, const std::string& osDestination);
// The same, asking stopped() before each chunk: once it answers true the copy ends as a failed
// write does, with Stopped.
FileWrite copyFileReplacing(const std::string& osSource, const std::string& osDestination,
                            const std::function<bool()>& stopped);

}  // namespace platform

// Writing a file over so that it is never found cut: the bytes go to a new file beside it,
// which takes the old one's place by a rename only once every byte is on the disk.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The one rule for every file written over on the user's behalf (a BASIC program's own
// files follow the sandbox's rules instead):
// - a symbolic link stays a link, and the file it leads to (made when it is missing) gets
//   the bytes;
// - a path that is there and is not a regular file (a folder, FIFO, device or socket) is
//   refused before anything opens it;
// - the file on disk is the old bytes or the new, never a part: a failure removes the new
//   file and leaves the old one as it was;
// - an existing file is replaced only when the user may write it, and keeps its mode and,
//   where the system lets us, its owner and group;
// - another hard link of the file keeps the old bytes: writing into the shared file itself
//   would cut it on a failure, which is what this rule is here to prevent.
enum class FileWriteStatus {
    Written,
    SourceNotRead,  // a copy's source is missing, unreadable or not a regular file
    NotCreated,     // refused, or the new file could not be made
    NotWritten,     // the bytes, their flush to the disk or the rename failed
};

struct FileWrite {
    FileWriteStatus status = FileWriteStatus::NotCreated;
    // The system's own text ("No space left on device", "File too large"), or
    // notRegularFileReason; empty when written.
    std::string reason;
    bool written() const { return status == FileWriteStatus::Written; }
};

extern const char* const notRegularFileReason;  // "Not a regular file"

// Paths are the operating system's names (UTF-8). newFileMode is for a file that is not
// there yet (the process's umask applies); an existing file keeps its own.
FileWrite writeFileReplacing(const std::string& osPath, const char* data, std::size_t size,
                             unsigned newFileMode = 0666);
// The copy is read as it streams, so a large file never sits in memory whole; a new
// destination gets the source's mode.
FileWrite copyFileReplacing(const std::string& osSource, const std::string& osDestination);

}  // namespace platform

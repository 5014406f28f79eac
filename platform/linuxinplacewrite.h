// Writing into the file itself, for a file that a new file and a rename would not keep as it
// is (another owner, a folder that takes no new file, other hard links, a mount): the old
// bytes go first to a backup of the user's own, which puts them back when the write fails.
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/linuxfilewrite.h"

namespace platform {

class ByteSource;

// fd is path open for writing; old is its state before. The backup goes beside the file when
// its folder takes one, else into backupFolder(); it is flushed to the disk before the file
// is touched, and removed once the new bytes are flushed and the file cut to their length.
// Then the mode is put back, set-id and sticky bits included; bits the system refuses are
// named in notKept, the write still done. No backup: the file is left as it was. A failed
// write puts the old bytes (and the mode) back; when even that fails the reason names the
// backup, which stays.
FileWrite writeInPlace(int fd, const std::string& path, const struct stat& old, ByteSource& bytes);

// $XDG_CACHE_HOME, else ~/.cache, then the program's name.
std::string backupFolder();

}  // namespace platform

// Writing into the file itself, for a file that a new file and a rename would not keep as it
// is (another owner, a folder that takes no new file, other hard links, a mount): the old
// bytes go first to a backup of the user's own, which puts them back when the write fails.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/linuxfilewrite.h"

namespace platform {

class ByteSource;

// fd is path open for writing; old is its state before. The backup's name records the file
// (linuxbackupnames.h): beside it (".NAME.IDENTITY.vornic-backup") when its folder takes one,
// else in backupFolder() ("IDENTITY.vornic-backup"); a file with names in other folders (other
// hard links, a mount) the other way round, so that every name of it finds the backup. Its
// bytes are flushed to the disk under an incomplete name (".vornic-backup-incomplete"), which
// then becomes the backup's name (or "-2", "-3"... where that is taken) with its folder
// flushed, all before the file is touched; the backup is removed once the new bytes are
// flushed and the file cut to their length. An incomplete copy a killed save of the file left
// (the user's, its lock free) is removed by the next one.
// Then the mode is put back, set-id and sticky bits included; bits the system refuses are
// named in notKept, the write still done. No backup: the file is left as it was. A failed
// write puts the old bytes (and the mode) back; when even that fails the reason names the
// backup, which stays.
FileWrite writeInPlace(int fd, const std::string& path, const struct stat& old, ByteSource& bytes);

// $XDG_CACHE_HOME, else ~/.cache, then the program's name.
std::string backupFolder();

// A whole backup that a write in place which did not finish left: the file's old text. The
// file is told by more than its inode, which a new file may be given again at once.
struct KeptBackup {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
};

// The whole backups of the file at osPath (links followed, as a write follows them) that are
// the user's own and that no write under way holds, beside it first, then in the cache
// folder: those whose names record this file. So every name of the file finds them (but for
// one that a file with other hard links, finding no room in the cache, had to keep beside a
// name of another folder), and never another file's, nor a file that only looks like one.
// Only looks: nothing is made or changed.
std::vector<KeptBackup> keptBackups(const std::string& osPath);

// Removes the backup, only while its name still leads to the file that was found there.
bool removeKeptBackup(const KeptBackup& backup);

}  // namespace platform

// The names a backup of a file written in place is given: they carry the file's identity, so
// that every name of the file finds its backups and no other file's name ever does.
#pragma once

#include <string>

namespace platform {

// The file a backup is made from, as its backup's name records it.
struct BackedUpFile {
    // Device and inode, then the birth time where the file system keeps one (a later file may
    // be given the inode again), in hex: "DEVICE-INODE[-SECONDS.NANOSECONDS]". Empty when
    // there is no regular file.
    std::string identity;
    // A name of it in another folder could open it: another hard link, or the file is mounted
    // onto its place (the mount's source is another name of it).
    bool namedElsewhere = false;
};

BackedUpFile backedUpFile(int fd);
// Links followed, as a save follows them.
BackedUpFile backedUpFile(const std::string& osPath);

// Beside the file: "." + its name + "." + identity + mark, then "-2", "-3"... for later
// attempts. A name too long for NAME_MAX is cut (never inside a UTF-8 character): the
// identity alone tells the files apart, the name is there for the reader.
std::string besideBackupName(const std::string& path, const std::string& identity, const char* mark, int attempt);

// In the cache folder: identity + mark, then "-2", "-3"...; found from any name of the file.
std::string cachedBackupName(const std::string& folder, const std::string& identity, const char* mark,
                             int attempt);

}  // namespace platform

// The operating system's files and folders as the engine sees them: a path is the file
// system's own bytes, handed to the system as it is, so every folder name names itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Only a program's own strings are Latin-1. A file name a program gives becomes its UTF-8
// form on disk, the one rule for every library that opens files; a path shown to a program
// (in an error text) comes back as Latin-1, characters outside it as '?'.
std::string osName(const std::string& latin1Name);
std::string fromOsName(const std::string& osBytes);

std::string currentFolder();                 // "" when it cannot be read
std::string applicationFolder();             // the running executable's folder; "" unknown
bool setCurrentFolder(const std::string& path);
// The exact name first, else the first variable whose name matches ignoring ASCII case;
// "" when none is set.
std::string environmentValue(const std::string& name);
std::string homeFolder();

bool isAbsolutePath(const std::string& path);

// Absolute form of a path relative to the current folder, folding "." and ".." lexically:
// symbolic links are not followed and the file need not exist.
std::string lexicalFullPath(const std::string& path);

// A lower-cased file key is an identity, not a name on disk: find the real path it names,
// part by part. Where several entries match a part ignoring case, each is tried in turn (the
// exact name first, then the others in byte order) until the whole path exists. When none
// does: the exact name, else the first match of each part, and the parts from the first
// that matches nothing on kept as given, so a path to a new file stays usable.
std::string resolveCaseInsensitive(const std::string& path);
// The same for relative below folder, which is taken as it is written: only relative's parts
// are matched ignoring case, so nothing above folder is ever swapped for a twin of it.
std::string resolveCaseInsensitiveBelow(const std::string& folder, const std::string& relative);
// Every existing path that relative names so below folder, in the order tried (the exact
// spelling first): twin folders whose names differ only in case each count. Empty when none
// exists.
std::vector<std::string> resolveCaseInsensitiveAllBelow(const std::string& folder, const std::string& relative);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Each of these two answers the system's reason ("Permission denied", "Read-only file
// system"), empty for none.
// Makes the folder with every missing parent; a folder already there is no error.
std::string makeFolderPath(const std::string& osPath);
// Why making the folder would fail, told before anything is written: a folder already there
// can be made; otherwise its nearest existing parent must be a folder that may be written.
std::string whyFolderCannotBeMade(const std::string& osPath);
// Why a file that is written whole beside its place and renamed in (as Qt writes its settings
// store) could not be written at osPath, told after the write failed: its links followed, it
// must be a regular file or none, and its folder must take a new file; a link's own folder
// must take one too (the lock), and the folder a link leads to must be there. Empty when no
// reason is found.
std::string whyFileCannotBeReplaced(const std::string& osPath);
// Where the chain of symbolic links that osPath starts ends (osPath itself when it is no
// link, or when a link cannot be read); the end need not exist.
std::string linkEnd(const std::string& osPath);

// A file as it stands on disk, to tell later whether something else has written it.
struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

FileStamp fileStamp(const std::string& osPath);

enum class FileReadStatus { Read, Missing, NotRegular, TooLarge, Failed };

struct FileRead {
    FileReadStatus status = FileReadStatus::Failed;
    int error = 0;       // errno, for Missing and Failed
    std::string bytes;   // the whole file, when Read
    FileStamp stamp;     // of the file as it was read
};

// Reads a regular file whole. Anything else is refused before it is opened, and the file is
// opened without blocking, so a FIFO or a device never holds the caller; a file of more than
// maxBytes is refused unread.
FileRead readRegularFile(const std::string& osPath, size_t maxBytes);

}  // namespace platform

// What a build will do to a file, tried beforehand without changing anything or waiting on
// anything, and the removal of a file or folder with the system's reason.
#pragma once

#include <string>

namespace platform {

// Each takes the operating system's name of the path and answers the system's reason
// ("No such file or directory", "Permission denied"), or notRegularFileReason
// (platform/linuxfilewrite.h) for anything but a regular file; empty when it can be done.
// The file is opened for reading and closed at once; only a regular file is ever opened, and
// without blocking, so a FIFO or a device is refused before anything could wait on it.
std::string whyFileCannotBeRead(const std::string& osPath);

// Why the entry itself (a symbolic link as it stands) cannot be looked up: "" when it is there,
// else the system's reason; absent tells whether nothing is there (no such entry, or a part of
// the path that is no folder) or the look-up was refused ("Permission denied" for a folder on
// the way that may not be entered).
std::string whyEntryCannotBeFound(const std::string& osPath, bool& absent);

// The entry itself (a symbolic link, not what it leads to), and an empty folder.
std::string removeFileEntry(const std::string& osPath);
std::string removeEmptyFolder(const std::string& osPath);

}  // namespace platform

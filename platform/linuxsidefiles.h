// The files a write makes beside the file it writes (its new file, a backup): fixed-form
// names that say what they are, each made only where nothing else is, and the new files of a
// save that was killed part way removed by the next save.
#pragma once

#include <functional>
#include <string>

namespace platform {

std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// Follows the chain of symbolic links a path starts; the end need not exist. False with the
// system's error (ELOOP for a chain too long) when a link cannot be read.
bool followLinks(std::string& path, int& error);

// How many names of one form a side file tries: "-2" up to "-100".
constexpr int sideFileNameAttempts = 100;

// "." + the file's name + mark, then "-2", "-3"... while a name is taken; the file's name is
// cut to keep the whole under NAME_MAX.
std::string sideFileName(const std::string& path, const char* mark, int attempt);

// A new file of the user's own, open for reading and writing, at the first free name that
// nameFor gives for attempts 0, 1, ...; -1 with errno when the folder takes none. Marked as
// a save under way (a lock held while the file is open); when staleOnesGo, a name taken by a
// file of the user's whose save ended without removing it is removed and used again.
int createSideFile(const std::function<std::string(int attempt)>& nameFor, unsigned mode, bool staleOnesGo,
                   std::string& madePath);

// Gives the file at from the first free name that nameFor gives for attempts 0, 1, ...; a
// name that is taken is never replaced. False with errno when none could be given.
bool renameToFreeName(const std::string& from, const std::function<std::string(int attempt)>& nameFor,
                      std::string& madePath);

// fsync of a folder, so that a rename or a new name in it lasts. sameFileSystem (an open
// file there) is flushed whole where the folder cannot be opened.
bool flushFolder(const std::string& folder, int sameFileSystem);

}  // namespace platform

// Giving a new file all that the file it is to replace has: owner, group, ACL, every extended
// attribute and mode. Whether that can be done decides whether a rename may replace the file.
#pragma once

#include <string>
#include <sys/stat.h>

namespace platform {

// Without trying: false when this process can never give a file old's owner (only root gives
// a file away).
bool mayGiveOwner(const struct stat& old);

// Once the new file holds its bytes: the owner and group (which clear the set-id bits and
// capabilities), then the extended attributes (the ACL among them, as system.posix_acl_access),
// then the mode, and a look that all of them took. False when any could not be given.
bool keepEverything(int newFd, const std::string& oldPath, const struct stat& old);

}  // namespace platform

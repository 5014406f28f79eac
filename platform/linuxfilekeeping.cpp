// POSIX implementation of giving a new file the owner, group, attributes and mode of the one
// it replaces.
#include "platform/linuxfilekeeping.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

const char* const accessAclName = "system.posix_acl_access";

using Attribute = std::pair<std::string, std::string>;  // name, value

// A list or get call asked for its size, then for the bytes; the size may grow in between.
template <typename Call>
bool readGrowing(Call call, std::string& bytes) {
    for (;;) {
        ssize_t size = call(nullptr, 0);
        if (size < 0) return false;
        bytes.assign(std::size_t(size), '\0');
        size = call(size > 0 ? &bytes[0] : nullptr, bytes.size());
        if (size >= 0) {
            bytes.resize(std::size_t(size));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// A file system without extended attributes has none to keep.
bool oldAttributes(const std::string& path, std::vector<Attribute>& attributes) {
    std::string list;
    if (!readGrowing([&](char* buffer, std::size_t size) { return llistxattr(path.c_str(), buffer, size); }, list))
        return errno == ENOTSUP;
    for (const std::string& name : splitNames(list)) {
        std::string value;
        auto get = [&](char* buffer, std::size_t size) { return lgetxattr(path.c_str(), name.c_str(), buffer, size); };
        if (!readGrowing(get, value)) return false;
        attributes.emplace_back(name, value);
    }
    // The ACL last: it may narrow the owner's own rights to the file.
    std::stable_partition(attributes.begin(), attributes.end(),
                          [](const Attribute& a) { return a.first != accessAclName; });
    return true;
}

// The new file may have been given attributes of its own (a folder's default ACL): those the
// old file lacks go, the rest take the old values. One the system set already to the old
// value (a security label) is left as it is.
bool giveAttributes(int fd, const std::vector<Attribute>& attributes) {
    std::string list;
    if (!readGrowing([&](char* buffer, std::size_t size) { return flistxattr(fd, buffer, size); }, list))
        return errno == ENOTSUP && attributes.empty();
    const std::vector<std::string> present = splitNames(list);
    for (const std::string& name : present) {
        auto named = [&](const Attribute& a) { return a.first == name; };
        const bool kept = std::any_of(attributes.begin(), attributes.end(), named);
        if (!kept && fremovexattr(fd, name.c_str()) != 0) return false;
    }
    for (const Attribute& attribute : attributes) {
        std::string value;
        auto get = [&](char* buffer, std::size_t size) { return fgetxattr(fd, attribute.first.c_str(), buffer, size); };
        if (std::find(present.begin(), present.end(), attribute.first) != present.end() && readGrowing(get, value) &&
            value == attribute.second)
            continue;
        if (fsetxattr(fd, attribute.first.c_str(), attribute.second.data(), attribute.second.size(), 0) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool mayGiveOwner(const struct stat& old) { return geteuid() == 0 || old.st_uid == geteuid(); }

bool keepEverything(int newFd, const std::string& oldPath, const struct stat& old) {
    struct stat made;
    if (fstat(newFd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(newFd, made.st_uid != old.st_uid ? old.st_uid : uid_t(-1), old.st_gid) != 0)
        return false;
    std::vector<Attribute> attributes;
    if (!oldAttributes(oldPath, attributes) || !giveAttributes(newFd, attributes)) return false;
    // The mode after the ACL: its group bits are the ACL's mask, which so stays the old one.
    if (fchmod(newFd, old.st_mode & 07777) != 0 || fstat(newFd, &made) != 0) return false;
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid && (made.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace platform

// A folder of the test's own for the file writer's tests, and what they look at in it: bytes,
// modes and owners, extended attributes, and the entries a write left behind, there and in
// the cache folder of the test's own that backups may go to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/linuxfilewrite.h"

class FileWriteFixture : public testing::Test {
protected:
    std::string folder;
    std::string cacheHome;  // $XDG_CACHE_HOME while the test runs
    std::string cacheHomeBefore;

    void SetUp() override {
        char name[] = "/tmp/vornic-filewrite-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        chmod(folder.c_str(), 0755);  // for the users the permission cases become
        char cacheName[] = "/tmp/vornic-filewrite-cache-XXXXXX";
        ASSERT_NE(mkdtemp(cacheName), nullptr);
        cacheHome = cacheName;
        if (const char* before = std::getenv("XDG_CACHE_HOME")) cacheHomeBefore = before;
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    }
    void TearDown() override {
        (void)!std::system(("rm -rf '" + folder + "'").c_str());
        if (cacheHome.empty()) return;
        (void)!std::system(("rm -rf '" + cacheHome + "'").c_str());
        if (cacheHomeBefore.empty()) unsetenv("XDG_CACHE_HOME");
        else setenv("XDG_CACHE_HOME", cacheHomeBefore.c_str(), 1);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    // Where this process's backups go when not beside their file.
    std::string cacheFolder() const { return cacheHome + "/vornicmobile"; }
    std::string cached(const std::string& name) const { return cacheFolder() + "/" + name; }
    void make(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        chmod(path(name).c_str(), mode);
    }
    std::string read(const std::string& name) const { return readAt(path(name)); }
    static std::string readAt(const std::string& absolute) {
        std::ifstream in(absolute, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct stat info(const std::string& name, bool follow = true) const {
        struct stat st {};
        if (follow) stat(path(name).c_str(), &st);
        else lstat(path(name).c_str(), &st);
        return st;
    }
    // A folder's entries (subfolder of the test's folder), hidden ones too: what a write left.
    std::vector<std::string> entries(const std::string& subfolder = std::string()) const {
        return entriesOf(subfolder.empty() ? folder : path(subfolder));
    }
    static std::vector<std::string> entriesOf(const std::string& absolute) {
        std::vector<std::string> names;
        if (DIR* dir = opendir(absolute.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    platform::FileWrite write(const std::string& name, const std::string& bytes, unsigned mode = 0666) const {
        return platform::writeFileReplacing(path(name), bytes.data(), bytes.size(), mode);
    }
    // Every extended attribute with its value, the ACL (system.posix_acl_access) among them:
    // what getfattr -d and getfacl show.
    std::map<std::string, std::string> attributes(const std::string& name) const {
        std::map<std::string, std::string> all;
        char names[65536];
        ssize_t size = llistxattr(path(name).c_str(), names, sizeof names);
        for (ssize_t at = 0; at < size; at += ssize_t(std::string(names + at).size()) + 1) {
            char value[65536];
            ssize_t length = lgetxattr(path(name).c_str(), names + at, value, sizeof value);
            all[names + at] = length >= 0 ? std::string(value, std::size_t(length)) : "unreadable";
        }
        return all;
    }
};

// A POSIX ACL in the kernel's extended-attribute form: version 2, then (tag, rights, id)
// entries in tag order.
struct AclEntry {
    std::uint16_t tag, rights;
    std::uint32_t id;
};
constexpr std::uint16_t aclOwner = 0x01, aclUser = 0x02, aclGroupOwner = 0x04, aclMask = 0x10, aclOther = 0x20;
constexpr std::uint32_t aclNoId = 0xFFFFFFFFu;

inline std::string aclAttribute(std::initializer_list<AclEntry> entries) {
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.rights, 2);
        put(entry.id, 4);
    }
    return bytes;
}

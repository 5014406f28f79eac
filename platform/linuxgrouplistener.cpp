// A listener's owner through /proc/net/tcp, /proc/net/tcp6 and the group's /proc/<pid>/fd.
#include "platform/linuxgrouplistener.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/linuxprocessgroup.h"

namespace platform {

namespace {

// The state column's value for a listening socket, read as hex from the tables' fourth column.
constexpr unsigned listenState = 0x0A;

// The kernel writes each 32-bit word of an address in hex as the machine holds it, so the
// words compare with the in_addr's own.
bool addressMatches(const char* hex, uint32_t ipv4) {
    const size_t length = std::strlen(hex);
    uint32_t words[4] = {};
    // Only an 8-digit IPv4 row (count 1) or a 32-digit IPv6 row (count 4) is read; any other
    // length matches nothing.
    const size_t count = length / 8;
    if (length % 8 != 0 || (count != 1 && count != 4)) return false;
    for (size_t i = 0; i < count; ++i) {
        char word[9] = {};
        std::memcpy(word, hex + i * 8, 8);
        words[i] = uint32_t(std::strtoul(word, nullptr, 16));
    }
    // A zero address listens on every IPv4 address, so it matches whatever address was asked.
    if (count == 1) return words[0] == ipv4 || words[0] == 0;
    const bool anyAddress = !words[0] && !words[1] && !words[2] && !words[3];
    // ::ffff:a.b.c.d, an IPv4 address on an IPv6 socket.
    const bool mapped = !words[0] && !words[1] && words[2] == htonl(0xFFFF) && words[3] == ipv4;
    return anyAddress || mapped;
}

// Adds the socket inode of each listening row on port whose local address matches; a table that
// cannot be opened adds nothing.
void addListeners(const char* table, uint32_t ipv4, int port, std::set<unsigned long>& inodes) {
    FILE* file = std::fopen(table, "r");
    if (!file) return;
    char line[512];
    if (std::fgets(line, sizeof line, file)) {  // the heading
        while (std::fgets(line, sizeof line, file)) {
            char address[40] = {};
            unsigned localPort = 0, state = 0;
            unsigned long inode = 0;
            // sl, local address:port, remote address:port, state, queues, timer, retransmits,
            // uid, timeout, inode.
            if (std::sscanf(line, " %*d: %39[0-9A-Fa-f]:%x %*s %x %*s %*s %*s %*u %*u %lu", address, &localPort,
                            &state, &inode) == 4 &&
                state == listenState && int(localPort) == port && addressMatches(address, ipv4))
                inodes.insert(inode);
        }
    }
    std::fclose(file);
}

bool holdsSocket(int64_t pid, const std::set<unsigned long>& inodes) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%lld/fd", (long long)pid);
    DIR* files = opendir(folder);
    if (!files) return false;
    bool holds = false;
    while (dirent* entry = readdir(files)) {
        if (entry->d_name[0] == '.') continue;
        char path[400], target[64] = {};
        std::snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        // readlink writes no NUL, so the zeroed buffer and the one byte held back keep target
        // terminated.
        const ssize_t n = readlink(path, target, sizeof target - 1);
        unsigned long inode = 0;
        // Only a link of the form socket:[inode] whose inode came from the tables counts.
        if (n > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
            holds = true;
            break;
        }
    }
    closedir(files);
    return holds;
}

}  // namespace

bool processGroupListens(int64_t leader, const std::string& ipv4Address, int port) {
    in_addr address{};
    // An address that is not dotted IPv4 lists no listener, so the answer is false.
    if (inet_pton(AF_INET, ipv4Address.c_str(), &address) != 1) return false;
    std::set<unsigned long> inodes;
    addListeners("/proc/net/tcp", address.s_addr, port, inodes);
    // The IPv6 table is searched with the IPv4 address too, where only its any-address and mapped
    // forms can match.
    addListeners("/proc/net/tcp6", address.s_addr, port, inodes);
    if (inodes.empty()) return false;
    bool listens = false;
    // Returning false stops the walk at the first member that holds one of the inodes.
    forEachRunningMember(leader, [&](int64_t pid) {
        listens = holdsSocket(pid, inodes);
        return !listens;
    });
    return listens;
}

}  // namespace platform

// Whose listening socket a port has: the test that a server the IDE started, not another
// program that took its port, is the one listening.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Whether a process of the group that leader leads listens for TCP connections on the port,
// at the IPv4 address (dotted) or at every address (IPv4 or IPv6). Reads the kernel's socket
// tables, then the open files of the group's processes only when the port has a listener.
bool processGroupListens(int64_t leader, const std::string& ipv4Address, int port);

}  // namespace platform

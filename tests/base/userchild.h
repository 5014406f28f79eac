// Running part of a test as an unprivileged user: the suite runs as root, which may write
// anything, so a case about permissions forks a child that becomes a user (setgroups, setgid,
// then setuid) and reports back what it saw. No account needs to exist for the ids.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/linuxfilewrite.h"

struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary
};

// Ids no account on a test machine uses: the user saving, another user, and a member of the
// group the two share who is not given the file.
constexpr gid_t sharedGroup = 47110;
inline const Identity theUser{47101, 47101, {sharedGroup}};
inline const Identity anotherUser{47102, 47102, {sharedGroup}};
inline const Identity groupMember{47103, 47103, {sharedGroup}};

// body's text from a child that is who, with cacheHome as its $XDG_CACHE_HOME; nothing when
// the child could not become who (a user namespace without those ids, say).
inline std::optional<std::string> runAs(const Identity& who, const std::string& cacheHome,
                                        const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const bool became = setgroups(who.groups.size(), who.groups.data()) == 0 && setgid(who.gid) == 0 &&
                            setuid(who.uid) == 0;
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        const std::string text = became ? "+" + body() : "-";
        (void)!::write(pipeEnds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(chunk, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (text.empty() || text[0] != '+') return std::nullopt;
    return text.substr(1);
}

// A write's outcome as text and back, across the pipe.
inline std::string writeAsText(const platform::FileWrite& write) {
    return std::to_string(int(write.status)) + write.reason;
}
inline platform::FileWrite writeFromText(const std::string& text) {
    if (text.empty()) return {platform::FileWriteStatus::NotCreated, "the child said nothing"};
    return {platform::FileWriteStatus(text[0] - '0'), text.substr(1)};
}

// "" when who may open path so, else the system's reason.
inline std::string openRefusal(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return std::string();
}

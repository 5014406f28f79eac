// The forked children: the restriction first, then the work, the answer through a pipe.
#include "tests/restrictedchild.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for any build step the work runs; a child that takes longer is ended.
constexpr int answerWaitMs = 60000;

// An id no account has (looked up before the fork: the lookup may start threads of its own).
uid_t unusedId() {
    for (uid_t id = 61000; id < 65000; ++id)
        if (!getpwuid(id) && !getgrgid(gid_t(id))) return id;
    return 64999;
}

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

// restrict answers "" when the child may go on, else why it may not.
ChildAnswer runRestricted(const std::function<std::string()>& restrict, const std::function<std::string()>& work) {
    ChildAnswer answer;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        answer.whyNot = std::string("pipe: ") + std::strerror(errno);
        return answer;
    }
    const pid_t child = fork();
    if (child < 0) {
        answer.whyNot = std::string("fork: ") + std::strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return answer;
    }
    if (child == 0) {
        close(channel[0]);
        const std::string whyNot = restrict();
        if (!whyNot.empty()) {
            writeAll(channel[1], "S" + whyNot);
            _exit(0);
        }
        // Said before the work, so that a work that hangs or dies is told apart from a
        // restriction that could not be set up.
        writeAll(channel[1], "R");
        std::string text;
        try {
            text = work();
        } catch (const std::exception& e) {
            text = std::string("threw: ") + e.what();
        } catch (...) {
            text = "threw";
        }
        writeAll(channel[1], text);
        _exit(0);
    }
    close(channel[1]);
    std::string reply;
    char buffer[4096];
    pollfd readable = {channel[0], POLLIN, 0};
    bool ended = false;  // the child closed its end: it has answered, or died
    while (!ended) {
        // Another child of the test's ending interrupts the wait, which goes on.
        const int ready = poll(&readable, 1, answerWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0)
            reply.append(buffer, size_t(n));
        else
            ended = true;
    }
    close(channel[0]);
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (reply.empty() || reply[0] != 'R') {
        answer.whyNot = !reply.empty() ? reply.substr(1)
                        : ended        ? "the child ended without an answer"
                                       : "the child did not answer within a minute";
        return answer;
    }
    // Once the work has begun, what became of it is its answer, which no test expects.
    answer.ran = true;
    if (!ended)
        answer.text = "the work did not end within a minute";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        answer.text = "the work ended the child (wait status " + std::to_string(status) + ")";
    else
        answer.text = reply.substr(1);
    return answer;
}

std::string failed(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Writes text into a file of /proc/self.
bool writeProcFile(const char* name, const std::string& text) {
    const int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return written;
}

// A mount namespace of the child's own, its mounts kept from the test's: directly as root,
// else inside a user namespace of its own in which the child is root.
std::string enterMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0) {
        // The ids outside that the child's root stands for.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("unshare");
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return failed("the user namespace's id maps");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("making / private");
    return std::string();
}

}  // namespace

ChildAnswer runAs(const Identity& who, const std::function<std::string()>& work) {
    return runRestricted(
        [&who] {
            // Root's own groups must go, or the child could still write what they may.
            if (setgroups(who.groups.size(), who.groups.data()) != 0) return failed("setgroups");
            if (setgid(who.gid) != 0) return failed("setgid");
            if (setuid(who.uid) != 0) return failed("setuid");
            if (geteuid() != who.uid || getegid() != who.gid) return std::string("the ids did not change");
            return std::string();
        },
        work);
}

ChildAnswer runAsUnusedUser(const std::function<std::string()>& work) {
    const uid_t id = unusedId();
    return runAs({id, gid_t(id), {}}, work);
}

ChildAnswer runWithReadOnlyFolder(const std::string& folder, const std::function<std::string()>& work) {
    return runRestricted(
        [&folder] {
            const std::string entered = enterMountNamespace();
            if (!entered.empty()) return entered;
            const char* path = folder.c_str();
            if (mount(path, path, nullptr, MS_BIND, nullptr) != 0) return failed("the bind mount");
            // A remount must keep the flags the mount below already has.
            struct statvfs below;
            if (statvfs(path, &below) != 0) return failed("statvfs");
            unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
            if (below.f_flag & ST_NOSUID) flags |= MS_NOSUID;
            if (below.f_flag & ST_NODEV) flags |= MS_NODEV;
            if (below.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
            if (below.f_flag & ST_NOATIME) flags |= MS_NOATIME;
            if (below.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
            if (below.f_flag & ST_RELATIME) flags |= MS_RELATIME;
            if (mount(nullptr, path, nullptr, flags, nullptr) != 0) return failed("the read-only remount");
            return std::string();
        },
        work);
}

ChildAnswer runWithFileBound(const std::string& file, const std::string& onto, const std::function<std::string()>& work) {
    return runRestricted(
        [&file, &onto] {
            const std::string entered = enterMountNamespace();
            if (!entered.empty()) return entered;
            if (mount(file.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) return failed("the bind mount");
            return std::string();
        },
        work);
}

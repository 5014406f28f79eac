// The forked children: the restriction first, then the work, the answer through a pipe.
#include "tests/appbuild/kit/restrictedchild.h"

#include <QFile>
#include <cerrno>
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
        std::string reply;
        const std::string whyNot = restrict();
        if (!whyNot.empty()) {
            reply = "S" + whyNot;
        } else {
            try {
                reply = "R" + work();
            } catch (const std::exception& e) {
                reply = std::string("Rthrew: ") + e.what();
            } catch (...) {
                reply = "Rthrew";
            }
        }
        writeAll(channel[1], reply);
        _exit(0);
    }
    close(channel[1]);
    std::string reply;
    char buffer[4096];
    pollfd readable = {channel[0], POLLIN, 0};
    bool ended = false;  // the child closed its end: it has answered, or died
    while (!ended && poll(&readable, 1, answerWaitMs) > 0) {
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
    if (!ended) {
        answer.whyNot = "the child did not answer within a minute";
        return answer;
    }
    if (reply.empty()) {
        answer.whyNot = "the child ended without an answer";
        return answer;
    }
    answer.ran = reply[0] == 'R';
    (answer.ran ? answer.text : answer.whyNot) = reply.substr(1);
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

// A mount namespace of the child's own: directly as root, else inside a user namespace of its
// own in which the child is root.
std::string enterMountNamespace() {
    if (unshare(CLONE_NEWNS) == 0) return std::string();
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("unshare");
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return failed("the user namespace's id maps");
    return std::string();
}

}  // namespace

ChildAnswer runAsUnusedUser(const std::function<std::string()>& work) {
    const uid_t id = unusedId();
    return runRestricted(
        [id] {
            if (setgroups(0, nullptr) != 0 && geteuid() == 0) return failed("setgroups");
            if (setgid(gid_t(id)) != 0) return failed("setgid");
            if (setuid(id) != 0) return failed("setuid");
            if (geteuid() != id) return std::string("the user id did not change");
            return std::string();
        },
        work);
}

ChildAnswer runWithReadOnlyFolder(const QString& folder, const std::function<std::string()>& work) {
    const std::string path = QFile::encodeName(folder).toStdString();
    return runRestricted(
        [path] {
            const std::string entered = enterMountNamespace();
            if (!entered.empty()) return entered;
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("making / private");
            if (mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return failed("the bind mount");
            // A remount must keep the flags the mount below already has.
            struct statvfs below;
            if (statvfs(path.c_str(), &below) != 0) return failed("statvfs");
            unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
            if (below.f_flag & ST_NOSUID) flags |= MS_NOSUID;
            if (below.f_flag & ST_NODEV) flags |= MS_NODEV;
            if (below.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
            if (below.f_flag & ST_NOATIME) flags |= MS_NOATIME;
            if (below.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
            if (below.f_flag & ST_RELATIME) flags |= MS_RELATIME;
            if (mount(nullptr, path.c_str(), nullptr, flags, nullptr) != 0) return failed("the read-only remount");
            return std::string();
        },
        work);
}

// The test program's own write and fsync, found before the C library's: they look at the file
// and hand the call on to the next definition (the C library's, or a sanitizer's).
#include "tests/base/diskprobe.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// FailingDisk sets these. The target file is matched by device and inode, not by name, so any path
// or descriptor that reaches it counts.
std::atomic<bool> failing{false};
dev_t failingDevice = 0;
ino_t failingInode = 0;
off_t failingFrom = 0;

std::mutex flushedMutex;
// Holds the device and inode of each directory that fsync was called on since
// FlushedFolders::clear, guarded by flushedMutex.
std::vector<std::pair<dev_t, ino_t>> flushed;

// The hooks read this without the lock as a quick check, before record takes stepsMutex.
std::atomic<bool> recording{false};
std::mutex stepsMutex;
// Both folders are held in their realpath form, because pathOf returns the kernel's resolved path
// and names are matched by string prefix.
std::string stepsFolder;
std::vector<std::string> recorded;

std::string stepsCache;

// A path's name when it lies in the recorded folder ("." for the folder) or the cache folder
// ("cache/NAME", "cache"), else empty.
std::string nameIn(const std::string& path, const std::string& folder) {
    // An empty folder matches nothing, so an unset cache folder is never matched.
    if (folder.empty()) return std::string();
    if (path == folder) return ".";
    // For folder "/t/f": "/t/f/a.vrnm" gives "a.vrnm", while "/t/fx", "/t/f/" and "/t/f/sub/x"
    // give empty, since each is outside the folder or below it.
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/' || path.find('/', folder.size() + 1) != std::string::npos)
        return std::string();
    return path.substr(folder.size() + 1);
}

std::string nameInFolder(const std::string& path) {
    const std::string name = nameIn(path, stepsFolder);
    if (!name.empty()) return name;
    const std::string cached = nameIn(path, stepsCache);
    if (cached.empty()) return cached;
    return cached == "." ? "cache" : "cache/" + cached;
}

// readlink does not add a terminator, so n serves as the length. A failed lookup gives an empty
// path, which nameIn never matches.
std::string pathOf(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

// A step on the paths given; a step on no name of the folder is not one of its steps.
void record(const char* kind, const std::string& path, const std::string& second = std::string()) {
    // Checked again here because rename, renameat2 and unlink call record without checking.
    if (!recording) return;
    std::lock_guard<std::mutex> lock(stepsMutex);
    std::string step = kind, name = nameInFolder(path), other = second.empty() ? std::string() : nameInFolder(second);
    if (name.empty() && other.empty()) return;
    step += " " + (name.empty() ? path : name);
    if (!second.empty()) step += " " + (other.empty() ? second : other);
    // A run of identical write steps collapses into one, so a file written in many chunks gives a
    // single "write NAME". Repeated fsync or truncate steps all stay.
    if (step.compare(0, 6, "write ") == 0 && !recorded.empty() && recorded.back() == step) return;
    recorded.push_back(step);
}

// RTLD_NEXT finds the next definition after this program's, so each hook forwards to it instead of
// calling itself.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Only one target at a time: a second FailingDisk overwrites these globals, and either destructor
// turns failing off. The target is stored before failing is raised.
FailingDisk::FailingDisk(const std::string& path, off_t failFrom) {
    struct stat st {};
    stat(path.c_str(), &st);
    failingDevice = st.st_dev;
    failingInode = st.st_ino;
    failingFrom = failFrom;
    failing = true;
}

FailingDisk::~FailingDisk() { failing = false; }

void FlushedFolders::clear() {
    std::lock_guard<std::mutex> lock(flushedMutex);
    flushed.clear();
}

// Compares the folder's current device and inode, so the same directory matches whatever path
// reached it.
bool FlushedFolders::includes(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return false;
    std::lock_guard<std::mutex> lock(flushedMutex);
    for (const auto& entry : flushed)
        if (entry.first == st.st_dev && entry.second == st.st_ino) return true;
    return false;
}

// Old steps are cleared and both folders set before recording starts, all under stepsMutex.
DiskSteps::DiskSteps(const std::string& folder, const std::string& cacheFolder) {
    std::lock_guard<std::mutex> lock(stepsMutex);
    auto resolved = [](const std::string& path) {
        // A path that realpath cannot resolve is kept as given.
        char* real = path.empty() ? nullptr : realpath(path.c_str(), nullptr);
        const std::string full = real ? real : path;
        std::free(real);
        return full;
    };
    stepsFolder = resolved(folder);
    stepsCache = resolved(cacheFolder);
    recorded.clear();
    recording = true;
}

DiskSteps::~DiskSteps() { recording = false; }

std::vector<std::string> DiskSteps::steps() const {
    std::lock_guard<std::mutex> lock(stepsMutex);
    return recorded;
}

// The real write is looked up once, on the first call. The step is recorded before any failing
// check, so a refused write still shows.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (recording) record("write", pathOf(fd));
    struct stat st;
    if (failing && fstat(fd, &st) == 0 && st.st_dev == failingDevice && st.st_ino == failingInode) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= failingFrom) {
            errno = EIO;
            return -1;
        }
        // With failingFrom 1000, a 5000-byte write at offset 0 is cut to 1000 bytes. The next
        // write starts at 1000 and gets EIO.
        if (at + off_t(size) > failingFrom) size = size_t(failingFrom - at);
    }
    return real(fd, data, size);
}

// A directory's fsync is noted for FlushedFolders whether or not steps are being recorded.
extern "C" int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    if (recording) record("fsync", pathOf(fd));
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard<std::mutex> lock(flushedMutex);
        flushed.emplace_back(st.st_dev, st.st_ino);
    }
    return real(fd);
}

extern "C" int ftruncate(int fd, off_t length) {
    static auto real = next<int (*)(int, off_t)>("ftruncate");
    if (recording) record("truncate", pathOf(fd));
    return real(fd, length);
}

// Recorded only after success, with both names. Each name is given relative to its folder, or in
// full when outside it.
extern "C" int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0) record("rename", from, to);
    return result;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    // Only paths taken relative to the working folder, or absolute ones, are recorded. Renames
    // through other directory descriptors are forwarded without a step.
    if (result == 0 && fromFolder == AT_FDCWD && toFolder == AT_FDCWD) record("rename", from, to);
    return result;
}

extern "C" int unlink(const char* path) {
    static auto real = next<int (*)(const char*)>("unlink");
    const int result = real(path);
    if (result == 0) record("unlink", path);
    return result;
}

// The test program's own write and fsync, found before the C library's: they look at the file
// and hand the call on to the next definition (the C library's, or a sanitizer's).
#include "tests/base/diskprobe.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<bool> failing{false};
dev_t failingDevice = 0;
ino_t failingInode = 0;
off_t failingFrom = 0;

std::mutex flushedMutex;
std::vector<std::pair<dev_t, ino_t>> flushed;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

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

bool FlushedFolders::includes(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return false;
    std::lock_guard<std::mutex> lock(flushedMutex);
    for (const auto& entry : flushed)
        if (entry.first == st.st_dev && entry.second == st.st_ino) return true;
    return false;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    struct stat st;
    if (failing && fstat(fd, &st) == 0 && st.st_dev == failingDevice && st.st_ino == failingInode) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= failingFrom) {
            errno = EIO;
            return -1;
        }
        if (at + off_t(size) > failingFrom) size = size_t(failingFrom - at);
    }
    return real(fd, data, size);
}

extern "C" int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard<std::mutex> lock(flushedMutex);
        flushed.emplace_back(st.st_dev, st.st_ino);
    }
    return real(fd);
}

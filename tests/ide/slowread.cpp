// A slow disk for the tests that start the IDE, put before the C library with LD_PRELOAD:
// each read of a regular file whose name ends in VORNIC_TEST_SLOW_READ_SUFFIX first waits
// VORNIC_TEST_SLOW_READ_MS milliseconds, so that copying even a small file takes a while.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

struct Slowness {
    std::string suffix;
    useconds_t wait = 0;
    ReadFunction realRead = nullptr;

    Slowness() {
        realRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
        if (const char* s = std::getenv("VORNIC_TEST_SLOW_READ_SUFFIX")) suffix = s;
        if (const char* ms = std::getenv("VORNIC_TEST_SLOW_READ_MS")) wait = useconds_t(std::atoi(ms)) * 1000;
    }
    bool slows(int fd) const {
        struct stat st;
        if (suffix.empty() || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        char name[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), name, sizeof name);
        return n >= ssize_t(suffix.size()) && std::memcmp(name + n - suffix.size(), suffix.data(), suffix.size()) == 0;
    }
};

const Slowness& slowness() {
    static const Slowness instance;
    return instance;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    const Slowness& slow = slowness();
    if (slow.slows(fd)) usleep(slow.wait);
    return slow.realRead(fd, buffer, count);
}

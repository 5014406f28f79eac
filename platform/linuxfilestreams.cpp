// Regular-file streams over POSIX descriptors opened without blocking.
#include "platform/linuxfilestreams.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using DescriptorBuffer = __gnu_cxx::stdio_filebuf<char>;  // closes the descriptor with it

class DescriptorInputStream : public std::istream {
public:
    explicit DescriptorInputStream(int fd)
        : std::istream(nullptr), buffer(fd, std::ios::in | std::ios::binary) {
        rdbuf(&buffer);
    }

private:
    DescriptorBuffer buffer;
};

class DescriptorOutputStream : public std::ostream {
public:
    explicit DescriptorOutputStream(int fd)
        : std::ostream(nullptr), buffer(fd, std::ios::out | std::ios::binary) {
        rdbuf(&buffer);
    }

private:
    DescriptorBuffer buffer;
};

// Opens with O_NONBLOCK so that a FIFO swapped in after the first check cannot block,
// then confirms on the descriptor itself that it is a regular file.
int openRegular(const std::string& osPath, int flags) {
    int fd = open(osPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::unique_ptr<std::istream> openRegularFileForInput(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    int fd = openRegular(path, O_RDONLY);
    if (fd < 0) return nullptr;
    return std::make_unique<DescriptorInputStream>(fd);
}

std::unique_ptr<std::ostream> openRegularFileForOutput(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        // Something is there already: only a regular file (possibly behind a link that
        // leads somewhere) may be replaced; nothing is created through a dangling link.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    }
    int fd = openRegular(path, O_WRONLY | O_CREAT);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<DescriptorOutputStream>(fd);
}

}  // namespace platform

// The byte sources of a file write and the loop that writes them.
#include "platform/linuxfilebytes.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::size_t streamChunk = 1 << 16;
}

// The whole block is handed out once; the call after it gives size 0, the end, so an empty block
// ends at once.
bool MemoryBytes::next(const char*& chunk, std::size_t& chunkSize) {
    chunk = data;
    chunkSize = given ? 0 : size;
    given = true;
    return true;
}

bool MemoryBytes::rewind() {
    given = false;
    return true;
}

bool StreamedFile::next(const char*& chunk, std::size_t& chunkSize) {
    buffer.resize(streamChunk);
    for (;;) {
        // A read of 0 bytes passes on as chunkSize 0, which writeSource takes as the end; an
        // interrupted read is tried again.
        ssize_t n = read(fd, &buffer[0], buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        chunk = buffer.data();
        chunkSize = std::size_t(n);
        return true;
    }
}

// True only when the offset is back at 0, since lseek answers the new offset.
bool StreamedFile::rewind() { return lseek(fd, 0, SEEK_SET) == 0; }

StreamFailure writeSource(int fd, ByteSource& source, std::uint64_t& written) {
    for (;;) {
        const char* data = nullptr;
        std::size_t size = 0;
        if (!source.next(data, size)) return StreamFailure::Reading;
        if (size == 0) return StreamFailure::None;
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            // errno is set here so the caller still has a reason to show, though write itself
            // reported no error.
            if (n == 0) errno = EIO;
            if (n <= 0) return StreamFailure::Writing;
            data += n;
            size -= std::size_t(n);
            written += std::uint64_t(n);
        }
    }
}

bool flushToDisk(int fd) { return fsync(fd) == 0 || errno == EINVAL; }

}  // namespace platform

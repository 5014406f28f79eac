// What a write puts into a file, bytes in memory or a file read as it streams, and the loop
// that writes all of it from an open file's offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next bytes; size 0 at the end. False when reading failed (errno tells why).
    virtual bool next(const char*& data, std::size_t& size) = 0;
    // Back to the first byte, for a write that starts again on another path.
    virtual bool rewind() = 0;
};

class MemoryBytes : public ByteSource {
public:
    MemoryBytes(const char* data, std::size_t size) : data(data), size(size) {}
    bool next(const char*& chunk, std::size_t& chunkSize) override;
    bool rewind() override;

private:
    const char* data;
    std::size_t size;
    bool given = false;
};

// Reads an open file from its offset; the file stays the caller's to close.
class StreamedFile : public ByteSource {
public:
    explicit StreamedFile(int fd) : fd(fd) {}
    bool next(const char*& chunk, std::size_t& chunkSize) override;
    bool rewind() override;

private:
    int fd;
    std::string buffer;
};

enum class StreamFailure { None, Reading, Writing };

// Writes every byte of source at fd's offset, counting them into written; errno tells why
// it stopped short. A write that takes nothing counts as an I/O error.
StreamFailure writeSource(int fd, ByteSource& source, std::uint64_t& written);

// fsync, where a file system that cannot sync (EINVAL) has nothing more to report.
bool flushToDisk(int fd);

}  // namespace platform

// Making a write fail in a test the way a full disk does, and paths that are not regular
// files: a file-size limit around a call, and a FIFO that a faulty writer cannot hang on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// While it lives, no file of this process grows past limitBytes: the write that would fails
// with EFBIG ("File too large") after writing what fits, as on a disk that fills up, since
// SIGXFSZ is ignored meanwhile. Only the soft limit moves, so it can be given back. Processes
// started meanwhile inherit both.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limitBytes) {
        getrlimit(RLIMIT_FSIZE, &before);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        lowered.rlim_cur = limitBytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before{};
    void (*previousHandler)(int) = SIG_DFL;
};

// A FIFO made at path with a reader already open: a writer that wrongly opens it gets through
// instead of hanging the test, and the test sees the bytes it put there. A reader that wrongly
// opens it would wait for a writer for ever: while the FIFO lives, a watchdog ends the test
// program with a message after watchSeconds. Removed at the end.
class HeldFifo {
public:
    explicit HeldFifo(std::string fifoPath, int watchSeconds = 30) : path(std::move(fifoPath)) {
        made = mkfifo(path.c_str(), 0644) == 0;
        reader = made ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        watchdog = std::thread([this, watchSeconds] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!released.wait_for(lock, std::chrono::seconds(watchSeconds), [this] { return done; })) {
                std::fprintf(stderr, "HeldFifo: the test hung on %s\n", path.c_str());
                std::abort();
            }
        });
    }
    ~HeldFifo() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        released.notify_one();
        watchdog.join();
        if (reader >= 0) close(reader);
        if (made) unlink(path.c_str());
    }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool ready() const { return reader >= 0; }
    bool stillAFifo() const {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }
    // What writers put into it so far.
    std::string received() const {
        std::string bytes;
        char chunk[4096];
        ssize_t n;
        while ((n = read(reader, chunk, sizeof chunk)) > 0) bytes.append(chunk, size_t(n));
        return bytes;
    }

    const std::string path;

private:
    bool made = false;
    int reader = -1;
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::thread watchdog;
};

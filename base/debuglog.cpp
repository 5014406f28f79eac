// Writes debug-log lines to their sink.
#include "base/debuglog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// One mutex guards both the writes and the sink's replacement, so a line never reaches a sink
// while it is being swapped.
std::mutex sinkMutex;  // the build thread logs too
DebugSink currentSink;

void writeLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (currentSink) {
        currentSink(line);
        return;
    }
    // Opened once, on the first line that no sink takes; stderr is used when the variable is unset
    // or empty or the file cannot be opened.
    static FILE* logFile = [] {
        const char* path = std::getenv("VORNIC_DEBUG_LOG");
        FILE* f = path && *path ? std::fopen(path, "a") : nullptr;
        return f ? f : stderr;
    }();
    std::fwrite(line.data(), 1, line.size(), logFile);
    // Flushed after each line, so every line written is in the file even if the program stops
    // early.
    std::fflush(logFile);
}

}  // namespace

void debugOutput(const std::string& text) { writeLine(text + "\n"); }

void debugOutputError(const std::string& text) { writeLine("ERROR: " + text + "\n"); }

void setDebugSink(DebugSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    currentSink = std::move(sink);
}

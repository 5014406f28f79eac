// The desktop millisecond clock on std::chrono's monotonic clock.
#include "platform/linuxclock.h"

#include <thread>

LinuxClock::LinuxClock() : origin(std::chrono::steady_clock::now()) {}

int64_t LinuxClock::elapsedMs() {
    // Integer milliseconds, no floating point: waits compare these values exactly.
    auto span = std::chrono::steady_clock::now() - origin;
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

void LinuxClock::sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

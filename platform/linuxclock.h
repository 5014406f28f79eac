// The desktop millisecond clock: the monotonic clock, with its origin at construction.
#pragma once

#include "platform/isystemclock.h"

#include <chrono>

class LinuxClock final : public ISystemClock {
public:
    LinuxClock();
    int64_t elapsedMs() override;
    void sleep(uint32_t ms) override;

private:
    std::chrono::steady_clock::time_point origin;
};

// A millisecond clock and thread sleep, as the timer functions of the standard library use them.
#pragma once

#include <cstdint>

class ISystemClock {
public:
    // Milliseconds since the clock was created.
    virtual int64_t elapsedMs() = 0;
    // Blocks the calling thread for that long.
    virtual void sleep(uint32_t ms) = 0;

protected:
    ~ISystemClock() = default;
};

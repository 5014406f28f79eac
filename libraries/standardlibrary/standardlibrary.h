// The standard library: truth and maths constants, arithmetic and trigonometry, strings,
// random numbers, program arguments, array bounds, timers and sleeping, and desktop facts.
#pragma once

#include "libraries/localplugin.h"
#include "platform/idesktopinfo.h"
#include "platform/isystemclock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StandardLibrary : public LocalPlugin {
public:
    StandardLibrary(std::vector<std::string> arguments, std::shared_ptr<ISystemClock> clock);
    ~StandardLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    // Timers measure from the start of each run.
    bool start() override;

    static StandardLibrary* instance;

    std::vector<std::string> arguments;
    std::shared_ptr<ISystemClock> clock;
    // The primary screen; without one "desktopwidth" and "desktopheight" give 0.
    std::shared_ptr<IDesktopInfo> desktop;

    // ---- timers (standardtimers.cpp) ----
    // Milliseconds on the clock; TIMER_NOT_SET until a start or a timer function sets it. A
    // clock may well read 0 when a program starts, so that cannot mean "not set".
    static constexpr int64_t TIMER_NOT_SET = INT64_MIN;
    int64_t timerBase = TIMER_NOT_SET;
    int catchUpLimit = 1000;   // a timer later than this resynchronises
    int syncCount = 0;         // consecutive true answers of "synctimer"

    // Each algorithm returns true when the call must wait until wakeTime.
    bool waitTimer(int interval, int64_t& wakeTime);
    bool syncTimer(int interval);
    // The unsigned 32-bit result as its bits.
    int32_t tickCountElapsed(int32_t minimum, int32_t maximum, bool& wait, int64_t& wakeTime);
    void setCatchUpLimit(int ms) { catchUpLimit = ms > 0 ? ms : 1; }

    // Starts a wait that ends at wakeTime; the caller returns at once afterwards.
    void beginWait(IDLL_Vornic_Runtime& runtime, int64_t wakeTime);

private:
    int64_t now();   // the clock, with timerBase set when it is not yet
};

// The process's pseudo-random generator: values 0 to 32767, a fixed sequence per seed,
// as if seeded with 1 before the first seed; it runs on across program runs.
void seedStandardRandom(uint32_t seed);
int nextStandardRandom();

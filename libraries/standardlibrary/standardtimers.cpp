// The standard library's fixed-rate timers, measured frame times and waits, on its clock.
#include "libraries/standardlibrary/standardlibrary.h"

#include "libraries/standardlibrary/sleephandler.h"

namespace {

// Intervals of 8 ms and more accept a tick up to 3 ms off; shorter ones must be exact.
int64_t tolerance(int interval) { return interval / 2 > 3 ? 3 : 0; }

}  // namespace

int64_t StandardLibrary::now() {
    int64_t t = clock->elapsedMs();
    if (timerBase == TIMER_NOT_SET) timerBase = t;
    return t;
}

void StandardLibrary::beginWait(IDLL_Vornic_Runtime& runtime, int64_t wakeTime) {
    runtime.beginLongRunningFunction(new SleepHandler(&runtime, clock, wakeTime));
}

bool StandardLibrary::waitTimer(int interval, int64_t& wakeTime) {
    if (interval <= 0) return false;
    int64_t t = now();
    timerBase += interval;   // the next tick
    int64_t late = t - timerBase;
    int64_t tol = tolerance(interval);
    if (late > catchUpLimit || (late >= -tol && late <= tol)) {
        timerBase = t;       // resynchronised, or on time
        return false;
    }
    if (late > tol) return false;   // a missed tick: the next calls catch up without waiting
    wakeTime = timerBase;
    return true;
}

bool StandardLibrary::syncTimer(int interval) {
    int64_t t = now();
    if (syncCount >= 10) {   // never more than ten ticks made up in a row
        timerBase = t;
        syncCount = 0;
        return false;
    }
    if (interval <= 0) {
        syncCount++;
        return true;
    }
    int64_t late = t - (timerBase + interval);
    int64_t tol = tolerance(interval);
    if (late > catchUpLimit) {
        timerBase = t;
        syncCount = 0;
        return false;
    }
    if (late >= -tol && late <= tol) {
        timerBase = t;
        syncCount++;
        return true;
    }
    if (late < -tol) {
        syncCount = 0;
        return false;
    }
    timerBase += interval;   // one missed tick made up per call
    syncCount++;
    return true;
}

int32_t StandardLibrary::tickCountElapsed(int32_t minimum, int32_t maximum, bool& wait,
                                          int64_t& wakeTime) {
    int64_t t = now();
    uint32_t elapsed = static_cast<uint32_t>(t) - static_cast<uint32_t>(timerBase);
    wait = false;
    if (elapsed < static_cast<uint32_t>(minimum)) {
        // Signed, so a negative minimum lands in the past: no wait instead of 49 days.
        timerBase += minimum;
        wakeTime = timerBase;
        wait = wakeTime > t;
        return minimum;
    }
    timerBase = t;
    return static_cast<int32_t>(elapsed > static_cast<uint32_t>(maximum) ? static_cast<uint32_t>(maximum) : elapsed);
}

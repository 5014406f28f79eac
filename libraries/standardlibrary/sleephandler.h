// A wait of the standard library's timers and "sleep": polled by the machine, sleeping at
// most 200 ms per poll so the GUI thread is served at least that often.
#pragma once

#include "platform/isystemclock.h"
#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/idll_vornic_runtime.h"

#include <cstdint>
#include <memory>

class SleepHandler final : public IDLL_Vornic_LongRunningFunction {
public:
    // The longest a single poll blocks.
    static constexpr int64_t kMaxSleepPerPoll = 200;

    SleepHandler(IDLL_Vornic_Runtime* runtime, std::shared_ptr<ISystemClock> clock, int64_t wakeTime)
        : runtime(runtime), clock(std::move(clock)), wakeTime(wakeTime) {}

    bool needsPolling() override { return true; }
    bool deleteWhenDone() override { return true; }
    void poll() override;
    void cancel() override {}

    IDLL_Vornic_Runtime* runtime;
    std::shared_ptr<ISystemClock> clock;
    int64_t wakeTime;   // milliseconds on the clock
};

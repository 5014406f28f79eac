// One step of a wait: sleep towards the wake time, and finish once it is reached.
#include "libraries/standardlibrary/sleephandler.h"

void SleepHandler::poll() {
    int64_t remaining = wakeTime - clock->elapsedMs();
    if (remaining > kMaxSleepPerPoll) {
        clock->sleep(static_cast<uint32_t>(kMaxSleepPerPoll));
        return;
    }
    if (remaining >= 1) clock->sleep(static_cast<uint32_t>(remaining));
    runtime->endLongRunningFunction();   // may delete this object: nothing may follow
}

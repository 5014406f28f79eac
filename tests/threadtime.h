// The calling thread's own processor time, for tests that bound how long work takes: on a busy
// machine the wall clock also counts the time other processes were given.
#pragma once

#include <ctime>

inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

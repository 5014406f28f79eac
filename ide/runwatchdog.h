// Bounds the machine's runs by time: a thread of its own interrupts the machine when an armed
// deadline passes, so a run ends within its budget plus the one instruction under way, however
// long that instruction takes (a library call on a huge string, a big array copied).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class VelVM;

class RunWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    explicit RunWatchdog(VelVM& vm);
    ~RunWatchdog();
    RunWatchdog(const RunWatchdog&) = delete;
    RunWatchdog& operator=(const RunWatchdog&) = delete;

    // The machine is interrupted once budget has passed, unless disarmed before.
    void arm(Clock::duration budget);
    // No interrupt comes after this; one that came is taken back.
    void disarm();

    // Armed for the life of the object.
    class Scope {
    public:
        Scope(RunWatchdog& watchdog, Clock::duration budget) : watchdog(watchdog) { watchdog.arm(budget); }
        ~Scope() { watchdog.disarm(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RunWatchdog& watchdog;
    };

private:
    void watch();

    VelVM& vm;
    std::mutex mutex;
    std::condition_variable wake;
    Clock::time_point deadline;
    // What the thread sleeps until: max while it waits for an arm. An arm wakes it only when
    // its deadline comes earlier, so a run of short ticks costs no wake-up each.
    Clock::time_point sleepingUntil = Clock::time_point::max();
    bool armed = false;
    bool quitting = false;
    std::thread thread;  // last: starts once the members above are set
};

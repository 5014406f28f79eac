// The watchdog thread: sleeps until the armed deadline and interrupts the machine there.
#include "ide/runwatchdog.h"

#include "vm/velvm.h"

RunWatchdog::RunWatchdog(VelVM& vm) : vm(vm), thread([this] { watch(); }) {}

RunWatchdog::~RunWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the thread sees it either before its wait or at the wake that
        // follows.
        quitting = true;
    }
    wake.notify_one();
    thread.join();
}

void RunWatchdog::arm(Clock::duration budget) {
    std::lock_guard<std::mutex> lock(mutex);
    deadline = Clock::now() + budget;
    armed = true;
    vm.clearInterrupt();
    // A later deadline needs no wake: the thread wakes at its own earlier time, finds the new
    // deadline not yet due and sleeps again until it.
    if (deadline < sleepingUntil) wake.notify_one();
}

void RunWatchdog::disarm() {
    std::lock_guard<std::mutex> lock(mutex);
    armed = false;
    vm.clearInterrupt();
}

void RunWatchdog::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!quitting) {
        if (armed && Clock::now() >= deadline) {
            vm.interrupt();
            // Dropped after firing, so each arm gives at most one interrupt.
            armed = false;
            continue;
        }
        sleepingUntil = armed ? deadline : Clock::time_point::max();
        if (armed)
            wake.wait_until(lock, sleepingUntil);
        else
            wake.wait(lock);
        sleepingUntil = Clock::time_point::max();
    }
}

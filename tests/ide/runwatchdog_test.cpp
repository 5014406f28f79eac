// The watchdog that bounds ticks and evaluations by time: an armed deadline interrupts a run
// of costly instructions there; a disarmed one never does.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "ide/runwatchdog.h"
#include "tests/vm/vmasm.h"
#include "vm/velvm.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class RunWatchdogTest : public testing::Test {
protected:
    VelVM vm{nullptr, nullptr, 100000, 1000};
    RunWatchdog watchdog{vm};

    // An endless loop that copies a string to the value stack and back.
    void endlessCopies() {
        VmAsm a(vm);
        a.str(std::string(1000, 'x'));
        a.label("again");
        a.op(OP_PUSH, VTP_STRING);
        a.op(OP_POP, VTP_STRING);
        a.jump(OP_JUMP, "again");
        a.end();
        vm.restart();
    }
};

TEST_F(RunWatchdogTest, AnArmedDeadlineEndsARunWithoutEnd) {
    endlessCopies();
    for (auto budget : {0ms, 5ms, 30ms}) {
        const auto start = Clock::now();
        {
            RunWatchdog::Scope scope(watchdog, budget);
            vm.run(INT32_MAX);
            EXPECT_TRUE(vm.interrupted());
        }
        const auto took = Clock::now() - start;
        EXPECT_GE(took, budget);
        EXPECT_LT(took, budget + 2s);
        EXPECT_FALSE(vm.countUsedUp);
        EXPECT_FALSE(vm.error);
        // Disarmed, the interrupt is taken back: runs end by their count again.
        EXPECT_FALSE(vm.interrupted());
        vm.run(1000);
        EXPECT_TRUE(vm.countUsedUp);
    }
}

TEST_F(RunWatchdogTest, ADisarmedDeadlineNeverInterrupts) {
    endlessCopies();
    // Many short arms in a row, each disarmed soon, as quick ticks do; then past their
    // deadlines nothing comes.
    for (int i = 0; i < 200; ++i) {
        watchdog.arm(20ms);
        vm.run(100);
        watchdog.disarm();
    }
    std::this_thread::sleep_for(40ms);
    EXPECT_FALSE(vm.interrupted());
    vm.run(1000);
    EXPECT_TRUE(vm.countUsedUp);

    // A later, shorter deadline is kept to although the thread waits for an earlier arm's.
    watchdog.arm(1h);
    watchdog.disarm();
    const auto start = Clock::now();
    watchdog.arm(10ms);
    vm.run(INT32_MAX);
    watchdog.disarm();
    EXPECT_LT(Clock::now() - start, 2s);
}

}  // namespace

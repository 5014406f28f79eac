// Timers and waits of the standard library against a fake clock whose sleep advances it:
// polls of at most 200 ms, fixed-rate timers catching up, tolerances and limits.
#include "libraries/standardlibrary/sleephandler.h"
#include "libraries/standardlibrary/standardlibrary.h"
#include "tests/libraries/libraryharness.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class TimerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    StandardLibrary lib{{}, clock};
    LibraryHarness h{{&lib}};

    TimerTest() {
        clock->now = 5000;
        EXPECT_TRUE(h.startProgram());
    }

    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(0, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
    // Runs a timer call and its wait to the end; the milliseconds it slept.
    int64_t waited(const std::string& name, const std::vector<Arg>& args, CallResult* out = nullptr) {
        int64_t before = clock->now;
        CallResult r = call(name, args);
        h.pollUntilDone();
        if (out) *out = r;
        return clock->now - before;
    }
    void body(int64_t ms) { clock->now += ms; }
};

TEST_F(TimerTest, SleepPollsAtMost200MsAtATime) {
    EXPECT_FALSE(call("sleep", {I(0)}).pending);
    EXPECT_FALSE(call("sleep", {I(-5)}).pending);
    EXPECT_TRUE(clock->sleeps.empty());

    int64_t base = lib.timerBase;
    EXPECT_TRUE(call("sleep", {I(450)}).pending);
    EXPECT_EQ(h.pollUntilDone(), 3);
    EXPECT_EQ(clock->sleeps, (std::vector<uint32_t>{200, 200, 50}));
    EXPECT_EQ(lib.timerBase, base);   // sleeping leaves the timers alone

    // Time that passed elsewhere counts: a poll past the wake time ends without sleeping.
    clock->sleeps.clear();
    call("sleep", {I(100)});
    body(150);
    EXPECT_EQ(h.pollUntilDone(), 1);
    EXPECT_TRUE(clock->sleeps.empty());
}

TEST_F(TimerTest, WaitTimerKeepsAFixedRateAndCatchesUpAfterALateBody) {
    for (int k = 0; k < 3; ++k) {
        body(5);
        EXPECT_EQ(waited("waittimer", {I(20)}), 15) << k;
    }
    EXPECT_EQ(lib.timerBase, 5060);
    body(60);   // one slow frame: the missed ticks pass without waiting
    EXPECT_EQ(waited("waittimer", {I(20)}), 0);
    body(5);
    EXPECT_EQ(waited("waittimer", {I(20)}), 0);
    body(5);
    EXPECT_EQ(waited("waittimer", {I(20)}), 0);
    body(5);
    EXPECT_EQ(waited("waittimer", {I(20)}), 5);   // caught up: back in step
    EXPECT_EQ(clock->now, 5140);
    body(5);
    EXPECT_EQ(waited("waittimer", {I(20)}), 15);
    EXPECT_EQ(clock->now, 5160);

    EXPECT_FALSE(call("waittimer", {I(0)}).pending);
    EXPECT_FALSE(call("waittimer", {I(-20)}).pending);
    EXPECT_EQ(lib.timerBase, 5160);
}

TEST_F(TimerTest, APauseBeyondTheCatchUpLimitResynchronises) {
    body(1500);
    EXPECT_EQ(waited("waittimer", {I(20)}), 0);
    EXPECT_EQ(lib.timerBase, 6500);
    body(5);
    EXPECT_EQ(waited("waittimer", {I(20)}), 15);

    call("synctimercatchup", {I(50)});
    body(100);
    EXPECT_EQ(call("synctimer", {I(20)}).i, 0);
    EXPECT_EQ(lib.timerBase, clock->now);
}

TEST_F(TimerTest, TolerancesHoldFromEightMilliseconds) {
    struct Row {
        int interval;
        int64_t after;         // since the last tick
        int64_t expectWait;    // waittimer
        int32_t expectSync;    // synctimer, from the same state
    };
    const Row rows[] = {
        {7, 6, 1, 0},    // 1 ms early, no tolerance: waits, not due
        {7, 7, 0, -1},
        {7, 8, 0, -1},   // 1 ms late: a missed tick
        {8, 5, 0, -1},   // 3 ms early is on time
        {8, 4, 4, 0},
        {8, 11, 0, -1},
        {20, 17, 0, -1},
        {20, 16, 4, 0},
    };
    for (const Row& row : rows) {
        lib.timerBase = clock->now;
        lib.syncCount = 0;
        body(row.after);
        int64_t tick = lib.timerBase;
        EXPECT_EQ(call("synctimer", {I(row.interval)}).i, row.expectSync) << row.interval << " " << row.after;
        lib.timerBase = tick;
        EXPECT_EQ(waited("waittimer", {I(row.interval)}), row.expectWait) << row.interval << " " << row.after;
    }
}

TEST_F(TimerTest, SyncTimerMakesUpAtMostTenTicksInARow) {
    EXPECT_EQ(call("synctimer", {I(20)}).i, 0);   // not yet due
    body(20);
    EXPECT_EQ(call("synctimer", {I(20)}).i, -1);
    EXPECT_EQ(lib.timerBase, 5020);
    body(500);   // far behind, within the limit: one tick made up per call
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(call("synctimer", {I(20)}).i, -1) << k;
        EXPECT_EQ(lib.timerBase, 5020 + 20 * k);
    }
    EXPECT_EQ(lib.syncCount, 10);
    EXPECT_EQ(call("synctimer", {I(20)}).i, 0);   // the eleventh resynchronises
    EXPECT_EQ(lib.timerBase, clock->now);
    EXPECT_EQ(lib.syncCount, 0);

    for (int k = 0; k < 10; ++k) EXPECT_EQ(call("synctimer", {I(0)}).i, -1);
    EXPECT_EQ(call("synctimer", {I(0)}).i, 0);
}

TEST_F(TimerTest, CatchUpLimitIsAtLeastOneMillisecond) {
    for (auto [ms, limit] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {250, 250}}) {
        call("synctimercatchup", {I(ms)});
        EXPECT_EQ(lib.catchUpLimit, limit) << ms;
    }
}

TEST_F(TimerTest, ElapsedTimeWaitsForTheMinimumAndStopsAtTheMaximum) {
    CallResult r;
    body(5);
    EXPECT_EQ(waited("tickcountelapsed", {I(16), I(100)}, &r), 11);
    EXPECT_EQ(r.i, 16);
    body(250);
    EXPECT_EQ(waited("tickcountelapsed", {I(16), I(100)}, &r), 0);
    EXPECT_EQ(r.i, 100);
    body(40);
    EXPECT_EQ(waited("tickcountelapsed", {I(16), I(100)}, &r), 0);
    EXPECT_EQ(r.i, 40);
    // A negative minimum is a step back in time: no wait, and it is the result.
    body(3);
    EXPECT_EQ(waited("tickcountelapsed", {I(-1), I(100)}, &r), 0);
    EXPECT_FALSE(r.pending);
    EXPECT_EQ(r.i, -1);

    lib.timerBase = clock->now;
    body(5);
    EXPECT_EQ(waited("secondselapsed", {R(0.016f), R(0.1f)}, &r), 11);
    EXPECT_EQ(r.r, 0.016f);
    body(250);
    EXPECT_EQ(waited("secondselapsed", {R(0.016f), R(0.1f)}, &r), 0);
    EXPECT_EQ(r.r, 0.1f);
    // Seconds beyond any millisecond count (and NaN) read as 0: no wait, a cap of 0.
    body(30);
    EXPECT_EQ(waited("secondselapsed", {R(std::numeric_limits<float>::quiet_NaN()), R(1e30f)}, &r), 0);
    EXPECT_EQ(r.r, 0.0f);
    body(30);
    EXPECT_EQ(waited("secondselapsed", {R(0), R(-1e30f)}, &r), 0);
    EXPECT_EQ(r.r, 0.0f);
}

TEST_F(TimerTest, TickCountIsTheClocksLow32Bits) {
    EXPECT_EQ(call("tickcount").i, 5000);
    clock->now = 0x100000005LL;
    EXPECT_EQ(call("tickcount").i, 5);
    clock->now = 0xFFFFFFFFLL;
    EXPECT_EQ(call("tickcount").i, -1);
    lib.timerBase = 77;
    call("tickcount");
    EXPECT_EQ(lib.timerBase, 77);
}

TEST_F(TimerTest, AnUnsetTimerBaseStartsAtTheFirstTimerCall) {
    lib.timerBase = StandardLibrary::TIMER_NOT_SET;
    body(100);
    EXPECT_EQ(waited("waittimer", {I(20)}), 20);
    lib.timerBase = StandardLibrary::TIMER_NOT_SET;
    EXPECT_EQ(call("synctimer", {I(20)}).i, 0);
    EXPECT_EQ(lib.timerBase, clock->now);
    call("inittimer");
    EXPECT_EQ(lib.timerBase, clock->now);
}

// A program that starts while the clock still reads 0 (a clock made just before, as
// vornic-run makes its own) measures from that start too.
TEST_F(TimerTest, AStartAtClockZeroSetsTheTimer) {
    h.endProgram();
    clock->now = 0;
    ASSERT_TRUE(h.startProgram());
    body(200);
    EXPECT_EQ(call("tickcountelapsed", {I(0), I(10000)}).i, 200);
}

TEST_F(TimerTest, EachRunRestartsTheTimerButKeepsLimitAndSyncCount) {
    call("synctimercatchup", {I(300)});
    body(20);
    call("synctimer", {I(20)});
    EXPECT_EQ(lib.syncCount, 1);
    h.endProgram();
    body(5000);
    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(lib.timerBase, clock->now);
    EXPECT_EQ(lib.catchUpLimit, 300);
    EXPECT_EQ(lib.syncCount, 1);
}

TEST_F(TimerTest, ADroppedWaitLeavesTheTimerOnItsTick) {
    body(5);
    EXPECT_TRUE(call("waittimer", {I(20)}).pending);
    h.vm->restart();   // a new run drops the pending call
    EXPECT_EQ(h.vm->pendingFunction, nullptr);
    EXPECT_TRUE(clock->sleeps.empty());
    EXPECT_EQ(lib.timerBase, 5020);
}

}  // namespace

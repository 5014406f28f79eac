// A tick of a running program under its budget: an instruction that outlasts the budget ends
// the tick by itself, also when it is the cycle's first, so two costly ones in a row take a
// tick each; cheap ones run many cycles a tick.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ide/runtick.h"
#include "ide/runwatchdog.h"
#include "tests/ide/libraryvmfixture.h"
#include "vm/emptylibrary.h"
#include "vm/idll_vornic_plugin.h"

namespace {

// "slow" takes four budgets each call, as a library call on a huge string does, and then goes on
// until the watchdog has interrupted the machine: a watchdog that a busy computer wakes late
// still comes inside the call (one that never comes ends the wait after a second).
class SlowLibrary final : public EmptyLibrary {
public:
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool) override {
        registry.registerVoidFunction("slow", slow);
        return true;
    }
    static inline int calls = 0;
    static inline const VelVM* machine = nullptr;

private:
    static void slow(IDLL_Vornic_Runtime&) {
        ++calls;
        std::this_thread::sleep_for(4 * tickBudget);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!machine->interrupted() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class RunTickTest : public LibraryVmFixture<SlowLibrary> {
protected:
    RunWatchdog watchdog{vm};

    void SetUp() override {
        LibraryVmFixture::SetUp();
        SlowLibrary::calls = 0;
        SlowLibrary::machine = &vm;
    }
};

TEST_F(RunTickTest, EachOfTwoCostlyInstructionsInARowTakesATickOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(load({"language vornic", "again:", "slow(): slow()", "goto again"}));
    for (int tick = 1; tick <= 6; ++tick) {
        runTick(vm, watchdog);
        ASSERT_FALSE(vm.error) << vm.getError();
        EXPECT_EQ(SlowLibrary::calls, tick) << "tick " << tick;
    }
}

TEST_F(RunTickTest, CheapInstructionsRunManyCyclesATick) {
    ASSERT_NO_FATAL_FAILURE(load({"language vornic", "dim i", "again:", "i = i + 1", "goto again"}));
    runTick(vm, watchdog);
    EXPECT_GT(vm.instructionsExecuted, uint64_t(2 * (1 + sliceSteps)));
    EXPECT_FALSE(vm.error);
}

}  // namespace

// The guard around the machine's runs: an integer division fault skips its instruction and
// the run counts as ended normally; an exception out of a library answers false.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "ide/vmrunguard.h"
#include "tests/ide/libraryvmfixture.h"
#include "vm/emptylibrary.h"
#include "vm/idll_vornic_plugin.h"

namespace {

// "boom" throws as a faulty library would; "exhaust" runs out of memory the first time.
class ThrowingLibrary final : public EmptyLibrary {
public:
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool) override {
        registry.registerVoidFunction("boom", boom);
        registry.registerVoidFunction("exhaust", exhaust);
        return true;
    }
    static inline bool exhausted = false;

private:
    static void boom(IDLL_Vornic_Runtime&) { throw std::runtime_error("library bug"); }
    static void exhaust(IDLL_Vornic_Runtime&) {
        if (!exhausted) {
            exhausted = true;
            throw std::bad_alloc();
        }
    }
};

using RunGuardTest = LibraryVmFixture<ThrowingLibrary>;

}  // namespace

TEST_F(RunGuardTest, ADivisionFaultSkipsItsInstructionAndTheProgramGoesOn) {
    load({"language vornic", "dim a, b, c", "a = 7 / b", "c = 5 % b", "b = 3"});
    // Each fault ends its run with ip just past the faulting instruction.
    std::vector<int32_t> faultLines;
    for (int slice = 0; slice < 20 && !vm.programEnded() && !vm.error; ++slice) {
        ASSERT_TRUE(runStepsGuarded(vm, 1000));
        if (!vm.programEnded()) faultLines.push_back(vm.code.at(size_t(vm.ip) - 1).sourceLine);
    }
    ASSERT_TRUE(vm.programEnded()) << vm.getError();
    EXPECT_EQ(faultLines, (std::vector<int32_t>{2, 3}));
}

TEST_F(RunGuardTest, AnExceptionOutOfALibraryAnswersFalse) {
    load({"language vornic", "boom()"});
    EXPECT_FALSE(runStepsGuarded(vm, 1000));
    EXPECT_FALSE(vm.programEnded());
}

TEST_F(RunGuardTest, RunningOutOfMemoryEndsTheRunAndTheNextRunStartsClean) {
    load({"language vornic", "dim s$, i", "s$ = \"held\"", "for i = 1 to 3", "exhaust()", "next"});
    EXPECT_FALSE(runStepsGuarded(vm, 1000));
    EXPECT_FALSE(vm.programEnded());
    // What Stop and the next Run do: the libraries end, the machine starts afresh.
    plugins.stopAll();
    vm.restart();
    EXPECT_EQ(vm.strings.inUseCount(), 1);
    EXPECT_EQ(vm.strings.textLength(), 0u);
    EXPECT_TRUE(vm.valueStack.empty());
    ASSERT_TRUE(plugins.startAll());
    EXPECT_TRUE(runStepsGuarded(vm, 1000));
    EXPECT_TRUE(vm.programEnded()) << vm.getError();
}

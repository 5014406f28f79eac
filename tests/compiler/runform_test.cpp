// Generated programs run with the fused run form and plain-only, in slices of varied lengths:
// at every slice end the count of executed instructions, ip, the registers, the stacks, the
// output and the error are the same, and so is the data memory at the end.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/compiler/compilerfixture.h"
#include "tests/compiler/programgenerator.h"
#include "vm/vmarithmeticfault.h"

namespace {

constexpr int programs = 300;
constexpr uint64_t stepLimit = 2000000;
// Short slices end inside fused sequences; long ones run through them.
const int sliceLengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 100, 997, 1000};

struct SliceEnd {
    uint64_t executed;
    int32_t ip, reg, reg2;
    std::string regString, reg2String;
    bool error, stopped, countUsedUp, fault;
    std::string errorText;
    std::vector<int32_t> valueStack;
    size_t frames;
    int32_t currentFrame, stackTop, tempTop;
    size_t output;

    bool operator==(const SliceEnd& o) const {
        return executed == o.executed && ip == o.ip && reg == o.reg && reg2 == o.reg2 && regString == o.regString &&
               reg2String == o.reg2String && error == o.error && stopped == o.stopped &&
               countUsedUp == o.countUsedUp && fault == o.fault && errorText == o.errorText &&
               valueStack == o.valueStack && frames == o.frames && currentFrame == o.currentFrame &&
               stackTop == o.stackTop && tempTop == o.tempTop && output == o.output;
    }
};

std::string describe(const SliceEnd& s) {
    return "executed " + std::to_string(s.executed) + " ip " + std::to_string(s.ip) + " reg " + std::to_string(s.reg) +
           " reg2 " + std::to_string(s.reg2) + " stack " + std::to_string(s.valueStack.size()) + " frames " +
           std::to_string(s.frames) + (s.error ? " error " + s.errorText : "") + (s.fault ? " fault" : "");
}

struct Trace {
    std::vector<SliceEnd> slices;
    std::string output;
    std::vector<int32_t> memory;
};

Trace traced(CompilerFixture& f, bool plainOnly, uint32_t seed) {
    VelVM& vm = *f.vm;
    vm.plainOnly = plainOnly;
    CompilerFixture::output.clear();
    vm.restart();
    std::mt19937 lengths(seed);
    Trace r;
    uint64_t total = 0;
    while (total < stepLimit) {
        const int steps = sliceLengths[lengths() % (sizeof sliceLengths / sizeof sliceLengths[0])];
        const uint64_t before = vm.instructionsExecuted;
        bool fault = false;
        try {
            vm.run(steps);
        } catch (const vmArithmeticFault&) {
            fault = true;
            vm.ip++;  // skipped, as the IDE and vornic-run skip it
        }
        const uint64_t executed = vm.instructionsExecuted - before;
        total += executed;
        r.slices.push_back({executed, vm.ip, vm.reg, vm.reg2, vm.regString, vm.reg2String, vm.error, vm.stopped,
                            vm.countUsedUp, fault, vm.error ? vm.errorText : "", vm.valueStack.values.words(),
                            vm.frames.size(), vm.currentFrame, vm.data.stackTop, vm.data.tempTop,
                            CompilerFixture::output.size()});
        if (vm.error || vm.programEnded()) break;
    }
    r.output = CompilerFixture::output;
    r.memory = vm.data.words;
    return r;
}

TEST(RunFormTest, GeneratedProgramsRunAlikeFusedAndPlain) {
    CompilerFixture f;
    std::set<uint16_t> fusedHandlersRun;
    int failed = 0, ended = 0;
    for (uint32_t seed = 1; seed <= uint32_t(programs); ++seed) {
        const std::string program = ProgramGenerator(seed).program();
        ASSERT_TRUE(f.compile(program)) << f.compiler->getError() << " at line " << f.compiler->token.line + 1
                                        << "\n" << program;
        const Trace plain = traced(f, true, seed);
        const Trace fused = traced(f, false, seed);
        for (const vmRunEntry& entry : f.vm->runForm.entries)
            if (entry.handler != entry.plain) fusedHandlersRun.insert(entry.handler);

        ASSERT_EQ(fused.output, plain.output) << program;
        const size_t n = std::min(fused.slices.size(), plain.slices.size());
        for (size_t i = 0; i < n; ++i)
            ASSERT_TRUE(fused.slices[i] == plain.slices[i])
                << "slice " << i << ": fused " << describe(fused.slices[i]) << ", plain " << describe(plain.slices[i])
                << "\n" << program;
        ASSERT_EQ(fused.slices.size(), plain.slices.size()) << program;
        ASSERT_TRUE(fused.memory == plain.memory) << program;
        failed += plain.slices.back().error;
        ended += f.vm->programEnded();
    }
    // The programs exercise what they are meant to: most end, some fail, and the fused
    // handlers of many forms ran (entries are decoded when first run).
    EXPECT_GT(ended, programs / 2);
    EXPECT_GT(failed, 0);
    EXPECT_GT(fusedHandlersRun.size(), 40u);
    for (uint16_t form : {RH_STRING_AND_CONST, RH_STRING_AND_GLOBAL_STRING, RH_STRING_AND_GLOBAL_INT_TEXT,
                          RH_STRING_AND_GLOBAL_REAL_TEXT, RH_PUSH_GLOBAL_OP_CONST_INT_PLUS,
                          RH_PUSH_GLOBAL_AND_GLOBAL_OP_CONST_INT_MINUS, RH_PUSH_ADDRESS_AND_GLOBAL_OP_GLOBAL_INT_TIMES,
                          RH_PUSH_ADDRESS_AND_CONST_OP_GLOBAL_INT_PLUS})
        EXPECT_TRUE(fusedHandlersRun.count(form)) << vmRunForm::handlerName(form);
}

// An INT loop with a constant limit, up or down, spends one fused dispatch on its test and one
// on its step in each pass, as a loop tested at its top does; its last pass ends at the limit
// however near the end of the integers that is. So does a loop to a global variable by a step
// of 1 or -1, which reads alike before the step and after it: its test at next is one fused
// form besides the for statement's own.
TEST(RunFormTest, AnIntegerLoopsTestAndStepAreOneFusedFormEach) {
    const struct {
        const char* program;
        uint16_t test, step;
        int tests;  // entries of the test's form: the for statement's and next's, or next's
        const char* output;
    } loops[] = {
        {"dim i, s\nfor i = 1 to 50\ns = s + i\nnext\nprintr s", RH_GLOBAL_OP_CONST_JUMP_FALSE_INT_LESS_EQUAL,
         RH_STEP_GLOBAL_INT_PLUS, 2, "1275\n"},
        {"dim i, s\nfor i = 50 to 1 step -1\ns = s + i\nnext\nprintr s",
         RH_GLOBAL_OP_CONST_JUMP_FALSE_INT_GREATER_EQUAL, RH_STEP_GLOBAL_INT_PLUS, 2, "1275\n"},
        {"dim i, s\nfor i = 2147483600 to 2147483647\ns = s + 1\nnext\nprintr s",
         RH_GLOBAL_OP_CONST_JUMP_FALSE_INT_LESS_EQUAL, RH_STEP_GLOBAL_INT_PLUS, 2, "48\n"},
        {"dim i, s, n\nn = 50\nfor i = 1 to n\ns = s + i\nnext\nprintr s", RH_GLOBAL_OP_GLOBAL_INT_LESS,
         RH_STEP_GLOBAL_INT_PLUS, 1, "1275\n"},
        {"dim i, s, n\nn = 2147483647\nfor i = 2147483600 to n\ns = s + 1\nnext\nprintr s",
         RH_GLOBAL_OP_GLOBAL_INT_LESS, RH_STEP_GLOBAL_INT_PLUS, 1, "48\n"},
    };
    for (const auto& loop : loops) {
        CompilerFixture f;
        ASSERT_TRUE(f.compile(loop.program)) << f.compiler->getError() << "\n" << loop.program;
        EXPECT_EQ(f.run(), "") << loop.program;
        EXPECT_EQ(CompilerFixture::output, loop.output) << loop.program;
        int tests = 0, steps = 0;
        for (const vmRunEntry& entry : f.vm->runForm.entries) {
            tests += entry.handler == loop.test;
            steps += entry.handler == loop.step;
        }
        EXPECT_EQ(tests, loop.tests) << loop.program;
        EXPECT_EQ(steps, 1) << loop.program;
    }
}

}  // namespace

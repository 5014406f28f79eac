// A compiled BASIC program debugged as the IDE does it: a breakpoint inside a function, watches
// evaluated on the paused program (saveState, compiled expression, restoreState, value text),
// stepping, and the program going on to its end undisturbed.
#include "compiler/complinenumbermapping.h"
#include "compiler/sourcetext.h"
#include "compiler/velbasiccompiler.h"
#include "tests/vm/vmfixture.h"
#include "vm/debugger.h"
#include "vm/pluginmanager.h"
#include "vm/vmbaddataread.h"

namespace {

// The trailing indexes count from 0 and are the line numbers that breakpoints and outcomes use,
// because SetUp maps each line to main.vrnm under its own index.
const char* const program =
    "language vornic\n"                    // 0
    "dim total\n"                          // 1
    "dim names$(2)\n"                      // 2
    "function square(n)\n"                 // 3
    "    dim note$ = \"inside\"\n"         // 4
    "    return n * n\n"                   // 5
    "endfunction\n"                        // 6
    "function shout$(w$)\n"                // 7
    "    return w$ + \"!\"\n"              // 8
    "endfunction\n"                        // 9
    "names$(1) = \"bob\"\n"                // 10
    "total = square(7)\n"                  // 11
    "total = total + 1\n";                 // 12

// The debugger reads the line mapping that SetUp fills. The compiler builds the program into the
// fixture's machine, and later compiles watch expressions into the same code.
class DebuggedProgram : public VmFixture {
protected:
    compLineNumberMapping mapping;
    Debugger debugger{mapping};
    PluginManager manager{false};
    std::unique_ptr<VelBasicCompiler> compiler;

    void SetUp() override {
        machine(100000000, 250000, &debugger);
        compiler = std::make_unique<VelBasicCompiler>(*vm, manager, false);
        compiler->parser.lines = splitSourceLines(program);
        for (size_t i = 0; i < compiler->parser.lines.size(); ++i) mapping.addLine("main.vrnm", int32_t(i));
        ASSERT_TRUE(compiler->compile()) << compiler->getError();
        vm->restart();
    }

    // The IDE's slices until a pause, an error or the end.
    Outcome resume() {
        // Each tick runs a slice of 1, calls patchBreakpoints, then runs a slice of 1000. It stops
        // at the first pause, error or end, and gives up after 1000 ticks with the last outcome.
        Outcome o;
        for (int tick = 0; tick < 1000; ++tick) {
            o = slice(1);
            if (o.error || o.stopped || o.ended) break;
            vm->patchBreakpoints();
            o = slice(1000);
            if (o.error || o.stopped || o.ended) break;
        }
        // Temporary breakpoints from step over or step out are removed at a pause, so they cannot
        // stop a later resume.
        if (o.stopped) vm->clearTempBreakpoints();
        return o;
    }

    // A watch: compiled in the scope of the paused function, run on the machine, answered
    // as text, the machine's state put back.
    std::string watch(const std::string& expression) {
        vmState saved = vm->saveState();
        // A watch is compiled in a function's scope only when a frame exists and the last frame
        // belongs to a user function; the function index is read from the current frame.
        bool inFunction = vm->currentFrame >= 0 && vm->frames.back().userFuncIndex >= 0;
        int32_t function = inFunction ? vm->frames[size_t(vm->currentFrame)].userFuncIndex : -1;
        // The expression's code is appended at the current end of the code, and ip jumps there to
        // run it.
        int32_t codeStart = int32_t(vm->code.size());
        vmValType type;
        std::string answer;
        // A compile error, such as an unknown variable, becomes the answer.
        if (!compiler->compileExpressionText(expression, type, inFunction, function)) {
            answer = compiler->getError();
        } else {
            vm->ip = codeStart;
            Outcome o;
            for (int round = 0; round < 10; ++round) {
                o = slice(1000);
                if (o.error || o.ended || o.stopped || vm->pendingFunction) break;
            }
            if (o.error) {
                answer = o.text;
            } else if (!o.ended) {
                answer = "???";
            } else if (type.basicType == VTP_STRING && type.arrayLevel == 0 && type.pointerLevel == 0 && !type.byRef) {
                answer = "\"" + vm->regString + "\"";
            } else {
                try {
                    answer = vm->valueToString(vm->reg, type, 800);
                } catch (const vmBadDataRead&) {
                    answer = "An exception occurred";
                }
            }
        }
        // restoreState puts back what the watch changed; the test checks that the code size,
        // string slots and frames come out as before.
        vm->restoreState(saved);
        return answer;
    }
};

TEST_F(DebuggedProgram, WatchesOnAProgramPausedInsideAFunction) {
    debugger.addBreakpoint("main.vrnm", 5);
    Outcome o = resume();
    ASSERT_TRUE(o.stopped) << o.text;
    EXPECT_EQ(o.line, 5);
    ASSERT_EQ(vm->frames.size(), 1u);
    ASSERT_EQ(vm->currentFrame, 0);

    const int32_t codeSize = int32_t(vm->code.size());
    const int32_t slots = vm->strings.inUseCount();
    struct Row {
        const char* expression;
        const char* answer;
    };
    // n is 7 in this call, and total is still 0 because its assignment waits for the return.
    // square(n) + square(2) is 49 + 4 = 53. names$ has indexes 0 to 2, so 5 is out of range.
    const Row rows[] = {
        {"n", "7"},
        {"note$", "\"inside\""},
        {"n * 1.5", "10.5"},
        {"total", "0"},
        {"names$", "{\"\", \"bob\", \"\"}"},
        {"shout$(note$ + names$(1))", "\"insidebob!\""},
        {"square(n) + square(2)", "53"},
        {"names$(5)", "Array index out of range"},
        {"nothing", "Unknown variable: nothing. Variables must be declared first with DIM"},
    };
    // After each watch the machine must look untouched: same code size and string slots, one
    // frame, no error, still paused.
    for (const Row& r : rows) {
        EXPECT_EQ(watch(r.expression), r.answer) << r.expression;
        EXPECT_EQ(int32_t(vm->code.size()), codeSize) << r.expression;
        EXPECT_EQ(vm->strings.inUseCount(), slots) << r.expression;
        EXPECT_EQ(vm->frames.size(), 1u) << r.expression;
        EXPECT_FALSE(vm->error) << r.expression;
        EXPECT_TRUE(vm->stopped) << r.expression;
    }

    // Step over the return: back in the main program's line 11, then on to line 12.
    vm->stepOverTarget(false);
    o = resume();
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.line, 11);
    EXPECT_TRUE(vm->frames.empty());
    vm->stepOverTarget(false);
    o = resume();
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.line, 12);
    EXPECT_EQ(watch("total"), "49");

    debugger.clearBreakpoints();
    o = resume();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(watch("total"), "50") << "a program that has ended can still be inspected";
    checkNoLeaks();
}

TEST_F(DebuggedProgram, StepIntoAndOutOfAFunction) {
    debugger.addBreakpoint("main.vrnm", 11);
    Outcome o = resume();
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.line, 11);
    debugger.clearBreakpoints();
    vm->stepOverTarget(true);
    o = resume();
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.line, 4) << "the function's first line with code";
    EXPECT_EQ(vm->frames.size(), 1u);
    // The call returns true while a function frame exists; at the top level, as below, it returns
    // false.
    ASSERT_TRUE(vm->stepOutTarget());
    o = resume();
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.line, 11);
    EXPECT_TRUE(vm->frames.empty());
    EXPECT_FALSE(vm->stepOutTarget());
    o = resume();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(watch("total"), "50");
}

// The header line holds the jump over the body, which the main flow reaches first: the
// breakpoint stops there, once, and not at the calls.
TEST_F(DebuggedProgram, ABreakpointOnAFunctionHeaderStopsWhereTheMainFlowPassesIt) {
    debugger.addBreakpoint("main.vrnm", 3);
    Outcome o = resume();
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.line, 3);
    // The paused instruction is the header's jump and no frame exists, so the stop came from the
    // main flow rather than from a call.
    EXPECT_EQ(vm->code[size_t(o.ip)].opcode, OP_JUMP);
    EXPECT_TRUE(vm->frames.empty());
    o = resume();
    EXPECT_TRUE(o.ended) << o.text;
}

}  // namespace

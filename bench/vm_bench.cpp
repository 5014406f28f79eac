// Machine speed on hand-assembled loops, run in IDE-sized slices of 1000 instructions:
// integer add-and-compare, REAL arithmetic, string concatenation and array element access,
// each with the fused run form and plain-only. Reports instructions per second.
#include <benchmark/benchmark.h>

#include <functional>

#include "tests/vm/vmasm.h"
#include "vm/velvm.h"

namespace {

// The number of passes each benchmark loop makes; every body below runs once per pass.
constexpr int32_t loops = 1000000;

// for i = 0 to loops - 1: body: next, with i a global INT.
void countedLoop(VmAsm& a, int32_t i, const std::function<void()>& body) {
    // The declaration sits before the label, so it runs once; the test follows the body, so the
    // body runs for i = 0 through 999999 and the loop falls through when i reaches 1000000.
    a.op(OP_DECLARE, 0, i);
    a.label("loop");
    body();
    a.assign(i, VTP_INT, [&] { a.binary(OP_OP_PLUS, VTP_INT, [&] { a.load(i, VTP_INT); }, [&] { a.intConst(1); }); });
    // The comparison uses the already incremented i, so with loops = 1000000 the last jump back
    // happens when i is 999999 + 1 is not yet reached, and the next pass ends it.
    a.binary(OP_OP_LESS, VTP_INT, [&] { a.load(i, VTP_INT); }, [&] { a.intConst(loops); });
    a.jump(OP_JUMP_TRUE, "loop");
    a.end();
}

// Counts the run(1) calls one whole program needs from a restart, taken as its instruction count;
// it stops early on an error, and runProgram then skips the benchmark.
int64_t countInstructions(VelVM& vm) {
    vm.restart();
    int64_t n = 0;
    while (!vm.programEnded() && !vm.error) {
        vm.run(1);
        ++n;
    }
    return n;
}

void runProgram(benchmark::State& state, VelVM& vm, bool plainOnly) {
    // Set before counting, so that the count is made in the same mode as the timed runs.
    vm.plainOnly = plainOnly;
    int64_t perRun = countInstructions(vm);
    // A program that fails is reported with the machine's own message instead of being timed.
    if (vm.error) {
        state.SkipWithError(vm.getError().c_str());
        return;
    }
    // Each iteration restarts the program and runs it in slices of 1000, as the IDE does, until it
    // ends or fails.
    for (auto _ : state) {
        vm.restart();
        while (!vm.programEnded() && !vm.error) vm.run(1000);
    }
    // Items are iterations times the counted instructions, for example 5 iterations of a program
    // of N instructions give 5N.
    state.SetItemsProcessed(state.iterations() * perRun);
    // kIsRate divides the total by the elapsed time, which gives instructions per second.
    state.counters["instructions/s"] = benchmark::Counter(double(state.iterations() * perRun), benchmark::Counter::kIsRate);
}

void BM_IntegerLoop(benchmark::State& state, bool plainOnly) {
    VelVM vm(nullptr, nullptr, 100000000, 250000);
    VmAsm a(vm);
    int32_t i = a.var("i", vmValType(VTP_INT));
    // The empty body leaves only the increment, the comparison and the jump in each pass.
    countedLoop(a, i, [] {});
    runProgram(state, vm, plainOnly);
}

void BM_RealArithmetic(benchmark::State& state, bool plainOnly) {
    VelVM vm(nullptr, nullptr, 100000000, 250000);
    VmAsm a(vm);
    int32_t i = a.var("i", vmValType(VTP_INT)), x = a.var("x", vmValType(VTP_REAL));
    // x is declared once, before the loop, so every pass updates the same value.
    a.op(OP_DECLARE, 0, x);
    countedLoop(a, i, [&] {  // x = x * 0.999 + 0.5 / 3
        a.assign(x, VTP_REAL, [&] {
            a.binary(OP_OP_PLUS, VTP_REAL,
                     [&] { a.binary(OP_OP_TIMES, VTP_REAL, [&] { a.load(x, VTP_REAL); }, [&] { a.realConst(0.999f); }); },
                     [&] { a.binary(OP_OP_DIV, VTP_REAL, [&] { a.realConst(0.5f); }, [&] { a.realConst(3.0f); }); });
        });
    });
    runProgram(state, vm, plainOnly);
}

void BM_StringConcatenation(benchmark::State& state, bool plainOnly) {
    VelVM vm(nullptr, nullptr, 100000000, 250000);
    VmAsm a(vm);
    int32_t i = a.var("i", vmValType(VTP_INT)), s = a.var("s", vmValType(VTP_STRING));
    // s is declared outside the loop and is overwritten on every pass.
    a.op(OP_DECLARE, 0, s);
    countedLoop(a, i, [&] {  // s = "value " + str(i)
        a.assign(s, VTP_STRING, [&] {
            a.binary(OP_OP_PLUS, VTP_STRING, [&] { a.str("value "); },
                     [&] {
                         // The right operand is i turned into a string in the register, then
                         // joined after "value ".
                         a.load(i, VTP_INT);
                         a.op(OP_CONV_INT_STRING);
                     });
        });
    });
    runProgram(state, vm, plainOnly);
}

void BM_ArrayElements(benchmark::State& state, bool plainOnly) {
    VelVM vm(nullptr, nullptr, 100000000, 250000);
    VmAsm a(vm);
    vmValType arrayType(VTP_INT);
    arrayType.addDimension(0);
    int32_t i = a.var("i", vmValType(VTP_INT)), arr = a.var("a", arrayType);
    // 1023 is pushed before the array's declaration, which runs once, outside the loop.
    a.intConst(1023);
    a.op(OP_PUSH, VTP_INT);
    a.op(OP_DECLARE, 0, arr);
    // Masking with 1023 keeps the index in 0 through 1023, for example i = 1500 gives 476.
    auto element = [&] {  // reg := address of a(i and 1023)
        a.op(OP_LOAD_VAR, 0, arr);
        a.op(OP_PUSH, VTP_INT);
        a.binary(OP_OP_AND, VTP_INT, [&] { a.load(i, VTP_INT); }, [&] { a.intConst(1023); });
        a.op(OP_POP, VTP_INT);
        a.op(OP_ARRAY_INDEX);
    };
    countedLoop(a, i, [&] {  // a(i and 1023) = a(i and 1023) + i
        // The element's address is pushed so that the right side can reuse the register, then
        // popped back as the target of the save.
        element();
        a.op(OP_PUSH, VTP_INT);
        a.binary(OP_OP_PLUS, VTP_INT,
                 [&] {
                     element();
                     a.op(OP_DEREF, VTP_INT);
                 },
                 [&] { a.load(i, VTP_INT); });
        a.op(OP_POP, VTP_INT);
        a.op(OP_SAVE, VTP_INT);
    });
    runProgram(state, vm, plainOnly);
}

}  // namespace

// The captured bool becomes plainOnly: "fused" runs with it false, "plain" with it true.
BENCHMARK_CAPTURE(BM_IntegerLoop, fused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IntegerLoop, plain, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RealArithmetic, fused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RealArithmetic, plain, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StringConcatenation, fused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StringConcatenation, plain, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArrayElements, fused, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArrayElements, plain, true)->Unit(benchmark::kMillisecond);

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();

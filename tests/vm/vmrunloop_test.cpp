// The run loop: slice endings, invalid opcodes, error positions, arithmetic faults, standard
// functions, OP_RUN, and what reset, restart and newProgram leave behind.
#include <climits>

#include "tests/vm/vmfixture.h"
#include "vm/vmarithmeticfault.h"

namespace {

// No helpers beyond VmFixture: each test builds its program with a and runs it through the
// fixture's slice and runToEnd.
class RunLoop : public VmFixture {};

TEST_F(RunLoop, InstructionIsTwelveBytesInItsFieldOrder) {
    // Offsets only: operand and the two source-position fields take four, four and two bytes, then
    // opcode and type one byte each, ending at byte 12; sizeof is not asserted.
    EXPECT_EQ(offsetof(vmInstruction, operand), 0u);
    EXPECT_EQ(offsetof(vmInstruction, sourceLine), 4u);
    EXPECT_EQ(offsetof(vmInstruction, sourceColumn), 8u);
    EXPECT_EQ(offsetof(vmInstruction, opcode), 10u);
    EXPECT_EQ(offsetof(vmInstruction, type), 11u);
}

TEST_F(RunLoop, OpcodeNumbersAndNames) {
    const std::pair<int, const char*> rows[] = {
        {0x00, "OP_NOP"}, {0x01, "OP_END"}, {0x0B, "OP_COPY"}, {0x1B, "OP_COND_TIMESHARE"},
        {0x40, "OP_JUMP"}, {0x43, "OP_CALL_FUNC"}, {0x45, "OP_CALL_DLL"}, {0x4F, "OP_STOP"},
        {0x51, "OP_CHECK_FUNC_PTR"}, {0x65, "OP_OP_MOD"}, {0x89, "OP_OP_XOR"}, {0xA7, "OP_CONV_REAL_INT2"},
        {0xC0, "OP_RUN"}, {0xE0, "OP_BREAKPT"}};
    // The shown rows spot-check number-to-name pairs; below, exactly 71 of the 256 byte values
    // have names.
    for (auto& [number, name] : rows) EXPECT_STREQ(opcodeName(uint8_t(number)), name);
    int count = 0;
    for (int i = 0; i < 256; ++i) count += opcodeName(uint8_t(i)) != nullptr;
    EXPECT_EQ(count, 71);
    EXPECT_EQ(opcodeName(0x44), nullptr);
    EXPECT_EQ(opcodeName(0xE1), nullptr);
}

TEST_F(RunLoop, RunZeroOnlyClearsTheFlags) {
    a->op(OP_NOP);
    a->end();
    vm->restart();
    vm->error = vm->stopped = vm->framePresented = true;
    // A count of 0 clears error, stopped and framePresented without running anything; a negative
    // count also leaves ip at 0.
    vm->run(0);
    EXPECT_FALSE(vm->error);
    EXPECT_FALSE(vm->stopped);
    EXPECT_FALSE(vm->framePresented);
    EXPECT_EQ(vm->ip, 0);
    vm->run(-5);
    EXPECT_EQ(vm->ip, 0);
}

TEST_F(RunLoop, StepCountEndsTheSliceOnTheNextInstruction) {
    for (int i = 0; i < 5; ++i) a->op(OP_NOP);
    a->end();
    vm->restart();
    // Three NOPs run and ip stops on the fourth.
    EXPECT_EQ(slice(3).ip, 3);
    Outcome o = slice(1000);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.ip, 5);
    // OP_END does not advance ip, so every later run executes it again and stays at 5.
    o = slice(1000);  // OP_END runs again and stays
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.ip, 5);
}

TEST_F(RunLoop, AnInterruptEndsTheRunAfterItsNextInstructionOfGrowingCost) {
    for (int i = 0; i < 3; ++i) a->op(OP_NOP);
    a->str("a string");
    a->op(OP_PUSH, VTP_STRING);  // 4: a copy that grows with the string
    for (int i = 0; i < 3; ++i) a->op(OP_NOP);
    a->op(OP_POP, VTP_STRING);   // 8
    a->op(OP_NOP);
    a->end();
    vm->restart();

    vm->interrupt();
    EXPECT_TRUE(vm->interrupted());
    // The interrupt lets instructions run up to and including the string push at 4, ending at ip 5
    // after five instructions, not by the count.
    vm->run(1000);
    EXPECT_EQ(vm->ip, 5);
    EXPECT_EQ(vm->instructionsExecuted, 5u);
    EXPECT_FALSE(vm->countUsedUp);
    EXPECT_FALSE(vm->error);
    // It holds: the next run ends at the next such instruction, or by its count.
    vm->run(2);
    EXPECT_EQ(vm->ip, 7);
    EXPECT_TRUE(vm->countUsedUp);
    // Instructions 7 and 8 run; the string pop at 8 is the next one of growing cost, so the run
    // ends at ip 9.
    vm->run(1000);
    EXPECT_EQ(vm->ip, 9);
    EXPECT_FALSE(vm->countUsedUp);

    vm->clearInterrupt();
    EXPECT_FALSE(vm->interrupted());
    vm->run(1000);
    EXPECT_TRUE(vm->programEnded());
    // Instructions 9 and 10 bring the total to 11, and the popped string leaves the value stack
    // empty.
    EXPECT_EQ(vm->instructionsExecuted, 11u);
    EXPECT_EQ(vm->valueStack.size(), 0u);
}

TEST_F(RunLoop, SliceEndings) {
    struct Row {
        const char* name;
        uint8_t opcode;
        int32_t ip;
        bool stopped, ended;
    };
    // The time-share moves ip past itself; the breakpoint, STOP and END leave ip on their own
    // instruction.
    const Row rows[] = {
        {"timeshare", OP_TIMESHARE, 2, false, false},
        {"breakpoint", OP_BREAKPT, 1, true, false},
        {"stop", OP_STOP, 1, false, true},
        {"end", OP_END, 1, false, true},
    };
    for (const Row& r : rows) {
        machine(100000, 1000);
        a->op(OP_NOP);
        a->op(r.opcode);
        a->op(OP_NOP);
        a->end();
        vm->restart();
        Outcome o = slice(1000);
        EXPECT_EQ(o.ip, r.ip) << r.name;
        EXPECT_EQ(o.stopped, r.stopped) << r.name;
        EXPECT_EQ(o.ended, r.ended) << r.name;
        EXPECT_FALSE(o.error) << r.name;
    }
}

int32_t presentCalls = 0;
// Standard function 0 for the conditional time-share test: it counts its calls and sets
// framePresented as a presented frame would.
void presentFrame(VelVM& vm) {
    presentCalls++;
    vm.framePresented = true;
}

TEST_F(RunLoop, ConditionalTimeshareNeedsAFramePresentedInThisSlice) {
    vm->standardFunctions.push_back(presentFrame);
    a->op(OP_COND_TIMESHARE);  // nothing presented yet: goes on
    a->op(OP_CALL_FUNC, 0, 0);
    a->op(OP_COND_TIMESHARE);  // ends the slice
    a->op(OP_COND_TIMESHARE);  // next slice: the flag was cleared by run
    a->end();
    vm->restart();
    vm->framePresented = true;  // set before the run: cleared at its start
    Outcome o = slice(1000);
    // The first conditional time-share goes on, the call sets the flag, and the second ends the
    // slice with ip past it at 3.
    EXPECT_EQ(o.ip, 3);
    o = slice(1000);
    EXPECT_TRUE(o.ended);
}

TEST_F(RunLoop, InvalidOpcodes) {
    // Byte values with no opcode, taken from the gaps and edges of the numbered ranges.
    const int rows[] = {0x1C, 0x3F, 0x44, 0x52, 0x5F, 0x66, 0x7F, 0x8A, 0x9F, 0xA8, 0xBF, 0xC1, 0xDF, 0xE1, 0xFF};
    for (int opcode : rows) {
        machine(100000, 1000);
        a->op(OP_NOP);
        a->line(7).col(3).op(uint8_t(opcode));
        a->line(8).end();
        Outcome o = runToEnd();
        EXPECT_EQ(o.text, "Invalid opcode") << std::hex << opcode;
        EXPECT_EQ(o.ip, 1);
        EXPECT_EQ(o.line, 7);
        EXPECT_EQ(o.col, 3);
    }
}

TEST_F(RunLoop, InstructionPointerOutsideTheCodeIsAnInvalidOpcode) {
    // With no code at all, ip 0 is already outside the code.
    Outcome o = runToEnd();  // no code at all
    EXPECT_EQ(o.text, "Invalid opcode");
    EXPECT_EQ(o.ip, 0);

    machine(100000, 1000);
    a->op(OP_JUMP, 0, 100);
    a->end();
    o = runToEnd();
    EXPECT_EQ(o.text, "Invalid opcode");
    EXPECT_EQ(o.ip, 100);

    machine(100000, 1000);
    // No END follows, and the negative target fails with ip left at -1.
    a->op(OP_JUMP, 0, -1);
    o = runToEnd();
    EXPECT_EQ(o.text, "Invalid opcode");
    EXPECT_EQ(o.ip, -1);
}

TEST_F(RunLoop, ErrorLeavesIpOnTheInstructionAndRunsItAgain) {
    int32_t x = a->var("x", T::Int());
    a->line(1).op(OP_NOP);
    a->line(12).col(9).op(OP_LOAD_VAR, 0, x);
    a->end();
    Outcome o = runToEnd();
    EXPECT_EQ(o.text, "UnDIMmed variable");
    EXPECT_EQ(o.ip, 1);
    EXPECT_EQ(o.line, 12);
    EXPECT_EQ(o.col, 9);
    EXPECT_FALSE(o.ended);
    // Running again executes the failing instruction again: the error comes back and ip stays at
    // 1.
    o = slice(1000);
    EXPECT_TRUE(o.error);
    EXPECT_EQ(o.ip, 1);
}

void answer42(VelVM& vm) { vm.reg = 42; }
void failing(VelVM& vm) { vm.setError("Function error: broken"); }
int32_t initCalls = 0;
void countInit(VelVM&) { initCalls++; }

TEST_F(RunLoop, StandardFunctions) {
    // Two standard functions and two init functions; each init function is called once in the run,
    // making initCalls 2.
    vm->standardFunctions = {answer42, failing};
    vm->initFunctions = {countInit, countInit};
    a->op(OP_CALL_FUNC, 0, 0);
    a->op(OP_CALL_FUNC, 0, 1);
    a->end();
    initCalls = 0;
    Outcome o = runToEnd();
    EXPECT_EQ(initCalls, 2);
    EXPECT_EQ(vm->reg, 42);
    EXPECT_EQ(o.text, "Function error: broken");
    EXPECT_EQ(o.ip, 1);

    machine(100000, 1000);
    // Index 3 is past the two standard functions, and calling it is reported as "Invalid opcode".
    a->op(OP_CALL_FUNC, 0, 3);
    a->end();
    EXPECT_EQ(runToEnd().text, "Invalid opcode");
}

TEST_F(RunLoop, LibraryCallErrorKeepsIpOnTheCall) {
    a->op(OP_NOP);
    a->op(OP_CALL_DLL, 0, 0x01000002);
    a->end();
    Outcome o = runToEnd();
    EXPECT_TRUE(o.error);
    // The failing library call leaves ip on itself, not on the instruction after it.
    EXPECT_EQ(o.ip, 1);
}

struct FaultRow {
    uint8_t opcode;
    int32_t left, right;
};

TEST_F(RunLoop, IntegerDivisionFaultsThrowBeforeChangingAnything) {
    const FaultRow rows[] = {{OP_OP_DIV, 7, 0}, {OP_OP_DIV, INT_MIN, 0}, {OP_OP_MOD, 7, 0}, {OP_OP_MOD, -1, 0}};
    for (const FaultRow& r : rows) {
        machine(100000, 1000);
        // The operands are loaded, pushed and popped in five instructions, with the operator at
        // index 4.
        a->binary(r.opcode, VTP_INT, [&] { a->intConst(r.left); }, [&] { a->intConst(r.right); });
        a->end();
        vm->restart();
        // The fault is thrown out of run instead of being set as an error: ip stays on the
        // operator, reg holds the right operand, reg2 the left, and error stays false.
        EXPECT_THROW(vm->run(1000), vmArithmeticFault);
        EXPECT_EQ(vm->ip, 4);
        EXPECT_EQ(vm->reg, r.right);
        EXPECT_EQ(vm->reg2, r.left);
        EXPECT_FALSE(vm->error);
    }
}

TEST_F(RunLoop, SkippedDivisionStoresTheRightOperand) {
    int32_t x = a->var("x", T::Int());
    a->op(OP_DECLARE, 0, x);
    a->assign(x, VTP_INT, [&] { a->binary(OP_OP_DIV, VTP_INT, [&] { a->intConst(10); }, [&] { a->intConst(0); }); });
    a->end();
    Outcome o = runToEnd();
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.faults, 1);
    // The division is skipped with one fault counted and the program still ends; x receives the
    // right operand, 0.
    EXPECT_EQ(varWord(x), 0);
}

TEST_F(RunLoop, RunRestartsTheProgram) {
    int32_t x = a->var("x", T::Int());
    a->op(OP_DECLARE, 0, x);
    a->op(OP_RUN);
    a->end();
    vm->restart();
    Outcome o = slice(1000);
    EXPECT_FALSE(o.error);
    // OP_RUN leaves ip at 0 with x undeclared and the data words cut back to the permanent base,
    // as restart does.
    EXPECT_EQ(o.ip, 0);
    EXPECT_EQ(varAddress(x), 0);  // restarted: nothing declared
    EXPECT_EQ(vm->data.words.size(), size_t(vm->data.permanentBase));
}

TEST_F(RunLoop, RunInsideAnExpressionOrAnEvaluationFails) {
    a->intConst(1);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_RUN);
    a->end();
    Outcome o = runToEnd();
    // The pushed 1 is still on the stack when RUN executes at index 2, so it fails.
    EXPECT_EQ(o.text, "Cannot execute RUN in dynamic code");
    EXPECT_EQ(o.ip, 2);

    machine(100000, 1000);
    a->op(OP_RUN);
    a->end();
    vm->restart();
    // One outstanding saved state is enough to make RUN fail even with an empty stack.
    vm->outstandingSavedStates = 1;  // a watch is being evaluated on a paused program
    o = slice(1000);
    EXPECT_EQ(o.text, "Cannot execute RUN in dynamic code");
}

TEST_F(RunLoop, CountsTheInstructionsEachRunBegan) {
    a->op(OP_NOP);
    a->op(OP_NOP);
    a->op(OP_TIMESHARE);
    // Instructions 3 to 7 load, push, load, pop and divide; the division faults and leaves reg 0
    // for the DEREF at 8.
    a->binary(OP_OP_DIV, VTP_INT, [&] { a->intConst(1); }, [&] { a->intConst(0); });
    a->op(OP_DEREF, VTP_INT);  // reg is 0: fails
    a->end();
    vm->restart();
    uint64_t before = vm->instructionsExecuted;
    vm->run(0);
    EXPECT_EQ(vm->instructionsExecuted, before);
    vm->run(2);
    EXPECT_EQ(vm->instructionsExecuted, before + 2);
    vm->run(1000);  // the timeshare that ends the slice counts
    EXPECT_EQ(vm->instructionsExecuted, before + 3);
    // The thrown fault leaves ip on the division at 7, counted as the fifth instruction of this
    // run.
    EXPECT_ANY_THROW(vm->run(1000));  // five instructions, the faulting one included
    EXPECT_EQ(vm->instructionsExecuted, before + 8);
    // Stepping past the division lets the DEREF run, which fails with reg 0 and counts as the
    // ninth instruction.
    vm->ip++;
    vm->run(1000);
    EXPECT_TRUE(vm->error);
    EXPECT_EQ(vm->instructionsExecuted, before + 9);
    vm->ip++;
    vm->run(1000);
    // ip is on OP_END, which counts once in each of these two runs, giving 11.
    vm->run(1000);  // OP_END once per call
    EXPECT_EQ(vm->instructionsExecuted, before + 11);
}

TEST_F(RunLoop, Jumps) {
    struct Row {
        uint8_t opcode;
        int32_t reg;
        bool taken;
    };
    // OP_JUMP_TRUE jumps on any nonzero reg, negative included; OP_JUMP_FALSE jumps only on 0.
    const Row rows[] = {{OP_JUMP, 0, true},        {OP_JUMP_TRUE, 0, false}, {OP_JUMP_TRUE, -1, true},
                        {OP_JUMP_TRUE, 5, true},   {OP_JUMP_FALSE, 0, true}, {OP_JUMP_FALSE, 1, false},
                        {OP_JUMP_FALSE, -1, false}};
    for (const Row& r : rows) {
        machine(100000, 1000);
        a->intConst(r.reg);
        a->jump(r.opcode, "target");
        a->op(OP_STOP);  // not taken: the program stops here
        a->label("target");
        a->end();
        Outcome o = runToEnd();
        EXPECT_TRUE(o.ended);
        // A taken jump ends on the END at 3; one not taken ends on the STOP at 2.
        EXPECT_EQ(o.ip, r.taken ? 3 : 2) << opcodeName(r.opcode) << " " << r.reg;
    }
}

class Lifecycle : public VmFixture {
protected:
    // A program that leaves state everywhere: globals, strings, stack values, registers.
    void dirty() {
        // A DIMmed string, a DATA read, an INT and a string swapped on the stack, and a stop at
        // the breakpoint leave state in every area expectResetState checks.
        int32_t s = a->var("s", T::Str());
        a->op(OP_DECLARE, 0, s);
        a->assign(s, VTP_STRING, [&] { a->str("text"); });
        a->dataString("d");
        a->op(OP_DATA_READ, VTP_STRING);
        a->intConst(5);
        a->op(OP_PUSH, VTP_INT);
        a->str("left");
        a->op(OP_SWAP);
        a->op(OP_BREAKPT);
        a->end();
        vm->restart();
        slice(1000);
        ASSERT_TRUE(vm->stopped);
    }
    void expectResetState() {
        // Variable 0, the string s, must lose its data index, and the data area must shrink back
        // to the permanent base with an empty temporary area.
        EXPECT_EQ(vm->variables.variables[0].dataIndex, 0);
        EXPECT_EQ(vm->data.words.size(), size_t(vm->data.permanentBase));
        EXPECT_EQ(vm->data.tempTop, 1);
        EXPECT_EQ(vm->data.tempBase, 1);
        EXPECT_EQ(vm->data.stackTop, vm->data.permanentBase);
        // One string slot remains and is in use after a reset.
        EXPECT_EQ(vm->strings.slotCount(), 1u);
        EXPECT_EQ(vm->strings.inUseCount(), 1);
        EXPECT_TRUE(vm->valueStack.empty());
        EXPECT_TRUE(vm->frames.empty());
        EXPECT_TRUE(vm->tempDestructors.empty());
        EXPECT_TRUE(vm->stackDestructors.empty());
        EXPECT_EQ(vm->currentFrame, -1);
        EXPECT_EQ(vm->currentCodeBlock, 0);
        EXPECT_EQ(vm->reg, 0);
        EXPECT_EQ(vm->reg2, 0);
        EXPECT_EQ(vm->regString, "");
        EXPECT_EQ(vm->reg2String, "");
        EXPECT_EQ(vm->dataReadPosition, 0);
    }
};

TEST_F(Lifecycle, ResetKeepsTheProgram) {
    dirty();
    // A nonzero code block is set first so the test can see reset return it to 0.
    vm->currentCodeBlock = 3;
    size_t codeSize = vm->code.size();
    vm->reset();
    expectResetState();
    EXPECT_EQ(vm->code.size(), codeSize);
    // The last two instructions are the breakpoint and END, so ip is still on the breakpoint where
    // dirty stopped.
    EXPECT_EQ(vm->ip, int32_t(codeSize) - 2);  // reset does not move ip
    EXPECT_TRUE(vm->stopped);
}

TEST_F(Lifecycle, RestartStartsOver) {
    dirty();
    vm->setError("old");
    vm->restart();
    expectResetState();
    EXPECT_FALSE(vm->error);
    EXPECT_FALSE(vm->stopped);
    EXPECT_EQ(vm->ip, 0);
    // Run again from ip 0, the same program reaches its breakpoint again.
    EXPECT_TRUE(runToEnd().stopped);  // the same program runs again
}

TEST_F(Lifecycle, NewProgramEmptiesEverythingButTheError) {
    dirty();
    // Structures, a type table entry, a prototype, a user function, a patch and a breakpoint are
    // added first so newProgram has each of them to empty.
    vm->typeLibrary.newStructure("s");
    vm->typeTableIndex(T::Int());
    vm->prototypes.emplace_back();
    vm->userFunctions.emplace_back();
    vm->patchedOpcodes.push_back({1, OP_NOP});
    vm->tempBreakpoints.push_back(2);
    vm->breakpointsPatched = true;
    vm->setError("kept");
    vm->newProgram();
    EXPECT_TRUE(vm->code.empty());
    EXPECT_TRUE(vm->variables.variables.empty());
    EXPECT_TRUE(vm->typeLibrary.structures.empty());
    EXPECT_TRUE(vm->stringConstants.empty());
    EXPECT_TRUE(vm->programData.empty());
    EXPECT_TRUE(vm->codeBlocks.empty());
    EXPECT_TRUE(vm->typeTable.empty());
    EXPECT_TRUE(vm->prototypes.empty());
    EXPECT_TRUE(vm->userFunctions.empty());
    EXPECT_TRUE(vm->patchedOpcodes.empty());
    EXPECT_TRUE(vm->tempBreakpoints.empty());
    EXPECT_FALSE(vm->breakpointsPatched);
    EXPECT_FALSE(vm->stopped);
    EXPECT_EQ(vm->ip, 0);
    EXPECT_TRUE(vm->error);
    EXPECT_EQ(vm->getError(), "kept");
    // Even after newProgram, one string stays in use.
    EXPECT_EQ(vm->strings.inUseCount(), 1);
}

TEST_F(Lifecycle, ConstructionLeavesAnEmptyProgram) {
    machine(0x40000000, 500);
    // A limit above 0x3FFFFFFF is cut to 0x3FFFFFFF; -1 read as unsigned is cut too, while
    // 0x3FFFFFFF and 1000 are kept.
    EXPECT_EQ(vm->data.maxDataSize, 0x3FFFFFFF);
    EXPECT_EQ(vm->data.permanentBase, 500);
    EXPECT_TRUE(vm->code.empty() && !vm->error && vm->ip == 0);
    machine(-1, 500);  // taken as unsigned
    EXPECT_EQ(vm->data.maxDataSize, 0x3FFFFFFF);
    machine(0x3FFFFFFF, 500);
    EXPECT_EQ(vm->data.maxDataSize, 0x3FFFFFFF);
    machine(1000, 500);
    EXPECT_EQ(vm->data.maxDataSize, 1000);
}

TEST_F(Lifecycle, TypeTableIndexKeepsByReferenceApart) {
    int32_t ptr = vm->typeTableIndex(T::Ptr(T::Struct(0)));
    int32_t ref = vm->typeTableIndex(T::Ref(T::Struct(0)));
    // A pointer and a reference to the same structure get different indices, while a repeated type
    // returns its existing index.
    EXPECT_NE(ptr, ref);
    EXPECT_EQ(vm->typeTableIndex(T::Ptr(T::Struct(0))), ptr);
    // Indices 0 and 1 went to the pointer and the reference, so the first array takes 2; arrays
    // with different dimensions are separate entries.
    EXPECT_EQ(vm->typeTableIndex(T::Arr(T::Int(), {3})), 2);
    EXPECT_EQ(vm->typeTableIndex(T::Arr(T::Int(), {4})), 3);
    EXPECT_EQ(vm->typeTableIndex(T::Arr(T::Int(), {3})), 2);
    // String constants are not deduplicated: the same text added twice gets indices 0 and 1.
    EXPECT_EQ(vm->addStringConstant("a"), 0);
    EXPECT_EQ(vm->addStringConstant("a"), 1);
}

}  // namespace

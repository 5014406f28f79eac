// Breakpoints and stepping: the breakpoint list, patching OP_BREAKPT into the code and
// taking it out again, pausing and resuming as the IDE does, and the step targets.
#include <map>
#include <set>

#include "tests/vm/vmfixture.h"
#include "vm/debugger.h"

// Found by argument-dependent lookup from the container comparisons below.
bool operator==(const Breakpoint& a, const Breakpoint& b) { return a.file == b.file && a.line == b.line; }

namespace {

// A line map over one file per name: source line n of a file maps to merged line table[n].
class FakeMapping : public ILineNumberMapping {
public:
    std::map<std::pair<std::string, int32_t>, int32_t> lines;

    int32_t sourceLineInFile(const std::string&, int32_t) const override { return -1; }
    void sourceFromMain(std::string& filename, int32_t& line, int32_t) const override {
        filename = "?";
        line = -1;
    }
    int32_t mainFromSource(const std::string& filename, int32_t sourceLine) const override {
        auto it = lines.find({filename, sourceLine});
        return it == lines.end() ? -1 : it->second;
    }
};

std::vector<Breakpoint> list(const Debugger& d) { return d.breakpoints(); }

TEST(BreakpointList, KeepsPairsInTheOrderTheyWereSet) {
    FakeMapping m;
    Debugger d(m);
    d.addBreakpoint("main.vrnm", 3);
    d.addBreakpoint("main.vrnm", 3);  // present: not added twice
    d.addBreakpoint("inc/lib.inc", 1);
    d.addBreakpoint("main.vrnm", 1);
    EXPECT_EQ(list(d), (std::vector<Breakpoint>{{"main.vrnm", 3}, {"inc/lib.inc", 1}, {"main.vrnm", 1}}));
    EXPECT_EQ(d.breakpointCount(), 3);

    d.removeBreakpoint("main.vrnm", 3);
    d.removeBreakpoint("main.vrnm", 7);  // absent: nothing
    EXPECT_EQ(list(d), (std::vector<Breakpoint>{{"inc/lib.inc", 1}, {"main.vrnm", 1}}));

    EXPECT_EQ(d.findBreakpoint("main.vrnm", 1) - d.breakpoints().begin(), 1);
    EXPECT_EQ(d.findBreakpoint("main.vrnm", 2), d.breakpoints().end());
    EXPECT_TRUE(d.isBreakpoint("inc/lib.inc", 1));
    EXPECT_FALSE(d.isBreakpoint("INC/lib.inc", 1)) << "keys are compared byte for byte";
    EXPECT_FALSE(d.isBreakpoint("inc/lib.inc", 2));

    d.clearBreakpoints();
    EXPECT_EQ(d.breakpointCount(), 0);
}

TEST(BreakpointList, ToggleTwiceLeavesTheListAsItWas) {
    FakeMapping m;
    Debugger d(m);
    d.addBreakpoint("a.vrnm", 1);
    d.addBreakpoint("a.vrnm", 2);
    const std::vector<Breakpoint> before = list(d);
    d.toggleBreakpoint("b.vrnm", 5);
    EXPECT_EQ(list(d).back(), (Breakpoint{"b.vrnm", 5}));
    d.toggleBreakpoint("b.vrnm", 5);
    EXPECT_EQ(list(d), before);
    d.toggleBreakpoint("A.vrnm", 1);  // another key
    EXPECT_EQ(d.breakpointCount(), 3);
    d.toggleBreakpoint("a.vrnm", 1);  // present: removed; toggled back it goes to the end
    d.toggleBreakpoint("a.vrnm", 1);
    EXPECT_EQ(list(d), (std::vector<Breakpoint>{{"a.vrnm", 2}, {"A.vrnm", 1}, {"a.vrnm", 1}}));
}

TEST(BreakpointList, LinesComeFromTheLineMap) {
    FakeMapping m;
    m.lines[{"main.vrnm", 4}] = 4;
    m.lines[{"lib.inc", 0}] = 10;
    Debugger d(m);
    d.addBreakpoint("lib.inc", 0);
    d.addBreakpoint("main.vrnm", 4);
    d.addBreakpoint("other.inc", 0);  // not part of the program
    EXPECT_EQ(d.breakpointLine(0), 10);
    EXPECT_EQ(d.breakpointLine(1), 4);
    EXPECT_EQ(d.breakpointLine(2), -1);
    EXPECT_EQ(d.breakpointLine(3), -1);
    EXPECT_EQ(d.breakpointLine(-1), -1);
    const IVMDebugger& i = d;
    EXPECT_EQ(i.breakpointCount(), 3);
}

// ---- patching ----

class Breakpoints : public VmFixture {
protected:
    FakeMapping mapping;
    Debugger debugger{mapping};

    Breakpoints() {
        for (int32_t l = 0; l < 100; ++l) mapping.lines[{"main.vrnm", l}] = l;
        machine(100000, 1000, &debugger);
    }

    std::vector<uint8_t> opcodes() const {
        std::vector<uint8_t> ops;
        for (const vmInstruction& i : vm->code) ops.push_back(i.opcode);
        return ops;
    }
    std::set<int32_t> patched() const {
        std::set<int32_t> at;
        for (size_t i = 0; i < vm->code.size(); ++i)
            if (vm->code[i].opcode == OP_BREAKPT) at.insert(int32_t(i));
        return at;
    }

    // The IDE's cycle until the program pauses, ends or fails: one instruction with the
    // breakpoints out, patch, then a slice; a pause takes them out again.
    Outcome resume() {
        Outcome o;
        for (int tick = 0; tick < 1000; ++tick) {
            o = slice(1);
            if (o.error || o.stopped || o.ended) break;
            vm->patchBreakpoints();
            o = slice(1000);
            if (o.error || o.stopped || o.ended) break;
        }
        if (o.stopped) vm->clearTempBreakpoints();
        return o;
    }
};

TEST_F(Breakpoints, EachBreakpointPatchesTheFirstInstructionAtOrAfterItsLine) {
    a->line(0).op(OP_NOP);  // 0
    a->op(OP_NOP);          // 1
    a->line(1).op(OP_NOP);  // 2
    // line 2 has no code
    a->line(3).op(OP_NOP);  // 3
    a->op(OP_NOP);          // 4
    a->line(4).end();       // 5, the last instruction
    const std::vector<uint8_t> program = opcodes();
    struct Row {
        const char* file;
        int32_t line;
        std::set<int32_t> patched;
    };
    const Row rows[] = {
        {"main.vrnm", 0, {0}},
        {"main.vrnm", 1, {2}},
        {"main.vrnm", 2, {3}},   // no code: the next line that has some
        {"main.vrnm", 3, {3}},
        {"main.vrnm", 4, {}},    // only the program's OP_END there: never patched
        {"main.vrnm", 9, {}},    // past the end
        {"other.inc", 0, {}},    // not in the program
    };
    for (const Row& r : rows) {
        debugger.clearBreakpoints();
        debugger.addBreakpoint(r.file, r.line);
        vm->patchBreakpoints();
        EXPECT_TRUE(vm->breakpointsPatched);
        EXPECT_EQ(patched(), r.patched) << r.file << " " << r.line;
        EXPECT_EQ(vm->patchedOpcodes.size(), r.patched.size());
        vm->clearPatchedOpcodes();
        EXPECT_FALSE(vm->breakpointsPatched);
        EXPECT_EQ(opcodes(), program);
    }
}

TEST_F(Breakpoints, PatchingRecordsEachInstructionOnceAndRestoresItsOpcode) {
    a->line(0).op(OP_NOP);
    a->line(1).intConst(4);
    a->line(2).op(OP_TIMESHARE);
    a->line(3).end();
    const std::vector<uint8_t> program = opcodes();
    for (int32_t l : {1, 2, 1}) debugger.addBreakpoint("main.vrnm", l);
    debugger.addBreakpoint("main.vrnm", 0);
    vm->tempBreakpoints = {2, 1, -1, 3, 40};  // outside the code and the last instruction: ignored
    vm->patchBreakpoints();
    EXPECT_EQ(patched(), (std::set<int32_t>{0, 1, 2}));
    ASSERT_EQ(vm->patchedOpcodes.size(), 3u);
    EXPECT_EQ(vm->patchedOpcodes[0].index, 1);  // breakpoints in list order, then step targets
    EXPECT_EQ(vm->patchedOpcodes[0].opcode, OP_LOAD_CONST);
    EXPECT_EQ(vm->patchedOpcodes[1].index, 2);
    EXPECT_EQ(vm->patchedOpcodes[2].index, 0);

    // Patched already: nothing changes, not even for a breakpoint set meanwhile.
    debugger.addBreakpoint("main.vrnm", 3);
    vm->patchOpcode(2);
    vm->patchBreakpoints();
    EXPECT_EQ(vm->patchedOpcodes.size(), 3u);

    vm->clearTempBreakpoints();
    EXPECT_TRUE(vm->tempBreakpoints.empty());
    EXPECT_TRUE(vm->patchedOpcodes.empty());
    EXPECT_EQ(opcodes(), program);
    vm->clearPatchedOpcodes();  // twice: nothing left to write back
    EXPECT_EQ(opcodes(), program);
}

TEST_F(Breakpoints, PatchOpcodeNeverTouchesTheLastInstruction) {
    vm->patchOpcode(0);  // no code at all
    vm->patchOpcode(-1);
    EXPECT_TRUE(vm->patchedOpcodes.empty());
    a->op(OP_NOP);
    a->end();
    for (int32_t i : {-1, 1, 2, INT32_MAX}) vm->patchOpcode(i);
    EXPECT_TRUE(vm->patchedOpcodes.empty());
    vm->patchOpcode(0);
    EXPECT_EQ(patched(), (std::set<int32_t>{0}));
}

TEST_F(Breakpoints, BreakpointsSurviveCodeBeingAppended) {
    a->line(0).op(OP_NOP);
    a->line(1).op(OP_NOP);
    a->line(2).end();
    debugger.addBreakpoint("main.vrnm", 1);
    debugger.addBreakpoint("main.vrnm", 5);
    vm->patchBreakpoints();
    EXPECT_EQ(patched(), (std::set<int32_t>{1}));

    // Code is appended only with the patches out (as the compiler does for a watch).
    vm->clearPatchedOpcodes();
    a->line(5).intConst(1);
    a->line(6).end();
    const std::vector<uint8_t> program = opcodes();
    vm->patchBreakpoints();
    EXPECT_EQ(patched(), (std::set<int32_t>{1, 3}));
    vm->clearPatchedOpcodes();
    EXPECT_EQ(opcodes(), program);
}

TEST_F(Breakpoints, PausingThenResumingRunsTheInstructionStoppedOnFirst) {
    // g = 0: do: g = g + 1 (line 1): loop while g < 3 (line 2)
    int32_t g = a->var("g", T::Int());
    a->line(0).op(OP_DECLARE, 0, g);
    a->line(1).label("loop");
    int32_t first = a->here();
    a->assign(g, VTP_INT, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(g, VTP_INT); }, [&] { a->intConst(1); });
    });
    a->line(2).binary(OP_OP_LESS, VTP_INT, [&] { a->load(g, VTP_INT); }, [&] { a->intConst(3); });
    a->jump(OP_JUMP_TRUE, "loop");
    a->line(3).end();
    debugger.addBreakpoint("main.vrnm", 1);
    vm->restart();
    std::vector<int32_t> hits;
    Outcome o;
    while (!(o = resume()).ended && !o.error) {
        ASSERT_TRUE(o.stopped);
        EXPECT_EQ(o.ip, first);
        EXPECT_TRUE(patched().empty()) << "a pause takes the breakpoints out";
        hits.push_back(varWord(g));
    }
    EXPECT_FALSE(o.error) << o.text;
    EXPECT_EQ(hits, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(varWord(g), 3);
}

// ---- stepping ----

// A program with a gosub, a direct call of a recursive function, a call through a pointer,
// a conditional jump and the function bodies inline, jumped over as compiled code does:
//    1  dim g                          9  return
//    2  gosub sub                     10  function f(n)
//    3  g = f(3)                      11    if n then goto rec
//    4  g = fp(1)    (fp = f)         12    return 0
//    5  if g = 0 then goto 7          13    rec: return f(n - 1)
//    6  nop                           14  (end of f)
//    7  goto over                     15  function h(m): return 7
//    8  sub: nop                      16  over: end
class Stepping : public Breakpoints {
protected:
    std::map<int32_t, int32_t> start;  // line -> its first instruction
    int32_t f = -1, h = -1, g = -1;
    int32_t fReturnInMain = -1, gosubReturn = -1, recursiveReturn = -1;

    void SetUp() override {
        f = a->function({{"n", T::Int()}}, T::Int());
        h = a->function({{"m", T::Int()}}, T::Int());  // callable through fp too
        g = a->var("g", T::Int());
        line(1);
        a->op(OP_DECLARE, 0, g);
        line(2);
        a->jump(OP_CALL, "sub");
        gosubReturn = a->here();
        line(3);
        a->assign(g, VTP_INT, [&] {
            a->op(OP_CREATE_USER_FRAME, 0, f);
            a->intConst(3);
            a->op(OP_SAVE_PARAM, VTP_INT, 0);
            a->op(OP_CALL_USER_FUNC);
            fReturnInMain = a->here();
        });
        line(4);
        a->assign(g, VTP_INT, [&] {
            a->intConst(f + 1);
            a->op(OP_CREATE_FUNC_PTR_FRAME);
            a->intConst(1);
            a->op(OP_SAVE_PARAM, VTP_INT, 0);
            a->op(OP_CALL_USER_FUNC);
        });
        line(5);
        a->load(g, VTP_INT);
        a->jump(OP_JUMP_FALSE, "l7");
        line(6);
        a->op(OP_NOP);
        line(7);
        a->label("l7");
        a->jump(OP_JUMP, "over");
        line(8);
        a->label("sub");
        a->op(OP_NOP);
        line(9);
        a->op(OP_RETURN);
        line(10);
        a->jump(OP_JUMP, "over");  // the function header jumps over the bodies
        line(11);
        a->body(f);
        a->loadLocal(0, VTP_INT);
        a->jump(OP_JUMP_TRUE, "rec");
        line(12);
        a->intConst(0);
        a->op(OP_RETURN_USER_FUNC, 0, 1);
        line(13);
        a->label("rec");
        a->op(OP_CREATE_USER_FRAME, 0, f);
        a->binary(OP_OP_MINUS, VTP_INT, [&] { a->loadLocal(0, VTP_INT); }, [&] { a->intConst(1); });
        a->op(OP_SAVE_PARAM, VTP_INT, 0);
        a->op(OP_CALL_USER_FUNC);
        recursiveReturn = a->here();
        a->op(OP_RETURN_USER_FUNC, 0, 1);
        line(14);
        a->op(OP_NO_VALUE_RETURNED);
        line(15);
        a->body(h);
        a->intConst(7);
        a->op(OP_RETURN_USER_FUNC, 0, 1);
        line(16);
        a->label("over");
        a->end();
        vm->restart();
    }
    void line(int32_t l) {
        a->line(l);
        start[l] = a->here();
    }
    // Runs one instruction at a time to instruction index with depth frames.
    void runTo(int32_t index, size_t depth = 0) {
        vm->restart();
        for (int i = 0; i < 10000; ++i) {
            if (vm->ip == index && vm->frames.size() == depth) return;
            slice(1);
            ASSERT_FALSE(vm->error) << vm->getError();
        }
        FAIL() << "never reached " << index << " at depth " << depth;
    }
    std::set<int32_t> targets(bool stepInto) {
        vm->tempBreakpoints.clear();
        vm->stepOverTarget(stepInto);
        return std::set<int32_t>(vm->tempBreakpoints.begin(), vm->tempBreakpoints.end());
    }
};

TEST_F(Stepping, TargetsOfStepIntoAndStepOver) {
    const int32_t fBody = start[11], hBody = start[15];
    struct Row {
        const char* name;
        int32_t at;
        size_t depth;
        std::set<int32_t> over, into;
    };
    const Row rows[] = {
        {"plain line", start[1], 0, {start[2]}, {start[2]}},
        {"gosub", start[2], 0, {start[3]}, {start[3], start[8]}},
        {"direct call", start[3], 0, {start[4]}, {start[4], fBody}},
        {"call mid-line", fReturnInMain - 1, 1, {start[4]}, {start[4], fBody}},
        {"pointer call: every function", start[4], 0, {start[5]}, {start[5], fBody, hBody}},
        {"conditional jump", start[5] + 1, 0, {start[6], start[7]}, {start[6], start[7]}},
        {"jump over the bodies", start[7], 0, {start[8], start[16]}, {start[8], start[16]}},
        {"return from a gosub", start[9], 1, {start[10], gosubReturn}, {start[10], gosubReturn}},
        {"return from a function", start[12], 4, {start[13], recursiveReturn}, {start[13], recursiveReturn}},
        {"recursive call, outermost", start[13], 1, {start[14], fReturnInMain}, {start[14], fReturnInMain, fBody}},
        // The return address lies inside the line itself: only the next line and the callee.
        {"recursive call, deeper", start[13], 2, {start[14]}, {start[14], fBody}},
        {"conditional jump in a function", start[11], 1, {start[12], start[13]}, {start[12], start[13]}},
    };
    for (const Row& r : rows) {
        runTo(r.at, r.depth);
        EXPECT_EQ(targets(false), r.over) << r.name << " (over)";
        EXPECT_EQ(targets(true), r.into) << r.name << " (into)";
    }
}

TEST_F(Stepping, StepOutNeedsAFrameToReturnTo) {
    runTo(start[3]);
    EXPECT_FALSE(vm->stepOutTarget()) << "nothing to step out of at the outer level";
    EXPECT_TRUE(vm->tempBreakpoints.empty());
    runTo(start[8], 1);
    EXPECT_TRUE(vm->stepOutTarget());
    EXPECT_EQ(vm->tempBreakpoints, std::vector<int32_t>{gosubReturn});
    runTo(start[12], 4);
    vm->tempBreakpoints.clear();
    EXPECT_TRUE(vm->stepOutTarget());
    EXPECT_EQ(vm->tempBreakpoints, std::vector<int32_t>{recursiveReturn});
    // A function frame not called yet has no return address.
    runTo(fReturnInMain - 3, 1);
    vm->tempBreakpoints.clear();
    EXPECT_FALSE(vm->stepOutTarget());
    EXPECT_TRUE(vm->tempBreakpoints.empty());
}

TEST_F(Stepping, NothingOutsideTheCode) {
    vm->ip = int32_t(vm->code.size());
    vm->stepOverTarget(true);
    vm->ip = -1;
    vm->stepOverTarget(false);
    EXPECT_TRUE(vm->tempBreakpoints.empty());
}

TEST_F(Stepping, StepsAsTheIdeRunsThem) {
    struct Row {
        const char* name;
        int32_t from;
        size_t depth;
        int kind;  // 0 over, 1 into, 2 out
        int32_t stopsAt;
        size_t stopDepth;
    };
    const Row rows[] = {
        {"over a gosub", start[2], 0, 0, start[3], 0},
        {"into a gosub", start[2], 0, 1, start[8], 1},
        {"over a recursive call", start[3], 0, 0, start[4], 0},
        {"into a call", start[3], 0, 1, start[11], 1},
        {"into a pointer call", start[4], 0, 1, start[11], 1},
        {"over the recursion inside", start[13], 1, 0, fReturnInMain, 0},
        {"into the recursion inside", start[13], 1, 1, start[11], 2},
        {"out of the innermost call", start[12], 4, 2, recursiveReturn, 3},
        {"out of a gosub", start[8], 1, 2, gosubReturn, 0},
    };
    for (const Row& r : rows) {
        runTo(r.from, r.depth);
        if (r.kind == 2)
            ASSERT_TRUE(vm->stepOutTarget()) << r.name;
        else
            vm->stepOverTarget(r.kind == 1);
        Outcome o = resume();
        EXPECT_TRUE(o.stopped) << r.name;
        EXPECT_EQ(o.ip, r.stopsAt) << r.name;
        EXPECT_EQ(vm->frames.size(), r.stopDepth) << r.name;
        EXPECT_TRUE(vm->tempBreakpoints.empty()) << r.name;
        EXPECT_TRUE(patched().empty()) << r.name;
    }
}

TEST_F(Stepping, StepIntoAPointerCallStopsInWhicheverFunctionRuns) {
    const int32_t pointerValue = start[4] + 2;  // the constant loaded into the pointer
    ASSERT_EQ(vm->code[size_t(pointerValue)].opcode, OP_LOAD_CONST);
    for (int32_t target : {f, h}) {
        vm->code[size_t(pointerValue)].operand = target + 1;
        runTo(start[4]);
        vm->stepOverTarget(true);
        Outcome o = resume();
        EXPECT_TRUE(o.stopped);
        EXPECT_EQ(o.ip, target == f ? start[11] : start[15]);
        EXPECT_EQ(vm->frames.size(), 1u);
        EXPECT_EQ(vm->frames.back().userFuncIndex, target);
    }
}

}  // namespace

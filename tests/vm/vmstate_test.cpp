// Evaluating expressions on a paused program: saveState, evaluation code appended and run,
// restoreState, and a snapshot of everything the round trip must leave as it was.
#include "tests/vm/vmfixture.h"
#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/ivmlongrunningfndonenotified.h"

namespace {

// ---- a snapshot of what restoreState puts back ----

struct Snapshot {
    int32_t ip, reg, reg2;
    std::string regString, reg2String;
    std::vector<int32_t> valueStack;
    std::vector<vmUserFuncStackFrame> frames;
    int32_t currentFrame;
    std::vector<vmInstruction> code;
    std::vector<vmCodeBlock> codeBlocks;
    int32_t stackTop, tempBase, tempTop;
    IDLL_Vornic_LongRunningFunction* pendingFunction;
    bool error;
    std::string errorText;
    bool stopped;
    int32_t slotsInUse;
    std::vector<vmDestructorEntry> stackDestructors, tempDestructors;

    // Copies every field by value when constructed, so later changes to the VM cannot alter the
    // snapshot; errorText is kept only while error is set, so text left behind a cleared flag is
    // not counted as a difference.
    explicit Snapshot(const VelVM& vm)
        : ip(vm.ip), reg(vm.reg), reg2(vm.reg2), regString(vm.regString), reg2String(vm.reg2String),
          valueStack(vm.valueStack.values.words()), frames(vm.frames.begin(), vm.frames.end()), currentFrame(vm.currentFrame), code(vm.code),
          codeBlocks(vm.codeBlocks), stackTop(vm.data.stackTop), tempBase(vm.data.tempBase), tempTop(vm.data.tempTop),
          pendingFunction(vm.pendingFunction), error(vm.error), errorText(vm.error ? vm.errorText : ""),
          stopped(vm.stopped), slotsInUse(vm.strings.inUseCount()), stackDestructors(vm.stackDestructors),
          tempDestructors(vm.tempDestructors) {}
};

// Compares two snapshots field by field and tags each failure with the row name; each ASSERT on a
// size returns from this function, so the loop after it never indexes past the shorter vector.
void expectSame(const Snapshot& before, const Snapshot& after, const std::string& name) {
    EXPECT_EQ(after.ip, before.ip) << name;
    EXPECT_EQ(after.reg, before.reg) << name;
    EXPECT_EQ(after.reg2, before.reg2) << name;
    EXPECT_EQ(after.regString, before.regString) << name;
    EXPECT_EQ(after.reg2String, before.reg2String) << name;
    EXPECT_EQ(after.valueStack, before.valueStack) << name;
    ASSERT_EQ(after.frames.size(), before.frames.size()) << name;
    for (size_t i = 0; i < before.frames.size(); ++i) {
        const vmUserFuncStackFrame &a = after.frames[i], &b = before.frames[i];
        EXPECT_EQ(a.userFuncIndex, b.userFuncIndex) << name;
        EXPECT_EQ(a.returnAddress, b.returnAddress) << name;
        EXPECT_EQ(a.prevStackTop, b.prevStackTop) << name;
        EXPECT_EQ(a.prevTempBase, b.prevTempBase) << name;
        EXPECT_EQ(a.prevCurrentFrame, b.prevCurrentFrame) << name;
        EXPECT_EQ(a.localVarAddresses, b.localVarAddresses) << name;
    }
    EXPECT_EQ(after.currentFrame, before.currentFrame) << name;
    ASSERT_EQ(after.code.size(), before.code.size()) << name;
    for (size_t i = 0; i < before.code.size(); ++i) {
        const vmInstruction &a = after.code[i], &b = before.code[i];
        // All five fields are folded into one check, so a differing instruction is reported once,
        // with its index.
        EXPECT_TRUE(a.opcode == b.opcode && a.type == b.type && a.operand == b.operand &&
                    a.sourceLine == b.sourceLine && a.sourceColumn == b.sourceColumn)
            << name << ": instruction " << i;
    }
    ASSERT_EQ(after.codeBlocks.size(), before.codeBlocks.size()) << name;
    for (size_t i = 0; i < before.codeBlocks.size(); ++i) {
        EXPECT_EQ(after.codeBlocks[i].name, before.codeBlocks[i].name) << name;
        EXPECT_EQ(after.codeBlocks[i].programOffset, before.codeBlocks[i].programOffset) << name;
        EXPECT_EQ(after.codeBlocks[i].runtimeFunctions, before.codeBlocks[i].runtimeFunctions) << name;
        EXPECT_EQ(after.codeBlocks[i].functionNames, before.codeBlocks[i].functionNames) << name;
    }
    EXPECT_EQ(after.stackTop, before.stackTop) << name;
    EXPECT_EQ(after.tempBase, before.tempBase) << name;
    EXPECT_EQ(after.tempTop, before.tempTop) << name;
    // Compared by pointer identity, so the program's own long-running call must come back as the
    // same object.
    EXPECT_EQ(after.pendingFunction, before.pendingFunction) << name;
    EXPECT_EQ(after.error, before.error) << name;
    EXPECT_EQ(after.errorText, before.errorText) << name;
    EXPECT_EQ(after.stopped, before.stopped) << name;
    // Counts the string slots in use; a string that the evaluation leaves allocated raises it.
    EXPECT_EQ(after.slotsInUse, before.slotsInUse) << name;
    // Reduces each destructor entry to its address and type index, so the two lists can be
    // compared as plain vectors of pairs; any other fields of an entry are ignored.
    auto entries = [](const std::vector<vmDestructorEntry>& list) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (const vmDestructorEntry& e : list) pairs.emplace_back(e.address, e.typeIndex);
        return pairs;
    };
    EXPECT_EQ(entries(after.stackDestructors), entries(before.stackDestructors)) << name;
    EXPECT_EQ(entries(after.tempDestructors), entries(before.tempDestructors)) << name;
}

// ---- long-running calls ----

int cancelled = 0, deleted = 0;
// Reports finishing on its own (needsPolling false), so it stays pending until
// endLongRunningFunction; cancel and the destructor count into the globals cancelled and deleted,
// which SetUp resets.
struct FakeLongCall : IDLL_Vornic_LongRunningFunction {
    bool needsPolling() override { return false; }  // finishes on its own, like line input
    bool deleteWhenDone() override { return true; }
    void poll() override {}
    void cancel() override { cancelled++; }
    ~FakeLongCall() override { deleted++; }
};

// Records the dropped flag of each longRunningFnDone call in order: true where restoreState throws
// away an evaluation's call, false where a call finishes.
struct Notifier : IVMLongRunningFnDoneNotified {
    std::vector<bool> calls;  // dropped?
    void longRunningFnDone(bool dropped) override { calls.push_back(dropped); }
};

// Registered as a standard function in SetUp; the OP_CALL_FUNC with operand 0 in waiting() reaches
// it and leaves a new FakeLongCall pending.
void beginLongCall(VelVM& vm) { vm.setLongRunningFunction(new FakeLongCall); }

// ---- the paused program ----

// main: dim s$, l$(2), n: s$ = "global": l$(1) = "element": n = f("arg"): s$ = s$ + "!"
// function f(a$): dim t$: t$ = a$ + "?": (a copy of l$ in its temporaries) [pause]: return 5
// and, for the evaluations, functions that return a string, fail, loop, or wait.
class SavedState : public VmFixture {
public:  // the evaluation table's rows build code through the fixture
    using VmFixture::a;
    using VmFixture::vm;
    // Indices stay -1 until SetUp assigns them.
    Notifier notifier;
    int32_t strType = -1, listType = -1;
    int32_t s = -1, l = -1, n = -1;
    int32_t f = -1, echo = -1, failing = -1, looping = -1, waiting = -1;
    int32_t pausePoint = -1;

    void SetUp() override {
        cancelled = deleted = 0;
        notifier.calls.clear();
        vm->doneNotifier = &notifier;
        vm->standardFunctions.push_back(beginLongCall);
        strType = a->type(T::Str());
        listType = a->type(T::Arr(T::Str(), {0}));
        s = a->var("s", T::Str());
        l = a->var("l", T::Arr(T::Str(), {0}));
        n = a->var("n", T::Int());
        // The parameter comes before the local t, which is why loadLocal(0) in f's body reads a$.
        f = a->function({{"a", T::Str()}}, T::Int());
        int32_t t = a->local(f, "t", T::Str());
        echo = a->function({{"x", T::Str()}}, T::Str());
        int32_t u = a->local(echo, "u", T::Str());
        failing = a->function({});
        int32_t v = a->local(failing, "v", T::Str());
        looping = a->function({});
        int32_t w = a->local(looping, "w", T::Str());
        waiting = a->function({});

        a->line(1);
        a->op(OP_DECLARE, 0, s);
        // Pushed before l is declared, giving its dimension of 2.
        a->intConst(2);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_DECLARE, 0, l);
        a->op(OP_DECLARE, 0, n);
        a->assign(s, VTP_STRING, [&] { a->str("global"); });
        storeElement(1, "element");
        a->line(2);
        a->assign(n, VTP_INT, [&] {
            a->op(OP_CREATE_USER_FRAME, 0, f);
            a->str("arg");
            a->op(OP_SAVE_PARAM, VTP_STRING, 0);
            // Registers a destructor for the string parameter, so it is freed when f's frame is
            // unwound.
            a->op(OP_REG_DESTRUCTOR, 0, strType);
            a->op(OP_CALL_USER_FUNC);
        });
        a->line(3);
        a->assign(s, VTP_STRING, [&] {
            a->binary(OP_OP_PLUS, VTP_STRING, [&] { a->load(s, VTP_STRING); }, [&] { a->str("!"); });
        });
        // Jumps over every function body to "end", so main never falls through into f.
        a->jump(OP_JUMP, "end");

        a->line(10);
        a->body(f);
        declareString(t);
        a->assignLocal(t, VTP_STRING, [&] {
            a->binary(OP_OP_PLUS, VTP_STRING, [&] { a->loadLocal(0, VTP_STRING); }, [&] { a->str("?"); });
        });
        // Leaves a copy of l$ in f's temporaries at the pause; the table test checks that
        // saveState gives the evaluation an empty temporary area above it.
        copyListIntoTemporaries();
        pausePoint = a->line(11).op(OP_NOP);
        a->op(OP_FREE_TEMP);
        a->intConst(5);
        // Returns 5, which finish() expects to find in n.
        a->op(OP_RETURN_USER_FUNC, 0, 1);

        a->line(20);  // echo$(x$): dim u$: u$ = x$ + "+": return u$
        a->body(echo);
        declareString(u);
        a->assignLocal(u, VTP_STRING, [&] {
            a->binary(OP_OP_PLUS, VTP_STRING, [&] { a->loadLocal(0, VTP_STRING); }, [&] { a->str("+"); });
        });
        a->loadLocal(u, VTP_STRING);
        a->op(OP_RETURN_USER_FUNC, 0, 1);

        a->line(30);  // failing(): dim v$ = "local": (a copy of l$ in its temporaries): an unset pointer
        a->body(failing);
        declareString(v);
        a->assignLocal(v, VTP_STRING, [&] { a->str("local"); });
        copyListIntoTemporaries();
        a->intConst(0);
        // Dereferences 0, which fails with "Unset pointer" while v$ and the list copy are still
        // live and must be cleaned up by restoreState.
        a->op(OP_DEREF, VTP_INT);
        a->op(OP_RETURN_USER_FUNC, 0, 1);

        a->line(40);  // looping(): dim w$: do: loop
        a->body(looping);
        declareString(w);
        a->label("forever");
        // Never returns, so an evaluation that calls it only stops when evaluate runs out of
        // rounds.
        a->jump(OP_JUMP, "forever");

        a->line(50);  // waiting(): a library call that must wait
        a->body(waiting);
        // Calls beginLongCall, and OP_TIMESHARE then lets the slice end while the call is pending.
        a->op(OP_CALL_FUNC, 0, 0);
        a->op(OP_TIMESHARE);
        a->op(OP_RETURN_USER_FUNC, 0, 1);

        a->line(60).label("end");
        a->end();
    }

    // Stores text into l$(index): the array's address is loaded, the index pushed, OP_ARRAY_INDEX
    // yields the element's address, and that address is popped back just before OP_SAVE.
    void storeElement(int32_t index, const char* text) {
        a->op(OP_LOAD_VAR, 0, l);
        a->op(OP_PUSH, VTP_INT);
        a->intConst(index);
        a->op(OP_POP, VTP_INT);
        a->op(OP_ARRAY_INDEX);
        a->op(OP_PUSH, VTP_INT);
        a->str(text);
        a->op(OP_POP, VTP_INT);
        a->op(OP_SAVE, VTP_STRING);
    }
    // Declares a string local and registers its destructor, so it is freed when the frame returns
    // or is unwound.
    void declareString(int32_t local) {
        a->op(OP_DECLARE_LOCAL, 0, local);
        a->op(OP_REG_DESTRUCTOR, 0, strType);
    }
    // Copies l$ into the current temporaries and registers a list destructor so the copy is freed
    // with them.
    void copyListIntoTemporaries() {
        a->op(OP_LOAD_VAR, 0, l);
        a->op(OP_MOVE_TEMP, 0, listType);
        a->op(OP_REG_DESTRUCTOR, 0, listType);
    }

    // Runs the program to the pause point inside f, as a breakpoint would leave it.
    void pause() {
        vm->restart();
        while (vm->ip != pausePoint) {
            // Single-steps so the loop cannot run past pausePoint; any error fails the test and
            // returns from pause().
            ASSERT_FALSE(slice(1).error) << vm->getError();
        }
        // Marks the VM stopped as a breakpoint would, so the snapshot records stopped as true.
        vm->stopped = true;
    }

    // Appends evaluation code as the compiler does after the program, then runs it the way
    // the IDE does: up to rounds slices of steps, ending early at an error, the end, a
    // breakpoint or a wait.
    template <class Emit>
    Outcome evaluate(Emit expression, int rounds = 10, int32_t steps = 1000) {
        // Evaluation code goes after the program's end, so the program's instruction indices stay
        // as they were; expectSame then checks that restoreState cut the code back to its old
        // size.
        int32_t codeStart = a->here();
        a->line(100);
        expression();
        a->end();
        vm->ip = codeStart;
        Outcome o;
        for (int i = 0; i < rounds; ++i) {
            o = slice(steps);
            // Stops at an error, a stop or the end; otherwise it goes on for all rounds, so
            // looping() comes back after 10 slices of 1000 steps with neither error nor end.
            if (o.error || o.stopped || o.ended) break;
        }
        return o;
    }
    // Calls a function of no parameters after putting a copy of l$ into the evaluation's
    // own temporaries.
    void callWithTemporaries(int32_t function) {
        // These temporaries sit below those of the called function, so an error or cutoff inside
        // the callee leaves both sets to be freed.
        copyListIntoTemporaries();
        a->op(OP_CREATE_USER_FRAME, 0, function);
        a->op(OP_CALL_USER_FUNC);
    }

    // The program goes on from the pause to its end, and nothing leaked.
    void finish() {
        Outcome o;
        // Runs up to 100 slices of 1000 steps, stopping at the end or at an error.
        for (int i = 0; i < 100 && !o.ended && !o.error; ++i) o = slice(1000);
        ASSERT_TRUE(o.ended) << o.text;
        EXPECT_EQ(varString(s), "global!");
        EXPECT_EQ(varWord(n), 5);
        checkNoLeaks();
    }
};

// Each row gets a fresh machine and program, is paused in f, snapshotted and saved, runs its
// evaluation and checks it, then is restored, compared with the snapshot, and run to its end.
TEST_F(SavedState, EvaluationsLeaveThePausedProgramAsItWas) {
    struct Row {
        const char* name;
        std::function<void(SavedState&)> expression;
        std::function<void(SavedState&, const Outcome&)> check;
        // True where the evaluation leaves a long-running call pending; restoreState must then
        // cancel and delete it once and report it dropped.
        bool beginsACall = false;
    };
    const Row rows[] = {
        {"a string through a user function",
         [](SavedState& t) {
             // echo$("w") gives "w+", and joining "b" leaves "w+b" in regString.
             t.a->binary(OP_OP_PLUS, VTP_STRING,
                         [&] {
                             t.a->op(OP_CREATE_USER_FRAME, 0, t.echo);
                             t.a->str("w");
                             t.a->op(OP_SAVE_PARAM, VTP_STRING, 0);
                             t.a->op(OP_REG_DESTRUCTOR, 0, t.strType);
                             t.a->op(OP_CALL_USER_FUNC);
                         },
                         [&] { t.a->str("b"); });
         },
         [](SavedState& t, const Outcome& o) {
             EXPECT_TRUE(o.ended) << o.text;
             EXPECT_EQ(t.vm->regString, "w+b");
         }},
        // Stopped inside a function it called, the evaluation's own temporaries lie below
        // the callee's: all of them must go.
        {"an error inside a called function", [](SavedState& t) { t.callWithTemporaries(t.failing); },
         [](SavedState& t, const Outcome& o) {
             EXPECT_EQ(o.text, "Unset pointer");
             EXPECT_EQ(t.vm->frames.size(), 2u);
         }},
        {"cut off inside a called function", [](SavedState& t) { t.callWithTemporaries(t.looping); },
         [](SavedState& t, const Outcome& o) {
             // looping() never ends, so the evaluation is cut off with neither an error nor the
             // end.
             EXPECT_FALSE(o.error || o.ended);
             EXPECT_EQ(t.vm->frames.size(), 2u);
         }},
        {"a long-running call begun",
         [](SavedState& t) {
             t.a->op(OP_CREATE_USER_FRAME, 0, t.waiting);
             t.a->op(OP_CALL_USER_FUNC);
         },
         [](SavedState& t, const Outcome&) { EXPECT_NE(t.vm->pendingFunction, nullptr); }, true},
        {"a breakpoint in the evaluated code",
         [](SavedState& t) {
             // The NOP gives the breakpoint an instruction to stop before.
             t.a->op(OP_BREAKPT);
             t.a->op(OP_NOP);
         },
         [](SavedState&, const Outcome& o) { EXPECT_TRUE(o.stopped); }},
        {"a gosub left open",
         [](SavedState& t) {
             // The gosub is never returned from, so the evaluation ends with its call still open.
             t.a->jump(OP_CALL, "target");
             t.a->label("target");
             t.a->str("pushed");
             t.a->op(OP_PUSH, VTP_STRING);
             t.a->op(OP_POP, VTP_STRING);
         },
         [](SavedState& t, const Outcome& o) {
             EXPECT_TRUE(o.ended);
             EXPECT_EQ(t.vm->frames.size(), 2u);
         }},
    };
    for (const Row& row : rows) {
        machine(100000, 2000);
        SetUp();
        pause();
        const Snapshot before(*vm);
        vmState saved = vm->saveState();
        // Counts saveState calls not yet matched by restoreState.
        EXPECT_EQ(vm->outstandingSavedStates, 1) << row.name;
        // The evaluation starts with an empty temporary area.
        EXPECT_EQ(vm->data.tempBase, vm->data.tempTop) << row.name;
        Outcome o = evaluate([&] { row.expression(*this); });
        row.check(*this, o);
        vm->restoreState(saved);
        EXPECT_EQ(vm->outstandingSavedStates, 0) << row.name;
        expectSame(before, Snapshot(*vm), row.name);
        EXPECT_EQ(cancelled, row.beginsACall ? 1 : 0) << row.name;
        EXPECT_EQ(deleted, row.beginsACall ? 1 : 0) << row.name;
        EXPECT_EQ(notifier.calls, row.beginsACall ? std::vector<bool>{true} : std::vector<bool>{}) << row.name;
        // Clears the stop the breakpoint left, so finish() can run the program on.
        vm->stopped = false;  // the IDE resumes
        finish();
    }
}

// Runs once with and once without a program error set before saving; the evaluation raises its own
// error, and restoreState must bring back the program's flag and its text.
TEST_F(SavedState, TheProgramsErrorStateComesBack) {
    for (bool hadError : {false, true}) {
        machine(100000, 2000);
        SetUp();
        pause();
        if (hadError) vm->setError("Out of DATA");
        const Snapshot before(*vm);
        vmState saved = vm->saveState();
        Outcome o = evaluate([&] { callWithTemporaries(failing); });
        EXPECT_EQ(o.text, "Unset pointer");
        vm->restoreState(saved);
        expectSame(before, Snapshot(*vm), hadError ? "with an error" : "without");
        EXPECT_EQ(vm->error, hadError);
        if (hadError) {
            EXPECT_EQ(vm->getError(), "Out of DATA");
        }
    }
}

// saveState takes the program's pending call out so the evaluation can start its own; restoreState
// cancels only the evaluation's call, reports it dropped, and puts the program's call back.
TEST_F(SavedState, TheProgramsOwnLongRunningCallWaitsThroughTheEvaluation) {
    pause();
    auto* programCall = new FakeLongCall;
    vm->setLongRunningFunction(programCall);
    const Snapshot before(*vm);
    vmState saved = vm->saveState();
    EXPECT_EQ(vm->pendingFunction, nullptr) << "taken out, so the evaluation can run";
    Outcome o = evaluate([&] {
        a->op(OP_CREATE_USER_FRAME, 0, waiting);
        a->op(OP_CALL_USER_FUNC);
    });
    ASSERT_NE(vm->pendingFunction, nullptr);
    EXPECT_NE(vm->pendingFunction, programCall);
    vm->restoreState(saved);
    expectSame(before, Snapshot(*vm), "waiting");
    EXPECT_EQ(vm->pendingFunction, programCall);
    EXPECT_EQ(cancelled, 1) << "only the evaluation's call";
    EXPECT_EQ(notifier.calls, std::vector<bool>{true});

    vm->endLongRunningFunction();  // the program's call finishes
    // Two deletions: the evaluation's call at restoreState and the program's call now.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(notifier.calls, (std::vector<bool>{true, false}));
    vm->stopped = false;
    finish();
}

// The patch in the evaluation's code must disappear with that code while the program's patch
// stays; clearing patches afterwards must not write an old opcode over new code placed at the same
// index.
TEST_F(SavedState, PatchesInTheEvaluationsCodeGoWithIt) {
    pause();
    vmState saved = vm->saveState();
    int32_t codeStart = a->here();
    a->op(OP_NOP);
    a->op(OP_NOP);
    a->end();
    vm->patchOpcode(codeStart);      // a breakpoint in the evaluation's code
    vm->patchOpcode(pausePoint + 1);  // and one in the program's
    vm->restoreState(saved);
    ASSERT_EQ(vm->patchedOpcodes.size(), 1u);
    EXPECT_EQ(vm->patchedOpcodes[0].index, pausePoint + 1);
    // New code in the same place is not overwritten when the patches are taken out.
    a->intConst(3);
    vm->clearPatchedOpcodes();
    EXPECT_EQ(vm->code[size_t(codeStart)].opcode, OP_LOAD_CONST);
    EXPECT_EQ(vm->code[size_t(pausePoint) + 1].opcode, OP_FREE_TEMP);
}

}  // namespace

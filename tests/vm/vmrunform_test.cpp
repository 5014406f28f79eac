// The fused run form: hand-assembled programs run fused and plain-only in slices of every
// short length alike, failures inside a fused sequence leave the plain run's state, and the
// form follows the code through patches, appended and cut code and direct writes.
#include <algorithm>
#include <functional>
#include <vector>

#include "tests/vm/vmfixture.h"

namespace {

// Snapshot of the machine after one slice, recorded by trace so that a fused run and a plain-only
// run of the same program can be compared slice by slice.
struct SliceEnd {
    // Instructions counted during this slice alone: the difference of instructionsExecuted across
    // it, not the running total.
    uint64_t executed;
    int32_t ip, reg, reg2;
    std::string regString, reg2String;
    std::vector<int32_t> stack;
    bool error, stopped, countUsedUp;
    std::string text;
    int faults;
    // Every field takes part, so a difference in count, registers, string registers, stack words,
    // flags, error text or fault count fails the comparison of two traces.
    bool operator==(const SliceEnd& o) const {
        return executed == o.executed && ip == o.ip && reg == o.reg && reg2 == o.reg2 && regString == o.regString &&
               reg2String == o.reg2String && stack == o.stack &&
               error == o.error && stopped == o.stopped && countUsedUp == o.countUsedUp && text == o.text &&
               faults == o.faults;
    }
};

// Lets gtest print a SliceEnd when traces differ; the stack is shown only by its size, the error
// text only when error is set, and faults only as a flag.
std::ostream& operator<<(std::ostream& out, const SliceEnd& s) {
    return out << "{executed " << s.executed << ", ip " << s.ip << ", reg " << s.reg << ", reg2 " << s.reg2
               << ", S \"" << s.regString << "\", S2 \"" << s.reg2String << "\""
               << ", stack " << s.stack.size() << (s.error ? ", " + s.text : "") << (s.stopped ? ", stopped" : "")
               << (s.countUsedUp ? ", count used up" : "") << (s.faults ? ", fault" : "") << "}";
}

class RunForm : public VmFixture {
protected:
    // From the start, slices of length until the end, an error or a breakpoint.
    std::vector<SliceEnd> trace(bool plainOnly, int32_t length) {
        // plainOnly is set before restart, so each trace starts at ip 0 from a fresh state under
        // the chosen form.
        vm->plainOnly = plainOnly;
        vm->restart();
        std::vector<SliceEnd> ends;
        // The cap of 100000 slices ends a trace even when the program never ends, fails or stops.
        for (int i = 0; i < 100000; ++i) {
            const uint64_t before = vm->instructionsExecuted;
            Outcome o = slice(length);
            // The stack is copied as its words, so the two runs must leave the same values and not
            // just the same depth.
            ends.push_back({vm->instructionsExecuted - before, vm->ip, vm->reg, vm->reg2, vm->regString, vm->reg2String,
                            vm->valueStack.values.words(),
                            o.error, o.stopped, vm->countUsedUp, o.text, o.faults});
            // The slice that ended the run is still recorded before leaving, so the final error
            // text, breakpoint or end is part of the comparison.
            if (o.error || o.ended || o.stopped) break;
        }
        return ends;
    }

    // The program runs alike fused and plain-only in slices of 1 to 13 and of 1000; the
    // machine is left fused.
    void expectAlike() {
        // Lengths 1 to 13 make slice ends fall at many different offsets inside fused sequences;
        // 1000 lets most programs run in few slices.
        for (int32_t length : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1000}) {
            // The plain-only trace is the reference and runs first; the fused trace runs second,
            // which leaves plainOnly false and the fused entries built for later fusedAt checks.
            const std::vector<SliceEnd> plain = trace(true, length);
            EXPECT_EQ(trace(false, length), plain) << "slices of " << length;
        }
    }

    // An entry counts as fused only when its handler is neither the plain handler nor
    // RH_UNDECODED; at() throws for an index past the entries.
    bool fusedAt(int32_t index) const {
        const vmRunEntry& e = vm->runForm.entries.at(size_t(index));
        return e.handler != e.plain && e.handler != RH_UNDECODED;
    }
};

// A global INT variable, declared.
int32_t global(VmAsm& a, const char* name) {
    // OP_DECLARE is emitted right away, so loads of the variable do not fail with "UnDIMmed
    // variable" as the cases below that only call var do.
    int32_t v = a.var(name, T::Int());
    a.op(OP_DECLARE, 0, v);
    return v;
}

// s is the sum of i % 7 for i from 1 to 50: seven full cycles of 1+2+3+4+5+6+0 = 21 give 147, and
// 50 % 7 = 1 makes 148.
TEST_F(RunForm, SequencesSplitBySliceEndsRunAlikeAndCountEveryInstruction) {
    // s = 0: for i = 1 to 50: s = s + i % 7: next, as a loop tested at its top.
    int32_t i = global(*a, "i"), s = global(*a, "s");
    a->assign(i, VTP_INT, [&] { a->intConst(1); });
    a->label("top");
    // Index of the loop test's first instruction; test, body and step are each checked below to
    // start a fused sequence.
    int32_t test = a->here();
    a->binary(OP_OP_LESS_EQUAL, VTP_INT, [&] { a->load(i, VTP_INT); }, [&] { a->intConst(50); });
    a->jump(OP_JUMP_FALSE, "out");
    int32_t body = a->here();
    a->assign(s, VTP_INT, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(s, VTP_INT); },
                  [&] { a->binary(OP_OP_MOD, VTP_INT, [&] { a->load(i, VTP_INT); }, [&] { a->intConst(7); }); });
    });
    int32_t step = a->here();
    a->assign(i, VTP_INT, [&] { a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(i, VTP_INT); }, [&] { a->intConst(1); }); });
    a->jump(OP_JUMP, "top");
    a->label("out");
    a->end();

    expectAlike();
    EXPECT_EQ(varWord(s), 148);
    EXPECT_TRUE(fusedAt(test) && fusedAt(body) && fusedAt(step));
    // The increment i = i + 1 is the one expected under the STEP_GLOBAL_INT_PLUS form.
    EXPECT_EQ(vmRunForm::handlerName(vm->runForm.entries[size_t(step)].handler), std::string("STEP_GLOBAL_INT_PLUS"));
}

// Programs whose fused sequences meet a failing check; each runs alike both ways.
TEST_F(RunForm, FailuresInsideSequencesLeaveThePlainRunsState) {
    // One program per case: emit writes it into a fresh assembler, and error is the text a full
    // run must end with.
    struct Case {
        const char* name;
        std::function<void(VmAsm&)> emit;
        const char* error;  // "" when the program ends
    };
    const std::vector<Case> cases = {
        {"a global not yet DIMmed in the second load",
         [](VmAsm& a) {
             // y gets a variable record but no OP_DECLARE, so the load of y, the second load of
             // the sum, fails.
             int32_t x = global(a, "x"), y = a.var("y", T::Int());
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_PLUS, VTP_INT, [&] { a.load(y, VTP_INT); }, [&] { a.intConst(1); }); });
             a.end();
         },
         "UnDIMmed variable"},
        {"an index past the end",
         [](VmAsm& a) {
             // The array is declared with dimension 3 through the pushed 3 and OP_DECLARE; j = 4
             // is one past its last element.
             int32_t arr = a.var("arr", T::Arr(T::Int(), {3})), j = global(a, "j");
             a.intConst(3);
             a.op(OP_PUSH, VTP_INT);
             a.op(OP_DECLARE, 0, arr);
             a.assign(j, VTP_INT, [&] { a.intConst(4); });  // elements 0 to 3
             // The array's address is pushed, j is loaded and the address popped back before
             // OP_ARRAY_INDEX, so the index check fails before any DEREF.
             a.op(OP_LOAD_VAR, 0, arr);
             a.op(OP_PUSH, VTP_INT);
             a.load(j, VTP_INT);
             a.op(OP_POP, VTP_INT);
             a.op(OP_ARRAY_INDEX);
             a.op(OP_DEREF, VTP_INT);
             a.end();
         },
         "Array index out of range"},
        {"a save through address 0",
         [](VmAsm& a) {
             // Address 0 is pushed, 5 is loaded and the address popped back, so OP_SAVE writes 5
             // through address 0.
             a.intConst(0);
             a.op(OP_PUSH, VTP_INT);
             a.intConst(5);
             a.op(OP_POP, VTP_INT);
             a.op(OP_SAVE, VTP_INT);
             a.end();
         },
         "Unset pointer"},
        {"INT division and remainder by a variable 0, skipped",
         [](VmAsm& a) {
             // zero is DIMmed and never assigned; all three divisions by 0 are skipped rather than
             // failing, so the program ends with no error text.
             int32_t x = global(a, "x"), zero = global(a, "zero");
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_DIV, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.load(zero, VTP_INT); }); });
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_MOD, VTP_INT, [&] { a.intConst(7); }, [&] { a.load(zero, VTP_INT); }); });
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_DIV, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.intConst(0); }); });
             a.end();
         },
         ""},
        {"two globals under an operator after a pushed value: INT division by 0, then one not DIMmed",
         [](VmAsm& a) {
             // x = 3, then x = x * x + x / zero with the division skipped, then x * x + (x - y)
             // fails on y, which is never DIMmed.
             int32_t x = global(a, "x"), zero = global(a, "zero"), y = a.var("y", T::Int());
             auto square = [&] { a.binary(OP_OP_TIMES, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.load(x, VTP_INT); }); };
             a.assign(x, VTP_INT, [&] { a.intConst(3); });
             a.assign(x, VTP_INT, [&] {
                 a.binary(OP_OP_PLUS, VTP_INT, square,
                          [&] { a.binary(OP_OP_DIV, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.load(zero, VTP_INT); }); });
             });
             a.assign(x, VTP_INT, [&] {
                 a.binary(OP_OP_PLUS, VTP_INT, square,
                          [&] { a.binary(OP_OP_MINUS, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.load(y, VTP_INT); }); });
             });
             a.end();
         },
         "UnDIMmed variable"},
        {"the most negative INT divided by -1, then its remainder by -1",
         [](VmAsm& a) {
             // Both steps must leave the same value and fault count in the two runs, and neither
             // ends the run with an error text.
             int32_t x = global(a, "x");
             a.assign(x, VTP_INT, [&] { a.intConst(INT32_MIN); });
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_DIV, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.intConst(-1); }); });
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_MOD, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.intConst(-1); }); });
             a.end();
         },
         ""},
        {"an operator popping an empty stack",
         [](VmAsm& a) {
             // OP_POP runs with nothing pushed before it; the expected outcome is the end of the
             // program with no error text, and both runs must agree on the registers it leaves.
             a.intConst(9);
             a.op(OP_POP, VTP_INT);
             a.op(OP_OP_MINUS, VTP_INT);
             a.end();
         },
         ""},
        {"a global not DIMmed as the second operand of an assignment's first operator",
         [](VmAsm& a) {
             // The first operator's right operand, y, is never DIMmed, so the fused multiply fails
             // where the plain one does.
             int32_t x = global(a, "x"), y = a.var("y", T::Int());
             a.assign(x, VTP_INT, [&] { a.binary(OP_OP_TIMES, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.load(y, VTP_INT); }); });
             a.end();
         },
         "UnDIMmed variable"},
        {"a remainder by 0 after a pushed global, skipped, then a target not DIMmed",
         [](VmAsm& a) {
             // x + x % 0 skips its remainder, then the assignment to y fails because y is never
             // DIMmed.
             int32_t x = global(a, "x"), y = a.var("y", T::Int());
             a.assign(x, VTP_INT, [&] {
                 a.binary(OP_OP_PLUS, VTP_INT, [&] { a.load(x, VTP_INT); },
                          [&] { a.binary(OP_OP_MOD, VTP_INT, [&] { a.load(x, VTP_INT); }, [&] { a.intConst(0); }); });
             });
             a.assign(y, VTP_INT, [&] { a.binary(OP_OP_MINUS, VTP_INT, [&] { a.intConst(4); }, [&] { a.load(x, VTP_INT); }); });
             a.end();
         },
         "UnDIMmed variable"},
        {"a global index no variable record can have",
         [](VmAsm& a) {
             // INT32_MAX is past every variable record, which is reported as "Invalid opcode", not
             // as an undimmed variable.
             a.op(OP_LOAD_VAR, 0, INT32_MAX);
             a.op(OP_DEREF, VTP_INT);
             a.end();
         },
         "Invalid opcode"},
        {"a REAL remainder, which no fused form carries",
         [](VmAsm& a) {
             // OP_OP_MOD on VTP_REAL fails with the type error whichever form runs it.
             a.intConst(1);
             a.op(OP_PUSH, VTP_INT);
             a.intConst(2);
             a.op(OP_POP, VTP_INT);
             a.op(OP_OP_MOD, VTP_REAL);
             a.end();
         },
         "Operator cannot be applied to data type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine per case with a data limit of 100000000 and a permanent base of 250000,
        // so no state carries over between cases.
        machine(100000000, 250000);
        c.emit(*a);
        expectAlike();
        // After the traces, one full run checks the final error text; an empty string means the
        // program ended.
        const Outcome o = runToEnd();
        EXPECT_EQ(o.text, c.error);
    }
}

// s$ = s$ + "ab" + i, then s$ = s$ + t$ + x#, as the compiler emits them: the number is
// turned into text after the pop.
void emitStringAppends(VmAsm& a, int32_t s, int32_t t, int32_t i, int32_t x) {
    // Each number variable is paired with the conversion that turns it into text: i with the INT
    // conversion, x with the REAL conversion.
    const std::pair<int32_t, uint8_t> appended[] = {{i, OP_CONV_INT_STRING}, {x, OP_CONV_REAL_STRING}};
    for (const auto& [number, conversion] : appended) {
        // The structured bindings are passed in through init-captures, so the inner lambdas
        // capture plain copies.
        a.assign(s, VTP_STRING, [&, number = number, conversion = conversion] {
            a.binary(OP_OP_PLUS, VTP_STRING, [&] { a.load(s, VTP_STRING); }, [&] {
                // number == i picks the first pass, which appends the constant "ab"; the second
                // appends t$.
                if (number == i)
                    a.str("ab");
                else
                    a.load(t, VTP_STRING);
            });
            // The partial sum is pushed so that loading the number can use the register, then
            // popped back before the conversion and the final string PLUS.
            a.op(OP_PUSH, VTP_STRING);
            a.load(number, number == i ? VTP_INT : VTP_REAL);
            a.op(OP_POP, VTP_STRING);
            a.op(conversion, number == i ? VTP_INT : VTP_REAL);
            a.op(OP_OP_PLUS, VTP_STRING);
        });
    }
}

// The pops in these programs fetch the left operand of a string operator from a string
// pushed just before: the fused forms move it between the string registers.
TEST_F(RunForm, StringOperandsMoveBetweenTheRegistersAsThePushAndPopLeaveThem) {
    struct Case {
        const char* name;
        // Four fields per case: smallStore swaps in a string store too small for the pushes,
        // declareI leaves i undimmed when false, error is the expected final text, text the
        // expected s$.
        bool smallStore;    // room for 30 characters in all
        bool declareI;      // false: i is never DIMmed
        const char* error;  // "" when the program ends
        const char* text;   // s$ at the end
    };
    // Passes for i = 0, 1 and 2 each append "ab" with i and then "t" with 1.5, giving the 21
    // characters of the expected text; the loop stops once i reaches 3.
    const Case cases[] = {
        {"three passes", false, true, "", "ab0t1.5ab1t1.5ab2t1.5"},
        {"a global not DIMmed under the conversion", false, false, "UnDIMmed variable", ""},
        {"a push the store has no room for", true, true, "String too long", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine(100000000, 250000);
        int32_t s = a->var("s", T::Str()), t = a->var("t", T::Str()), i = a->var("i", T::Int()),
                x = a->var("x", T::Real());
        for (int32_t v : {s, t, x}) a->op(OP_DECLARE, 0, v);
        // Without this declaration the first load of i, under the INT conversion, fails.
        if (c.declareI) a->op(OP_DECLARE, 0, i);
        a->assign(t, VTP_STRING, [&] { a->str("t"); });
        a->assign(x, VTP_REAL, [&] { a->realConst(1.5f); });
        a->label("top");
        emitStringAppends(*a, s, t, i, x);
        a->assign(i, VTP_INT, [&] { a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(i, VTP_INT); }, [&] { a->intConst(1); }); });
        a->binary(OP_OP_LESS, VTP_INT, [&] { a->load(i, VTP_INT); }, [&] { a->intConst(3); });
        a->jump(OP_JUMP_TRUE, "top");
        a->end();
        if (c.smallStore) {
            // Each trace restarts the machine: the bounds stay, the slots are cleared.
            vm->strings = vmStore(40, 30);
        }
        expectAlike();
        const Outcome o = runToEnd();
        EXPECT_EQ(o.text, c.error);
        // s$ is read only when the run ended without an error, since a failed run leaves it
        // unfinished.
        if (!o.error) {
            EXPECT_EQ(varString(s), c.text);
        }
    }
    // The forms themselves, where the first appends start.
    machine(100000000, 250000);
    // A fresh machine with all four variables DIMmed and a single pass, so the fused forms at the
    // first appends can be read off by position.
    int32_t s = a->var("s", T::Str()), t = a->var("t", T::Str()), i = a->var("i", T::Int()), x = a->var("x", T::Real());
    for (int32_t v : {s, t, i, x}) a->op(OP_DECLARE, 0, v);
    const int32_t start = a->here();
    emitStringAppends(*a, s, t, i, x);
    a->end();
    // Fused mode must be on for the run to build the fused entries that fusedAt inspects.
    vm->plainOnly = false;
    runToEnd();
    std::vector<std::string> names;
    // Names of every fused entry between the first append and the end are collected; only their
    // presence is checked below, not their positions.
    for (int32_t k = start; k < a->here(); ++k)
        if (fusedAt(k)) names.push_back(vmRunForm::handlerName(vm->runForm.entries[size_t(k)].handler));
    for (const char* form : {"STRING_AND_CONST", "STRING_AND_GLOBAL_INT_TEXT", "STRING_AND_GLOBAL_STRING",
                             "STRING_AND_GLOBAL_REAL_TEXT"})
        EXPECT_NE(std::find(names.begin(), names.end(), form), names.end()) << form;
}

TEST_F(RunForm, TheFirstOperatorOfAnExpressionIsFusedWithThePushesBeforeIt) {
    // t = x * x - y * y + c; u = 2 * x * y + c; s = s + x * (y % 7); w = s * x - y / 3, as the
    // compiler emits them.
    int32_t x = global(*a, "x"), y = global(*a, "y"), c = global(*a, "c"), t = global(*a, "t"), u = global(*a, "u"),
            s = global(*a, "s"), w = global(*a, "w");
    // With x = 5, y = 3 and c = 1: t = 25 - 9 + 1 = 17, u = 2 * 5 * 3 + 1 = 31, s = 0 + 5 * (3 %
    // 7) = 15 and w = 15 * 5 - 3 / 3 = 74.
    a->assign(x, VTP_INT, [&] { a->intConst(5); });
    a->assign(y, VTP_INT, [&] { a->intConst(3); });
    a->assign(c, VTP_INT, [&] { a->intConst(1); });
    auto product = [&](int32_t l, int32_t r) {
        return [&, l, r] { a->binary(OP_OP_TIMES, VTP_INT, [&] { a->load(l, VTP_INT); }, [&] { a->load(r, VTP_INT); }); };
    };
    // Shadows the free function global inside this test: it returns an emitter that loads v as an
    // INT.
    auto global = [&](int32_t v) { return [&, v] { a->load(v, VTP_INT); }; };
    // The first instruction of t's assignment, where the address push, the load of x and the first
    // product x * x are expected as one form.
    const int32_t first = a->here();
    a->assign(t, VTP_INT, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, [&] { a->binary(OP_OP_MINUS, VTP_INT, product(x, x), product(y, y)); }, global(c));
    });
    const int32_t second = a->here();
    a->assign(u, VTP_INT, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, [&] {
            a->binary(OP_OP_TIMES, VTP_INT, [&] {
                a->binary(OP_OP_TIMES, VTP_INT, [&] { a->intConst(2); }, global(x));
            }, global(y));
        }, global(c));
    });
    const int32_t third = a->here() + 5;  // after s's address and value are pushed
    a->assign(s, VTP_INT, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, global(s), [&] {
            a->binary(OP_OP_TIMES, VTP_INT, global(x),
                      [&] { a->binary(OP_OP_MOD, VTP_INT, global(y), [&] { a->intConst(7); }); });
        });
    });
    const int32_t fourth = a->here() + 9;  // after the product s * x
    a->assign(w, VTP_INT, [&] {
        a->binary(OP_OP_MINUS, VTP_INT, product(s, x),
                  [&] { a->binary(OP_OP_DIV, VTP_INT, global(y), [&] { a->intConst(3); }); });
    });
    a->end();
    expectAlike();
    EXPECT_EQ(varWord(t), 17);
    EXPECT_EQ(varWord(u), 31);
    EXPECT_EQ(varWord(s), 15);
    EXPECT_EQ(varWord(w), 74);
    const std::pair<int32_t, const char*> forms[] = {{first, "PUSH_ADDRESS_AND_GLOBAL_OP_GLOBAL_INT_TIMES"},
                                                     {second, "PUSH_ADDRESS_AND_CONST_OP_GLOBAL_INT_TIMES"},
                                                     {third, "PUSH_GLOBAL_AND_GLOBAL_OP_CONST_INT_MOD"},
                                                     {fourth, "PUSH_GLOBAL_OP_CONST_INT_DIV"}};
    // Each recorded index must carry exactly the named handler, so a change in how sequences are
    // cut shows up here.
    for (const auto& [index, name] : forms)
        EXPECT_EQ(vmRunForm::handlerName(vm->runForm.entries[size_t(index)].handler), std::string(name));
}

TEST_F(RunForm, TheSecondOfTwoProductsOfGlobalsIsFusedWithThePushOfTheFirst) {
    // r# = x# * x# + y# * y#: the second product is fused with the push of the first.
    int32_t x = a->var("x", T::Real()), y = a->var("y", T::Real()), r = a->var("r", T::Real());
    for (int32_t v : {x, y, r}) a->op(OP_DECLARE, 0, v);
    // 1.5 * 1.5 + (-2) * (-2) = 2.25 + 4 = 6.25, exact in float, so the bit pattern of r can be
    // compared directly.
    a->assign(x, VTP_REAL, [&] { a->realConst(1.5f); });
    a->assign(y, VTP_REAL, [&] { a->realConst(-2.0f); });
    auto square = [&](int32_t v) {
        return [&, v] { a->binary(OP_OP_TIMES, VTP_REAL, [&] { a->load(v, VTP_REAL); }, [&] { a->load(v, VTP_REAL); }); };
    };
    const int32_t sum = a->here() + 2;  // after the target's address is pushed
    a->assign(r, VTP_REAL, [&] { a->binary(OP_OP_PLUS, VTP_REAL, square(x), square(y)); });
    a->end();
    expectAlike();
    EXPECT_EQ(varWord(r), realBits(6.25f));
    // Seven instructions past sum, after the first product's code, is where the expected fused
    // form starts.
    const int32_t push = sum + 7;
    EXPECT_EQ(vmRunForm::handlerName(vm->runForm.entries[size_t(push)].handler),
              std::string("PUSH_GLOBAL_OP_GLOBAL_REAL_TIMES"));
}

TEST_F(RunForm, AJumpIntoTheMiddleOfASequenceRunsOnFromThere) {
    // x = x + 5, three times: the first pass runs the fused update from its start, the
    // others push the address themselves and jump to its third instruction.
    int32_t x = global(*a, "x"), n = global(*a, "n");
    // n counts down from 3; the loop leaves at n = 0 after three updates, so x ends at 3 * 5 = 15.
    a->assign(n, VTP_INT, [&] { a->intConst(3); });
    a->label("again");
    a->load(n, VTP_INT);
    a->jump(OP_JUMP_FALSE, "out");
    // Only the first pass sees n = 3 and jumps to update; the others take the path that pushes x's
    // address itself.
    a->binary(OP_OP_EQUAL, VTP_INT, [&] { a->load(n, VTP_INT); }, [&] { a->intConst(3); });
    a->jump(OP_JUMP_TRUE, "update");
    // These two instructions repeat update's first two, so entering at middle finds the same
    // address on the stack as a run through update.
    a->op(OP_LOAD_VAR, 0, x);
    a->op(OP_PUSH, VTP_INT);
    a->jump(OP_JUMP, "middle");
    a->label("update");
    const int32_t update = a->here();
    a->op(OP_LOAD_VAR, 0, x);
    a->op(OP_PUSH, VTP_INT);
    a->label("middle");
    a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(x, VTP_INT); }, [&] { a->intConst(5); });
    a->op(OP_POP, VTP_INT);
    a->op(OP_SAVE, VTP_INT);
    a->assign(n, VTP_INT, [&] { a->binary(OP_OP_MINUS, VTP_INT, [&] { a->load(n, VTP_INT); }, [&] { a->intConst(1); }); });
    a->jump(OP_JUMP, "again");
    a->label("out");
    a->end();
    expectAlike();
    EXPECT_EQ(varWord(x), 15);
    // update + 2 is middle, the first instruction after the address push, where the second path
    // enters.
    EXPECT_TRUE(fusedAt(update) && fusedAt(update + 2)) << "the update and the sequence inside it, both fused";
}

TEST_F(RunForm, ABreakpointPatchedInsideASequenceStopsOnItsInstruction) {
    int32_t x = global(*a, "x");
    a->label("top");
    int32_t sequence = a->here();
    a->assign(x, VTP_INT, [&] { a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(x, VTP_INT); }, [&] { a->intConst(1); }); });
    a->jump(OP_JUMP, "top");
    a->end();
    vm->plainOnly = false;
    vm->restart();
    // 100 instructions: the declaration plus nine passes of 11 (ten for the assignment, one for
    // the jump), ending back at sequence with x = 9.
    Outcome o = slice(1 + 9 * 11);  // the declaration and nine fused passes
    ASSERT_EQ(o.ip, sequence);
    ASSERT_TRUE(fusedAt(sequence));
    EXPECT_EQ(varWord(x), 9);

    // The DEREF of x inside the fused pass: the next pass stops on it, x not yet changed.
    vm->patchOpcode(sequence + 3);
    // The pass runs the address load, the push and the load of x, and stops before the patched
    // DEREF.
    o = slice(1000);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.ip, sequence + 3);
    EXPECT_EQ(varWord(x), 9);

    // Resumed as the IDE resumes: patches out, the stopped instruction first, and the
    // fused form is back.
    vm->clearPatchedOpcodes();
    // With the patches cleared, one instruction runs the stopped DEREF itself, moving ip to
    // sequence + 4 inside the sequence.
    o = slice(1);
    EXPECT_EQ(o.ip, sequence + 4);
    slice(1000);
    EXPECT_TRUE(fusedAt(sequence));
    // About 90 more passes run in 1000 instructions, so any value above 20 shows the fused loop
    // went on updating x.
    EXPECT_GT(varWord(x), 20);
}

TEST_F(RunForm, FollowsCodeAppendedCutAndWrittenDirectly) {
    int32_t x = global(*a, "x");
    a->assign(x, VTP_INT, [&] { a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(x, VTP_INT); }, [&] { a->intConst(1); }); });
    // Five back from the assignment's end is the LOAD_CONST of the 1: address, push, load, DEREF
    // and push come before it.
    const int32_t constant = a->here() - 5;
    a->end();
    runToEnd();
    EXPECT_EQ(varWord(x), 1);

    // An operand written straight into the code after it ran.
    ASSERT_EQ(vm->code[size_t(constant)].opcode, OP_LOAD_CONST);
    // The operand is changed in place, with no call to tell the machine.
    vm->code[size_t(constant)].operand = 41;
    runToEnd();
    // 41 rather than 42 shows the run starts over with x at 0 and uses the new operand, not a
    // fused copy of the old constant.
    EXPECT_EQ(varWord(x), 41);

    // Evaluation code appended after the program, run, and cut away again.
    const vmState saved = vm->saveState();
    const size_t programSize = vm->code.size();
    const int32_t start = a->here();
    a->binary(OP_OP_TIMES, VTP_INT, [&] { a->load(x, VTP_INT); }, [&] { a->intConst(2); });
    a->end();
    vm->ip = start;
    slice(1000);
    // x is 41, so x * 2 leaves 82 in reg.
    EXPECT_EQ(vm->reg, 82);
    vm->restoreState(saved);
    EXPECT_EQ(vm->code.size(), programSize);
    runToEnd();
    // After the cut and a rerun, the run form holds no more than one entry past the program, so it
    // does not keep the appended entries.
    EXPECT_EQ(vm->runForm.entries.size(), programSize + 1);
    EXPECT_EQ(varWord(x), 41);
}

TEST_F(RunForm, SwitchingToPlainOnlyBetweenSlicesKeepsTheCount) {
    int32_t x = global(*a, "x");
    a->label("top");
    a->assign(x, VTP_INT, [&] { a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(x, VTP_INT); }, [&] { a->intConst(1); }); });
    a->binary(OP_OP_LESS, VTP_INT, [&] { a->load(x, VTP_INT); }, [&] { a->intConst(100); });
    a->jump(OP_JUMP_TRUE, "top");
    a->end();
    vm->restart();
    uint64_t executed = 0;
    for (int i = 0; !vm->programEnded(); ++i) {
        // Odd-numbered slices run plain-only; since 7 does not divide a pass of 17, the switches
        // land at varying offsets inside passes.
        vm->plainOnly = i % 2 == 1;
        const uint64_t before = vm->instructionsExecuted;
        slice(7);
        executed += vm->instructionsExecuted - before;
    }
    EXPECT_EQ(varWord(x), 100);
    // A pass is the ten-instruction assignment, the six-instruction comparison and the jump; x
    // goes from 0 to 100 in 100 passes.
    EXPECT_EQ(executed, 1u + 100u * 17u) << "the declaration and 100 passes of 17, up to the end";
}

TEST_F(RunForm, CountUsedUpTellsHowTheSliceEnded) {
    int32_t x = global(*a, "x");
    a->assign(x, VTP_INT, [&] { a->intConst(1); });
    a->op(OP_TIMESHARE);
    a->assign(x, VTP_INT, [&] { a->intConst(2); });
    a->end();
    vm->restart();
    // Three of the five instructions of the first assignment run, so the slice ends because its
    // count ran out.
    slice(3);
    EXPECT_TRUE(vm->countUsedUp);
    // The two remaining instructions and the time-share run, which ends the slice well before
    // 1000.
    slice(1000);
    EXPECT_FALSE(vm->countUsedUp) << "the time-share ended it";
    slice(5);
    EXPECT_TRUE(vm->countUsedUp) << "the five instructions of the assignment";
    slice(5);
    EXPECT_FALSE(vm->countUsedUp) << "the end";
    EXPECT_TRUE(vm->programEnded());
}

TEST_F(RunForm, AnIpOutsideTheCodeFailsThereOnceTheCountReachesIt) {
    a->op(OP_JUMP, 0, 1000);
    a->end();
    vm->restart();
    Outcome o = slice(1);
    EXPECT_FALSE(o.error);
    EXPECT_EQ(o.ip, 1000);
    EXPECT_TRUE(vm->countUsedUp);
    // The failure at ip 1000 counts as an instruction: the jump and the failed fetch make 2.
    o = slice(5);
    EXPECT_EQ(o.text, "Invalid opcode");
    EXPECT_EQ(o.ip, 1000);
    EXPECT_EQ(vm->instructionsExecuted, 2u);
}

}  // namespace

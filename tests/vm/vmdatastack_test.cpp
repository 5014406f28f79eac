// Data and stack opcodes on hand-assembled programs: loads, stores, strings, arrays and
// their headers, allocation, DATA reading and the register swap.
#include <climits>

#include "tests/vm/vmfixture.h"

namespace {

class DataOpcodes : public VmFixture {
protected:
    // Pushes the bounds (outermost first) and declares the variable, as DIM does.
    void dim(int32_t variable, std::initializer_list<int32_t> bounds) {
        // Bounds go onto the stack outermost first, and OP_DECLARE pops them to size the variable.
        for (int32_t b : bounds) {
            a->intConst(b);
            a->op(OP_PUSH, VTP_INT);
        }
        a->op(OP_DECLARE, 0, variable);
    }
    // reg := address of element index of the array whose address is in reg.
    void index(int32_t i) {
        // The array address in reg is saved while the index is loaded and then popped into reg2,
        // so OP_ARRAY_INDEX sees the address in reg2 and the index in reg.
        a->op(OP_PUSH, VTP_INT);
        a->intConst(i);
        a->op(OP_POP, VTP_INT);
        a->op(OP_ARRAY_INDEX);
    }
    // data[reg] := value (saved around the value's evaluation on the stack)
    template <class Emit>
    void storeAtReg(int8_t type, Emit value) {
        // The target address is saved while the value is evaluated, then popped into reg2, where
        // OP_SAVE writes reg or regString.
        a->op(OP_PUSH, VTP_INT);
        value();
        a->op(OP_POP, VTP_INT);
        a->op(OP_SAVE, type);
    }
};

TEST_F(DataOpcodes, LoadsAndDereferences) {
    int32_t i = a->var("i", T::Int()), r = a->var("r", T::Real()), f = a->var("f", vmValType(VTP_FUNC_PTR));
    int32_t s = a->var("s", T::Str()), never = a->var("never", T::Str());
    for (int32_t v : {i, r, f, s, never}) a->op(OP_DECLARE, 0, v);
    a->assign(i, VTP_INT, [&] { a->intConst(-12); });
    a->assign(r, VTP_REAL, [&] { a->realConst(2.5f); });
    a->assign(f, VTP_FUNC_PTR, [&] { a->intConst(3); });
    a->assign(s, VTP_STRING, [&] { a->str("hello"); });
    // never is declared but never assigned, and reading it must not give it a string slot (see the
    // last check).
    a->load(never, VTP_STRING);  // a STRING word of 0 reads as ""
    a->op(OP_PUSH, VTP_STRING);
    a->load(s, VTP_STRING);
    // POP moves the pushed "" into reg2String and leaves "hello" in regString.
    a->op(OP_POP, VTP_STRING);
    a->load(r, VTP_REAL);
    a->op(OP_PUSH, VTP_INT);
    a->load(i, VTP_INT);
    a->op(OP_POP, VTP_INT);
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(vm->reg, -12);
    // reg2 holds the raw float bits of r, left there by the integer pop.
    EXPECT_EQ(bitsReal(vm->reg2), 2.5f);
    EXPECT_EQ(vm->regString, "hello");
    EXPECT_EQ(vm->reg2String, "");
    EXPECT_EQ(varWord(f), 3);
    EXPECT_EQ(varWord(never), 0);  // reading gave it no slot
    EXPECT_EQ(varString(s), "hello");
}

TEST_F(DataOpcodes, LoadConstantTouchesOneRegister) {
    a->intConst(5);
    a->str("text");
    a->end();
    runToEnd();
    EXPECT_EQ(vm->reg, 5);
    EXPECT_EQ(vm->regString, "text");
    // "text" is the first string constant, so it gets index 0.
    EXPECT_EQ(vm->code[1].operand, 0);  // the string-constant index
}

TEST_F(DataOpcodes, SavingAStringReusesTheWordsSlot) {
    int32_t s = a->var("s", T::Str());
    a->op(OP_DECLARE, 0, s);
    a->assign(s, VTP_STRING, [&] { a->str("first"); });
    // OP_TIMESHARE ends the slice here, so the test can look between the two assignments.
    a->op(OP_TIMESHARE);
    a->assign(s, VTP_STRING, [&] { a->str("second"); });
    a->end();
    vm->restart();
    slice(1000);
    int32_t slot = varWord(s);
    EXPECT_NE(slot, 0);
    EXPECT_EQ(varString(s), "first");
    Outcome o = slice(1000);
    EXPECT_TRUE(o.ended);
    // The second save writes into the slot the first one took instead of taking a new one.
    EXPECT_EQ(varWord(s), slot);
    EXPECT_EQ(varString(s), "second");
    checkNoLeaks();
}

TEST_F(DataOpcodes, PushedStringsTravelInSlotsFreedByPop) {
    a->str("x");
    a->op(OP_PUSH, VTP_STRING);
    a->op(OP_TIMESHARE);
    a->op(OP_POP, VTP_STRING);
    a->end();
    vm->restart();
    slice(1000);
    ASSERT_EQ(vm->valueStack.size(), 1u);
    // On the value stack a pushed string is only the handle of its slot.
    int32_t slot = vm->valueStack.values.back();
    EXPECT_TRUE(vm->strings.isValid(slot));
    EXPECT_EQ(vm->strings.text(slot), "x");
    slice(1000);
    EXPECT_EQ(vm->reg2String, "x");
    EXPECT_FALSE(vm->strings.isValid(slot));
    // After the pop frees the pushed slot, one slot is left in use.
    EXPECT_EQ(vm->strings.inUseCount(), 1);
}

TEST_F(DataOpcodes, SwapExchangesBothPairs) {
    a->intConst(1);
    a->op(OP_PUSH, VTP_INT);
    a->str("left");
    a->op(OP_PUSH, VTP_STRING);
    a->intConst(2);
    a->str("right");
    a->op(OP_POP, VTP_STRING);
    a->op(OP_POP, VTP_INT);
    // Before the swap reg=2, reg2=1, regString="right" and reg2String="left"; both pairs are
    // exchanged.
    a->op(OP_SWAP);
    a->end();
    runToEnd();
    EXPECT_EQ(vm->reg, 1);
    EXPECT_EQ(vm->reg2, 2);
    EXPECT_EQ(vm->regString, "left");
    EXPECT_EQ(vm->reg2String, "right");
}

TEST_F(DataOpcodes, DeclaredArraysHaveHeadersOutermostFirst) {
    int32_t v = a->var("a", T::Arr(T::Int(), {0, 0}));
    // A bound b gives b+1 elements, so bounds 3 and 4 give 4 outer elements of 5 inner ones.
    dim(v, {3, 4});  // DIM a(3)(4): 4 elements of 5
    a->op(OP_LOAD_VAR, 0, v);
    index(2);
    index(3);
    a->end();
    ASSERT_TRUE(runToEnd().ended);
    const vmValType& t = vm->variables.variables[size_t(v)].type;
    // The type stores dimensions innermost first, the reverse of the push order.
    EXPECT_EQ(t.dims[0], 5);  // innermost
    EXPECT_EQ(t.dims[1], 4);
    int32_t at = varAddress(v);
    EXPECT_EQ(at, vm->data.permanentBase);
    // Outer header 2 words, plus 4 elements of 7 words (2-word inner header plus 5 ints) = 30.
    EXPECT_EQ(vm->data.words.size(), size_t(at + 30));  // (1*5+2)*4+2
    // Each header holds the element count, then the element size in words.
    EXPECT_EQ(word(at), 4);
    EXPECT_EQ(word(at + 1), 7);
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(word(at + 2 + 7 * e), 5);
        EXPECT_EQ(word(at + 3 + 7 * e), 1);
    }
    // Skips the outer header and two 7-word elements, then the inner header and three ints.
    EXPECT_EQ(vm->reg, at + 2 + 2 * 7 + 2 + 3);
}

TEST_F(DataOpcodes, ArrayIndexBounds) {
    struct Row {
        int32_t bound, index;
        bool ok;
    };
    // Bound 0 allows only index 0 and bound 4 allows 0 to 4; negative indexes, INT_MIN included,
    // must be caught too.
    const Row rows[] = {{0, 0, true}, {0, 1, false}, {4, 4, true}, {4, 5, false}, {4, -1, false}, {4, INT_MIN, false}};
    for (const Row& r : rows) {
        // Each row assembles and runs its own program on the machine set up here.
        machine(100000, 1000);
        int32_t v = a->var("a", T::Arr(T::Int(), {0}));
        dim(v, {r.bound});
        a->op(OP_LOAD_VAR, 0, v);
        index(r.index);
        a->end();
        Outcome o = runToEnd();
        EXPECT_EQ(o.error, !r.ok) << r.bound << " " << r.index;
        if (!r.ok) {
            EXPECT_EQ(o.text, "Array index out of range");
        }
    }
}

TEST_F(DataOpcodes, StructureFieldsAndArraysInside) {
    vmTypeLibrary& lib = vm->typeLibrary;
    lib.newStructure("rec");
    lib.newField("n", T::Int());
    lib.newField("list", T::Arr(T::Str(), {3}));
    lib.newField("tail", T::Real());
    int32_t v = a->var("r", T::Arr(T::Struct(0), {0}));
    // In a type a size is an element count: the 3-string list takes 2 header words plus 3, so a
    // record is 1 + 5 + 1 = 7 words, and bound 1 gives two records.
    dim(v, {1});  // two records of 1 + 5 + 1 words
    a->op(OP_LOAD_VAR, 0, v);
    index(1);
    // Skips the one-word n field to reach the list's header.
    a->op(OP_ADD_CONST, 0, 1);  // .list
    index(2);
    storeAtReg(VTP_STRING, [&] { a->str("deep"); });
    a->end();
    ASSERT_TRUE(runToEnd().ended);
    int32_t at = varAddress(v);
    EXPECT_EQ(word(at), 2);
    EXPECT_EQ(word(at + 1), 7);
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(word(at + 2 + 7 * e + 1), 3);  // the string list's header
        EXPECT_EQ(word(at + 2 + 7 * e + 2), 1);
    }
    // Outer header 2, record 0 is 7, then n 1, the list header 2 and index 2.
    EXPECT_EQ(vm->strings.text(word(at + 2 + 7 + 1 + 2 + 2)), "deep");
}

TEST_F(DataOpcodes, AllocWritesHeadersAndKeepsTheTableType) {
    int32_t ti = a->type(T::Arr(T::Int(), {0, 0}));
    a->intConst(1);
    a->op(OP_PUSH, VTP_INT);
    a->intConst(2);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_ALLOC, 0, ti);
    a->end();
    ASSERT_TRUE(runToEnd().ended);
    // With no variables the allocation starts at the permanent base.
    EXPECT_EQ(vm->reg, vm->data.permanentBase);
    EXPECT_EQ(word(vm->reg), 2);
    EXPECT_EQ(word(vm->reg + 1), 5);
    // Sizes 1 and 2 give 2 outer elements of 2 + 3 words each, 12 words in all.
    EXPECT_EQ(word(vm->reg + 2), 3);
    EXPECT_EQ(vm->typeTable[size_t(ti)].dims[0], 0);  // sizes went into a copy
    EXPECT_EQ(vm->data.words.size(), size_t(vm->reg + 12));
}

TEST_F(DataOpcodes, DeclareChecksRedimBeforePoppingSizes) {
    int32_t v = a->var("a", T::Arr(T::Int(), {0}));
    dim(v, {2});
    a->intConst(7);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_DECLARE, 0, v);
    a->end();
    EXPECT_EQ(runToEnd().text, "ReDIMmed variable");
    // The ReDIM error comes before the sizes are popped, so the pushed 7 is still on the stack.
    EXPECT_EQ(vm->valueStack.size(), 1u);
}

// A pointer declares one word and pops nothing, leaving the 7 for the explicit POP into reg2.
TEST_F(DataOpcodes, PointerVariablesPopNoSizes) {
    int32_t p = a->var("p", T::Ptr(T::Arr(T::Int(), {0})));
    a->intConst(7);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_DECLARE, 0, p);
    a->op(OP_POP, VTP_INT);
    a->end();
    ASSERT_TRUE(runToEnd().ended);
    EXPECT_EQ(vm->reg2, 7);
    EXPECT_EQ(vm->data.words.size(), size_t(vm->data.permanentBase + 1));
}

TEST_F(DataOpcodes, DataReading) {
    struct Row {
        int32_t elementType;
        int32_t value;  // for STRING: index into the texts below
        int8_t readAs;
        int32_t reg;
        const char* text;   // regString, or nullptr
        const char* error;  // or nullptr
    };
    const char* texts[] = {"seven"};
    // REAL to INT drops the fraction toward zero (2.75 gives 2, -2.75 gives -2), 5e9 is out of
    // range and reads as INT_MIN, and numbers read as STRING are formatted as text.
    const Row rows[] = {
        {VTP_INT, 7, VTP_INT, 7, nullptr, nullptr},
        {VTP_REAL, realBits(2.75f), VTP_INT, 2, nullptr, nullptr},
        {VTP_REAL, realBits(-2.75f), VTP_INT, -2, nullptr, nullptr},
        {VTP_REAL, realBits(5e9f), VTP_INT, INT_MIN, nullptr, nullptr},
        {VTP_INT, 3, VTP_REAL, realBits(3.0f), nullptr, nullptr},
        {VTP_REAL, realBits(0.5f), VTP_REAL, realBits(0.5f), nullptr, nullptr},
        {VTP_INT, -4, VTP_STRING, 0, "-4", nullptr},
        {VTP_REAL, realBits(0.5f), VTP_STRING, 0, "0.5", nullptr},
        {VTP_STRING, 0, VTP_STRING, 0, "seven", nullptr},
        {VTP_STRING, 0, VTP_INT, 0, nullptr, "Expected to READ a number, got a text string instead"},
        {VTP_STRING, 0, VTP_REAL, 0, nullptr, "Expected to READ a number, got a text string instead"},
    };
    for (const Row& r : rows) {
        machine(100000, 1000);
        if (r.elementType == VTP_STRING)
            a->dataString(texts[r.value]);
        else
            a->data(r.elementType, r.value);
        a->op(OP_DATA_READ, r.readAs);
        a->end();
        Outcome o = runToEnd();
        // The DATA position moves forward even when the element has the wrong type.
        EXPECT_EQ(vm->dataReadPosition, 1);  // used up even when the read fails
        if (r.error) {
            EXPECT_EQ(o.text, r.error);
            continue;
        }
        ASSERT_TRUE(o.ended) << o.text;
        if (r.text)
            EXPECT_EQ(vm->regString, r.text);
        else
            EXPECT_EQ(vm->reg, r.reg);
    }
}

TEST_F(DataOpcodes, DataRunsOutAndResets) {
    a->data(VTP_INT, 1);
    a->dataString("two");
    a->data(VTP_INT, 3);
    a->op(OP_DATA_READ, VTP_INT);
    a->op(OP_DATA_READ, VTP_INT);  // fails on the text, then the next READ goes on
    a->op(OP_DATA_READ, VTP_INT);
    a->op(OP_DATA_READ, VTP_INT);  // out of DATA
    // Moves the read position back to element 1, so the STRING read gets "two".
    a->op(OP_DATA_RESET, 0, 1);
    a->op(OP_DATA_READ, VTP_STRING);
    a->end();
    vm->restart();
    // ip 1 is the failing second READ; the test steps past it with ip++ to go on.
    Outcome o = slice(1000);
    EXPECT_EQ(o.ip, 1);
    EXPECT_EQ(o.text, "Expected to READ a number, got a text string instead");
    vm->ip++;
    o = slice(1000);
    EXPECT_EQ(vm->reg, 3);
    EXPECT_EQ(o.ip, 3);
    EXPECT_EQ(o.text, "Out of DATA");
    // The failed read at the end does not move the position past the last element.
    EXPECT_EQ(vm->dataReadPosition, 3);
    vm->ip++;
    o = slice(1000);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(vm->regString, "two");
}

TEST_F(DataOpcodes, StringExpressionsLeaveNoSlotBehind) {
    int32_t s = a->var("s", T::Str()), t = a->var("t", T::Str());
    a->op(OP_DECLARE, 0, s);
    a->op(OP_DECLARE, 0, t);
    a->assign(s, VTP_STRING, [&] { a->str("a"); });
    a->label("loop");
    a->assign(t, VTP_STRING, [&] {
        a->binary(OP_OP_PLUS, VTP_STRING, [&] { a->load(s, VTP_STRING); }, [&] { a->load(t, VTP_STRING); });
    });
    a->load(t, VTP_STRING);
    a->op(OP_PUSH, VTP_STRING);
    a->str("aaaa");
    a->op(OP_POP, VTP_STRING);
    // t grows from "" through "a", "aa" and "aaa" to "aaaa", where "aaaa" < "aaaa" is false and
    // the loop ends.
    a->op(OP_OP_LESS, VTP_STRING);
    a->jump(OP_JUMP_TRUE, "loop");
    a->end();
    Outcome o = runToEnd();  // checks that only s and t hold slots
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varString(t), "aaaa");
}

TEST_F(DataOpcodes, CopyingStringArraysInAProgramLeaksNothing) {
    int32_t x = a->var("x", T::Arr(T::Str(), {0})), y = a->var("y", T::Arr(T::Str(), {0}));
    // OP_COPY takes the by-reference form of the array type from the type table.
    int32_t copyType = a->type(T::Ref(T::Arr(T::Str(), {0})));
    dim(x, {2});
    dim(y, {2});
    auto set = [&](int32_t v, int32_t i, const char* text) {
        a->op(OP_LOAD_VAR, 0, v);
        index(i);
        storeAtReg(VTP_STRING, [&] { a->str(text); });
    };
    auto copy = [&] {  // y = x
        a->op(OP_LOAD_VAR, 0, y);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_LOAD_VAR, 0, x);
        a->op(OP_POP, VTP_INT);
        // y's address arrives in reg2 and x's in reg, so the data is copied from x into y.
        a->op(OP_COPY, 0, copyType);
    };
    set(x, 0, "zero");
    set(x, 2, "two");
    set(y, 1, "old");
    copy();
    // The second copy overwrites strings the first one placed, the case where old slots must be
    // released.
    copy();
    set(y, 2, "changed");
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    int32_t xa = varAddress(x), ya = varAddress(y);
    EXPECT_EQ(vm->strings.text(word(ya + 2)), "zero");
    // y(1) held "old" but is overwritten by x(1), which was never set.
    EXPECT_EQ(vm->strings.text(word(ya + 3)), "");
    EXPECT_EQ(vm->strings.text(word(ya + 4)), "changed");
    // Writing y(2) leaves x(2) alone, so the copy holds its own strings.
    EXPECT_EQ(vm->strings.text(word(xa + 4)), "two");
}

TEST_F(DataOpcodes, CopyingRecordsWithArraysInAProgram) {
    vmTypeLibrary& lib = vm->typeLibrary;
    lib.newStructure("rec");
    lib.newField("name", T::Str());
    lib.newField("scores", T::Arr(T::Int(), {3}));
    int32_t r = a->var("r", T::Struct(0)), q = a->var("q", T::Struct(0));
    a->op(OP_DECLARE, 0, r);
    a->op(OP_DECLARE, 0, q);
    a->op(OP_LOAD_VAR, 0, r);
    storeAtReg(VTP_STRING, [&] { a->str("ann"); });
    a->op(OP_LOAD_VAR, 0, r);
    a->op(OP_ADD_CONST, 0, 1);
    index(2);
    storeAtReg(VTP_INT, [&] { a->intConst(77); });
    a->op(OP_LOAD_VAR, 0, q);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_LOAD_VAR, 0, r);
    a->op(OP_POP, VTP_INT);
    a->op(OP_COPY, 0, a->type(T::Ref(T::Struct(0))));
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varString(q), "ann");
    // q gets its own string slot rather than sharing r's.
    EXPECT_NE(varWord(q), varWord(r));
    EXPECT_EQ(varWord(q, 1), 3);  // header copied with the value
    // After name (1 word) and the scores header (2), element 2 sits at offset 5.
    EXPECT_EQ(varWord(q, 1 + 2 + 2), 77);
}

}  // namespace

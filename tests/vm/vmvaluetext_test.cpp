// The value text of watches and hints: basic values, arrays, structures and pointers, the
// character budget, and values that lead outside the data memory.
#include "tests/vm/vmfixture.h"
#include "vm/vmbaddataread.h"

namespace {

// Gives the machine globals of every value kind. rec and node are structures 0 and 1, declared in
// SetUp before the globals that use them. The int32_t members hold the handles that a->var
// returns.
class ValueText : public VmFixture {
protected:
    // rec { n, s$, l(2) }, node { v, next -> node }
    vmValType rec = T::Struct(0), node = T::Struct(1);
    int32_t i = 0, r = 0, s = 0, list = 0, grid = 0, g = 0, recs = 0, p = 0, pp = 0, first = 0, second = 0, big = 0;

    // Fills every global with known values. p holds the address of i and pp the address of p;
    // first.next points at second, and second.next stays 0, the unset pointer.
    void SetUp() override {
        machine(100000, 1000);
        vmTypeLibrary& lib = vm->typeLibrary;
        // Offsets in rec: n at 0, s at 1, and l at 2, whose 2 header words put its elements at 4
        // to 6. In node, v is at 0 and next at 1.
        lib.newStructure("rec");
        lib.newField("n", T::Int());
        lib.newField("s", T::Str());
        lib.newField("l", T::Arr(T::Int(), {3}));
        lib.newStructure("node");
        lib.newField("v", T::Int());
        lib.newField("next", T::Ptr(node));
        i = global("i", T::Int());
        r = global("r", T::Real());
        s = global("s", T::Str());
        list = global("list", T::Arr(T::Int(), {3}));
        grid = global("grid", T::Arr(T::Int(), {2, 2}));
        g = global("g", rec);
        recs = global("recs", T::Arr(rec, {2}));
        p = global("p", T::Ptr(T::Int()));
        pp = global("pp", T::Ptr(T::Ptr(T::Int())));
        first = global("first", node);
        second = global("second", node);
        big = global("big", T::Arr(T::Int(), {300}));
        // The program is ended and the machine restarted before each variable allocates its
        // storage; every set below writes into that storage, so it must come after.
        a->end();
        vm->restart();
        for (vmVariable& v : vm->variables.variables) v.allocate(vm->data, lib);

        set(i, 42);
        set(r, realBits(2.5f));
        setText(s, "hi");
        // Array elements start after the two header words.
        for (int k = 0; k < 3; ++k) set(list, 10 + k, 2 + k);
        // Element k of the 2 by 2 grid comes after 2 outer header words, then row k/2 of 4 words,
        // then that row's own 2-word header, then column k%2. For k = 3 that is 2+4+2+1 = 9.
        for (int k = 0; k < 4; ++k) set(grid, k + 1, 2 + (k / 2) * 4 + 2 + k % 2);  // rows of 2 + 2 words
        set(g, 1);
        setText(g, "x", 1);
        for (int k = 0; k < 3; ++k) set(g, 7 + k, 2 + 2 + k);
        set(p, varAddress(i));
        set(pp, varAddress(p));
        set(first, 1);
        set(first, varAddress(second), 1);
        set(second, 2);
        // big holds 100 to 399, all three digits wide, which the budget test counts on.
        for (int k = 0; k < 300; ++k) set(big, 100 + k, 2 + k);
    }
    int32_t global(const char* name, const vmValType& type) { return a->var(name, type); }
    // Writes one word, at the variable's address plus offset, directly into the data memory.
    void set(int32_t variable, int32_t value, int32_t offset = 0) {
        vm->data.words[size_t(varAddress(variable) + offset)] = value;
    }
    // The variable's word holds the slot number, not the text.
    void setText(int32_t variable, const std::string& text, int32_t offset = 0) {
        int32_t slot = vm->strings.alloc();
        vm->strings.assign(slot, text);
        set(variable, slot, offset);
    }
    // value is the word itself for basic types and pointers, and an address for arrays and
    // structures; 800 is the IDE's budget.
    std::string text(int32_t value, const vmValType& type, int32_t budget = 800) {
        return vm->valueToString(value, type, budget);
    }
    // Passes the variable's address, which arrays and structures need; basic values go through
    // text with varWord instead.
    std::string textOf(int32_t variable, const vmValType& type, int32_t budget = 800) {
        return text(varAddress(variable), type, budget);
    }
};

TEST_F(ValueText, BasicValues) {
    vmValType funcPtr(VTP_FUNC_PTR);
    struct Row {
        int32_t value;
        vmValType type;
        const char* text;
    };
    const Row rows[] = {
        {42, T::Int(), "42"},
        {-7, T::Int(), "-7"},
        {3, funcPtr, "3"},
        {realBits(2.5f), T::Real(), "2.5"},
        {realBits(1e10f), T::Real(), "1e+10"},
        {0, T::Str(), "\"\""},  // slot 0: no string yet
        {999, T::Str(), "???"},
        {-1, T::Str(), "???"},
        {5, vmValType(VTP_VOID), "???"},
        {5, vmValType(VTP_UNTYPED_FUNC_PTR), "???"},
    };
    for (const Row& row : rows) EXPECT_EQ(text(row.value, row.type), row.text) << row.text;
    EXPECT_EQ(text(varWord(s), T::Str()), "\"hi\"");
    int32_t freed = vm->strings.alloc();
    vm->strings.free(freed);
    EXPECT_EQ(text(freed, T::Str()), "???") << "a slot not in use";
}

TEST_F(ValueText, ArraysStructuresAndPointers) {
    struct Row {
        const char* name;
        int32_t value;
        vmValType type;
        const char* text;
    };
    // Array counts come from the header in memory rather than from the type, so a type of {1}
    // still prints three elements. Address 0 means unset, and each pointer level prints an &
    // before what it points at.
    const Row rows[] = {
        {"array", varAddress(list), T::Arr(T::Int(), {3}), "{10, 11, 12}"},
        {"array by reference", varAddress(list), T::Ref(T::Arr(T::Int(), {3})), "{10, 11, 12}"},
        {"extents from the data", varAddress(list), T::Arr(T::Int(), {1}), "{10, 11, 12}"},
        {"two dimensions", varAddress(grid), T::Arr(T::Int(), {2, 2}), "{{1, 2}, {3, 4}}"},
        {"structure", varAddress(g), rec, "{n=1, s=\"x\", l={7, 8, 9}}"},
        {"array of structures", varAddress(recs), T::Arr(rec, {2}),
         "{{n=0, s=\"\", l={0, 0, 0}}, {n=0, s=\"\", l={0, 0, 0}}}"},
        {"unset array", 0, T::Arr(T::Int(), {3}), "[UNSET]"},
        {"unset structure", 0, T::Ref(rec), "[UNSET]"},
        {"pointer", varWord(p), T::Ptr(T::Int()), "&42"},
        {"pointer to a pointer", varWord(pp), T::Ptr(T::Ptr(T::Int())), "&&42"},
        {"unset pointer", 0, T::Ptr(T::Int()), "[UNSET POINTER]"},
        {"pointer to an array", varAddress(list), T::Ptr(T::Arr(T::Int(), {3})), "&{10, 11, 12}"},
        {"linked structures", varAddress(first), node, "{v=1, next=&{v=2, next=[UNSET POINTER]}}"},
    };
    for (const Row& row : rows) EXPECT_EQ(text(row.value, row.type), row.text) << row.name;
    vmValType byRefInt = T::Ptr(T::Int());
    byRefInt.byRef = true;
    EXPECT_EQ(text(varAddress(i), byRefInt), "???");
}

TEST_F(ValueText, TheBudgetDropsPiecesWhole) {
    const vmValType type = T::Arr(T::Int(), {300});
    const std::string full = textOf(big, type, 100000);
    // Two braces, 300 three-digit numbers and 299 separators of ", " make 1500 characters.
    ASSERT_EQ(full.size(), 1 + 300 * 3 + 299 * 2 + 1u);
    EXPECT_EQ(textOf(big, type, int32_t(full.size())), full);
    // One character short drops the closing brace whole and keeps every number.
    EXPECT_EQ(textOf(big, type, int32_t(full.size()) - 1), full.substr(0, full.size() - 1)) << "no room for }";

    const std::string cut = textOf(big, type);  // the IDE's 800
    EXPECT_LE(cut.size(), 800u);
    EXPECT_EQ(full.compare(0, cut.size(), cut), 0) << "a prefix of the whole text";
    EXPECT_NE(cut.back(), '}');
    // "{100", then 159 times ", " and a number: the next ", " would need 2 of the 1 left.
    EXPECT_EQ(cut.size(), 799u);
    // Element k holds 100+k, so the 160th element, k = 159, is 259.
    EXPECT_EQ(cut.substr(cut.size() - 3), "259") << "the last element that fits whole";

    // A budget of 0 or less gives nothing at all, not even the opening brace.
    EXPECT_EQ(textOf(list, T::Arr(T::Int(), {3}), 0), "");
    EXPECT_EQ(textOf(list, T::Arr(T::Int(), {3}), -5), "");
    EXPECT_EQ(textOf(list, T::Arr(T::Int(), {3}), 1), "{");
    EXPECT_EQ(textOf(list, T::Arr(T::Int(), {3}), 3), "{10") << "\", \" does not fit: nothing more";
    // "\"hi\"" takes 4 characters with its quotes.
    EXPECT_EQ(text(varWord(s), T::Str(), 3), "") << "a string longer than the budget is dropped whole";
    EXPECT_EQ(text(varWord(s), T::Str(), 4), "\"hi\"");
}

TEST_F(ValueText, ValuesLeadingOutsideTheDataMemoryFailWhole) {
    // size is one past the last word address.
    const int32_t size = int32_t(vm->data.words.size());
    struct Row {
        const char* name;
        int32_t value;
        vmValType type;
    };
    const Row rows[] = {
        {"array past the end", size, T::Arr(T::Int(), {3})},
        {"array at a negative address", -4, T::Arr(T::Int(), {3})},
        {"structure past the end", size + 10, rec},
        {"pointer past the end", size, T::Ptr(T::Int())},
    };
    // Each read throws vmBadDataRead instead of returning part of a text.
    for (const Row& row : rows) EXPECT_THROW(text(row.value, row.type), vmBadDataRead) << row.name;
    // A header whose count and element size lead past the end.
    set(list, 1000000);
    set(list, 1000, 1);
    // The large budget leaves room for the whole array text.
    EXPECT_THROW(textOf(list, T::Arr(T::Int(), {3}), 100000), vmBadDataRead);
    // The header word itself is the last word of the memory.
    EXPECT_THROW(text(size - 1, T::Arr(T::Int(), {3})), vmBadDataRead);
    // A wild pointer inside a structure.
    set(first, -20, 1);
    // first.next is -20, so printing first fails as a whole rather than only at the next field.
    EXPECT_THROW(textOf(first, node), vmBadDataRead);
}

}  // namespace

// Data memory and the string store: slot reuse, copying values with their own strings,
// moving results into temporary data, the clean-up lists and the pointer scope checks.
#include <climits>

#include "base/debuglog.h"
#include "tests/vm/vmfixture.h"

namespace {

TEST(VmStore, ReusesTheMostRecentlyFreedSlotFirst) {
    vmStore store;
    // A fresh store hands out slots from 1 upward; the loop's first value, 1, shows that alloc
    // never returns slot 0 here.
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(store.alloc(), i);
    store.free(5);
    store.free(7);
    // Freed slots come back last-freed-first: 7 was freed after 5, so 7 is reused first, then 5.
    // Only after that does the store grow to 9.
    EXPECT_EQ(store.alloc(), 7);
    EXPECT_EQ(store.alloc(), 5);
    EXPECT_EQ(store.alloc(), 9);
}

TEST(VmStore, FreeingTwiceOrSlotZeroChangesNothing) {
    std::vector<std::string> log;
    // Every debug line is captured so the test can count what the second free of slot 2 reports.
    setDebugSink([&](const std::string& line) { log.push_back(line); });
    vmStore store;
    store.alloc();
    store.alloc();
    store.free(2);
    store.free(2);
    // The sink is reset before any assertion, so later output is not captured in log.
    setDebugSink({});
#ifndef NDEBUG
    // In debug builds the repeated free writes exactly one line, and that line starts with "ERROR:
    // ".
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("ERROR: ", 0), 0u);
#endif
    // Slot 0, a negative number and a number past the allocated range are all ignored. The free
    // list still holds only the single 2 from before.
    store.free(0);
    store.free(-3);
    store.free(40);
    EXPECT_EQ(store.freeSlots, std::vector<int32_t>{2});
    // Slot 0 stays valid after the attempt to free it, so it can keep standing for empty text.
    EXPECT_TRUE(store.isValid(0));
    EXPECT_EQ(store.alloc(), 2);
    // Reusing 2 empties the free list, so the next slot is the new 3.
    EXPECT_EQ(store.alloc(), 3);
    // Reading a slot that is out of range, either way, gives empty text rather than failing.
    EXPECT_EQ(store.text(1000), "");
    EXPECT_EQ(store.text(-1), "");
}

TEST(VmStore, TextStaysPutWhileSlotsAreAdded) {
    vmStore store;
    int32_t s = store.alloc();
    store.assign(s, "short");
    const char* held = store.text(s).c_str();  // a library may hold this while the store grows
    for (int i = 0; i < 10000; ++i) store.alloc();
    // 10000 allocations make the slot table grow. The text's buffer is still at the same address,
    // so a pointer held outside the store stays usable.
    EXPECT_EQ(held, store.text(s).c_str());
    EXPECT_STREQ(held, "short");
}

TEST(VmStore, ClearKeepsOnlySlotZero) {
    vmStore store;
    store.assign(store.alloc(), "x");
    store.clear();
    // After clear, one slot remains: the permanent slot 0.
    EXPECT_EQ(store.slotCount(), 1u);
    EXPECT_TRUE(store.isValid(0));
    EXPECT_EQ(store.alloc(), 1);
    EXPECT_EQ(store.text(1), "");  // handed out blank
}

// The machine's bounds are 256 MiB and 1 GiB (tests/basic/limits/ meets the first);
// small ones show the same rules.
TEST(VmStore, TheLongestStringFitsAndOneByteMoreIsRefusedBeforeAnythingIsAllocated) {
    // The first bound limits one string (100 bytes) and the second limits all strings together
    // (1000 bytes), as the tests below exercise.
    vmStore store(100, 1000);
    const std::string source(101, 'x');
    const int32_t slot = store.alloc();
    store.assign(slot, "short");
    const char* const buffer = store.text(slot).data();
    // At 101 bytes the string is one over the bound, so assign throws vmStringTooLong. The check
    // comes first: the old text, its buffer address and the total of 5 are all unchanged.
    EXPECT_THROW(store.assign(slot, source), vmStringTooLong);
    EXPECT_EQ(store.text(slot), "short");
    EXPECT_EQ(store.text(slot).data(), buffer);
    EXPECT_EQ(store.textLength(), 5u);
    // Exactly 100 bytes through the pointer-and-length overload is accepted. The total becomes
    // 100, not 105, because the old 5-byte text is replaced rather than added.
    store.assign(slot, source.data(), 100);
    EXPECT_EQ(store.textLength(), 100u);
    // fits answers the same question as assign without storing anything.
    EXPECT_TRUE(store.fits(100));
    EXPECT_FALSE(store.fits(101));
}

TEST(VmStore, AllStringsTogetherStayWithinTheirBoundAndGiveTheirMemoryBack) {
    vmStore store(400, 1000);
    const std::string quarter(250, 'q');
    std::vector<int32_t> slots;
    for (int i = 0; i < 4; ++i) {
        slots.push_back(store.alloc());
        store.assign(slots.back(), quarter);
    }
    // Four texts of 250 bytes reach the total bound of 1000 exactly.
    EXPECT_EQ(store.textLength(), 1000u);
    const int32_t extra = store.alloc();
    // One more byte in another slot would make 1001, so it is refused even though the single
    // string is short.
    EXPECT_THROW(store.assign(extra, "y"), vmStringTooLong);
    EXPECT_FALSE(store.fits(1));
    // A text replaced by a shorter one leaves room for others, and so does a freed slot;
    // one much shorter gives its memory back.
    store.assign(slots[0], "small");
    // Shrinking from 250 to 5 bytes releases storage: the capacity falls below 62 bytes.
    EXPECT_LT(store.text(slots[0]).capacity(), quarter.size() / 4);
    // The total is now 1000 - 250 + 5 = 755, which leaves 245 bytes. Storing 250 - 5 = 245 bytes
    // brings the total back to exactly 1000.
    store.assign(extra, quarter.data(), quarter.size() - 5);
    EXPECT_EQ(store.textLength(), 1000u);
    store.free(slots[1]);
    // Freeing a slot subtracts its text from the total (1000 - 250 = 750), and the slot then reads
    // blank.
    EXPECT_EQ(store.textLength(), 750u);
    EXPECT_EQ(store.text(slots[1]), "");
    std::string moved;
    // take moves the text out to the caller, and the store stops counting it: 750 - 250 = 500.
    store.take(slots[2], moved);
    EXPECT_EQ(moved, quarter);
    EXPECT_EQ(store.textLength(), 500u);
    store.clear();
    EXPECT_EQ(store.textLength(), 0u);
}

class Memory : public VmFixture {
protected:
    void SetUp() override {
        vmTypeLibrary& lib = vm->typeLibrary;
        // As the tests read it, rec is laid out as n at +0, s at +1, the list's two-word header at
        // +2 and its two elements at +4 and +5, six words in all.
        lib.newStructure("rec");  // 0: { n, s, list(2) of STRING }
        lib.newField("n", T::Int());
        lib.newField("s", T::Str());
        lib.newField("list", T::Arr(T::Str(), {2}));
        // Each holder is two words, p at +0 and q at +1, as PointersInsideValues indexes them.
        lib.newStructure("holder");  // 1: { p -> INT, q -> rec }
        lib.newField("p", T::Ptr(T::Int()));
        lib.newField("q", T::Ptr(T::Struct(0)));
        a->end();  // a program at its end, for the leak oracle
        vm->restart();
    }
    // A global, declared.
    int32_t global(const char* name, const vmValType& type) {
        int32_t v = a->var(name, type);
        vmVariable& var = vm->variables.variables[size_t(v)];
        // allocate reserves the global's words in data memory and sets up any array headers;
        // CopyingARecordGivesTheCopyItsOwnStrings reads one at +2.
        var.allocate(vm->data, vm->typeLibrary);
        return var.dataIndex;
    }
    int32_t newString(const std::string& text) {
        int32_t slot = vm->strings.alloc();
        vm->strings.assign(slot, text);
        return slot;
    }
    std::string text(int32_t address) const { return vm->strings.text(word(address)); }
    int32_t& at(int32_t address) { return vm->data.words[size_t(address)]; }
    // Temporary data of n zero words at tempTop.
    int32_t temp(int32_t n) {
        int32_t address = vm->data.tempTop;
        // Zeroing makes every word that holds a string start as slot 0, which is empty text.
        for (int32_t i = 0; i < n; ++i) at(address + i) = 0;
        vm->data.tempTop += n;
        return address;
    }
};

TEST_F(Memory, CopyingARecordGivesTheCopyItsOwnStrings) {
    int32_t src = global("src", T::Struct(0)), dst = global("dst", T::Struct(0));
    // The declared global already has the list's header in place, with an element count of 2.
    EXPECT_EQ(word(src + 2), 2);  // the list's header
    at(src) = 5;
    at(src + 1) = newString("one");
    at(src + 4) = newString("two");
    ASSERT_TRUE(vm->copyData(src, dst, T::Ref(T::Struct(0))));
    EXPECT_EQ(word(dst), 5);
    EXPECT_EQ(text(dst + 1), "one");
    EXPECT_EQ(text(dst + 4), "two");
    // Different slot numbers show a deep copy: each string was duplicated, not shared.
    EXPECT_NE(word(dst + 1), word(src + 1));
    EXPECT_EQ(word(dst + 5), 0);  // both empty: no slot
    // Changing the source's text afterwards leaves the copy as it was.
    vm->strings.assign(word(src + 1), "changed");
    EXPECT_EQ(text(dst + 1), "one");
    // Copying again reuses the destination's slots.
    int32_t slot = word(dst + 1);
    ASSERT_TRUE(vm->copyData(src, dst, T::Ref(T::Struct(0))));
    // A destination that already owns a slot keeps it and has only its text overwritten, so no
    // slot is allocated or leaked.
    EXPECT_EQ(word(dst + 1), slot);
    EXPECT_EQ(text(dst + 1), "changed");
    checkInvariants();
    checkNoLeaks();
}

TEST_F(Memory, CopyingArraysComparesTheHeadersNotTheType) {
    vmValType t = T::Arr(T::Int(), {3, 2});
    int32_t x = global("x", t), y = global("y", t);
    // Distinct values are written into the element area so the word-by-word comparison below can
    // tell elements apart.
    for (int e = 0; e < 3; ++e) at(x + 4 + 4 * e) = 100 + e, at(x + 5 + 4 * e) = 200 + e;
    // A by-reference type with stale (0) sizes still copies the whole array.
    ASSERT_TRUE(vm->copyData(x, y, T::Ref(T::Arr(T::Int(), {0, 0}))));
    // All 12 words after the outer header match, including the inner headers.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(word(y + 2 + i), word(x + 2 + i));
    // A source address of 0 is reported as an unset pointer.
    EXPECT_FALSE(vm->copyData(0, y, T::Ref(t)));
    EXPECT_EQ(vm->getError(), "Unset pointer");
    // A destination at one past the last data word gets the same error.
    EXPECT_FALSE(vm->copyData(x, int32_t(vm->data.words.size()), T::Ref(t)));
    EXPECT_EQ(vm->getError(), "Unset pointer");
}

TEST_F(Memory, CopyingStopsAtAnEmptyLevel) {
    // Library-made arrays can have no elements, and then no inner header; the second one
    // ends the data, so reading an inner header would go past it.
    int32_t x = vm->data.allocPermanent(2);
    int32_t y = vm->data.allocPermanent(2);
    at(x + 1) = at(y + 1) = 5;
    // Both values are only two header words long. The copy takes the first header word, which is
    // 0, and stops there instead of reading an inner header past the end.
    ASSERT_TRUE(vm->copyData(y, x, T::Ref(T::Arr(T::Int(), {0, 0}))));
    EXPECT_EQ(word(x), 0);
}

TEST_F(Memory, CopyingStringArraysAndPointers) {
    vmValType t = T::Arr(T::Str(), {3});
    int32_t x = global("x", t), y = global("y", t);
    // The x array has its header at x and x+1 and elements at x+2 to x+4; x+3 is left as 0, which
    // is empty text.
    at(x + 2) = newString("a");
    at(x + 4) = newString("c");
    // Here y+3 already owns a slot holding "old", so the copy overwrites that slot's text with
    // empty text.
    at(y + 3) = newString("old");
    ASSERT_TRUE(vm->copyData(x, y, T::Ref(t)));
    EXPECT_EQ(text(y + 2), "a");
    EXPECT_EQ(text(y + 3), "");  // copied the empty text of slot 0 into its own slot
    EXPECT_EQ(text(y + 4), "c");
    // A pointer is one word, whatever it points to.
    int32_t p = global("p", T::Ptr(t)), q = global("q", T::Ptr(t));
    at(p) = x;
    ASSERT_TRUE(vm->copyData(p, q, T::Ptr(t)));
    // Only the address is copied; the array it points to is not duplicated.
    EXPECT_EQ(word(q), x);
    checkNoLeaks();
}

TEST_F(Memory, CopyToUserStackDuplicatesStrings) {
    vmValType t = T::Arr(T::Str(), {2});
    int32_t x = global("x", t);
    at(x + 2) = newString("kept");
    vm->reg = x;
    ASSERT_TRUE(vm->copyToUserStack(T::Arr(T::Str(), {0})));  // the size comes from the header
    int32_t copy = vm->reg;
    // The copy is four words (a two-word header plus two strings) placed directly below
    // permanentBase. This shows that the user stack grows downward from there, and stackTop is
    // left at the copy.
    EXPECT_EQ(copy, vm->data.permanentBase - 4);
    EXPECT_EQ(vm->data.stackTop, copy);
    EXPECT_EQ(word(copy), 2);
    EXPECT_EQ(text(copy + 2), "kept");
    EXPECT_NE(word(copy + 2), word(x + 2));
    // An empty element is copied as 0, and no slot is allocated for it.
    EXPECT_EQ(word(copy + 3), 0);
    // The copy lies in the stack area, so registering it puts it on the stack clean-up list.
    vm->registerDestructor(copy, vm->typeTableIndex(t));
    ASSERT_EQ(vm->stackDestructors.size(), 1u);
    // Unwinding to permanentBase runs the copy's clean-up and frees its duplicated string.
    // stackTop is reset by hand because unwinding does not move it.
    vm->unwindStackDestructors(vm->data.permanentBase);
    vm->data.stackTop = vm->data.permanentBase;
    EXPECT_TRUE(vm->stackDestructors.empty());
    checkInvariants();
    checkNoLeaks();

    // With reg 0 the call fails as an unset pointer before anything is copied.
    vm->reg = 0;
    EXPECT_FALSE(vm->copyToUserStack(t));
    EXPECT_EQ(vm->getError(), "Unset pointer");
}

TEST_F(Memory, MoveToTempKeepsTheResultsSlotsAndFreesTheOthers) {
    int32_t str = vm->typeTableIndex(T::Str());
    // Three zero words stand for the caller's temporaries; tempBase and tempTop both start just
    // above them.
    vm->data.tempBase = vm->data.tempTop = temp(3) + 3;  // the caller's temporaries below
    int32_t other = temp(1), result = temp(1);
    at(other) = newString("other");
    at(result) = newString("result");
    vm->registerDestructor(other, str);
    vm->registerDestructor(result, str);
    int32_t resultSlot = word(result);
    vm->reg = result;
    // reg points inside the current temporary data, so the result is moved down rather than
    // duplicated.
    ASSERT_TRUE(vm->moveToTemp(T::Str()));
    // The result lands at tempBase, and tempTop is one word above it.
    EXPECT_EQ(vm->reg, vm->data.tempBase);
    EXPECT_EQ(vm->data.tempTop, vm->data.tempBase + 1);
    EXPECT_EQ(word(vm->reg), resultSlot);  // moved within temporary data: the same slot
    EXPECT_EQ(vm->strings.text(resultSlot), "result");
    // The other temporary's string is freed; the condition only allows for its number coinciding
    // with the result's.
    EXPECT_FALSE(vm->strings.isValid(word(other)) && word(other) != resultSlot);
    EXPECT_TRUE(vm->tempDestructors.empty());
    // The two slots in use are slot 0, which is counted, and the result's slot.
    EXPECT_EQ(vm->strings.inUseCount(), 2);
    checkInvariants();
}

TEST_F(Memory, MoveToTempDuplicatesAValueFromElsewhere) {
    int32_t r = global("r", T::Struct(0));
    at(r + 1) = newString("field");
    vm->reg = r;
    ASSERT_TRUE(vm->moveToTemp(T::Struct(0)));
    // Temporary data starts at word 1, so a value from elsewhere is copied to address 1.
    EXPECT_EQ(vm->reg, 1);
    // The record occupies six words.
    EXPECT_EQ(vm->data.tempTop, 1 + 6);
    EXPECT_EQ(text(vm->reg + 1), "field");
    // The source is in permanent data, so the copy gets a new slot for its string.
    EXPECT_NE(word(vm->reg + 1), word(r + 1));
    EXPECT_EQ(word(vm->reg + 2), 2);  // headers travel with the value
    vm->registerDestructor(vm->reg, vm->typeTableIndex(T::Struct(0)));
    // Unwinding the temporary clean-up list frees the copied string; tempTop is then reset by
    // hand.
    vm->unwindTempDestructors(0, 0);
    vm->data.tempTop = vm->data.tempBase;
    checkInvariants();
    checkNoLeaks();
}

TEST_F(Memory, MoveToTempNeedsRoom) {
    // Only 100 words are left for the function stack and temporary data together.
    machine(100000, 100);
    a->end();
    vm->restart();
    int32_t x = a->var("x", T::Arr(T::Int(), {99}));
    vmVariable& v = vm->variables.variables[size_t(x)];
    v.allocate(vm->data, vm->typeLibrary);
    vm->reg = v.dataIndex;
    // The array needs 99 elements plus a two-word header, 101 words, against 99 free.
    EXPECT_FALSE(vm->moveToTemp(v.type));  // 101 words, 99 free
    EXPECT_EQ(vm->getError(), "Ran out of function variable memory");
}

TEST_F(Memory, FreeStringsLeavesTheKeptRangeAlone) {
    vmValType t = T::Arr(T::Struct(0), {2});
    // temp zeroes the words, and initData then writes the headers of the two-element record array.
    int32_t address = temp(vm->typeLibrary.dataSize(t));
    vm->data.initData(address, t, vm->typeLibrary);
    int32_t slots[2];
    // Element e starts at address + 2 + 6e, and its s field is one word further on, at address+3
    // and address+9.
    for (int e = 0; e < 2; ++e) at(address + 2 + 6 * e + 1) = slots[e] = newString("s" + std::to_string(e));
    // Keep the second element: only the first one's string dies.
    vm->freeStrings(address, t, address + 8, address + 14);
    EXPECT_FALSE(vm->strings.isValid(slots[0]));
    EXPECT_TRUE(vm->strings.isValid(slots[1]));
    EXPECT_EQ(word(address + 3), slots[0]);  // the word keeps its number
    // When the kept range covers the whole value, nothing is freed.
    vm->freeStrings(address, t, address, address + 14);  // wholly kept: nothing
    EXPECT_TRUE(vm->strings.isValid(slots[1]));
    // An empty kept range (0, 0) lets every string in the value be freed.
    vm->freeStrings(address, t, 0, 0);
    EXPECT_FALSE(vm->strings.isValid(slots[1]));
    checkInvariants();
}

TEST_F(Memory, CleanUpListsByArea) {
    int32_t str = vm->typeTableIndex(T::Str());
    int32_t t = temp(2);
    int32_t s = vm->data.allocStack(2);
    int32_t p = global("g", T::Str());
    // The list column is 0 for no list, 1 for the temporary list and 2 for the stack list. Address
    // 0, the word just above the two temporaries, the word below the stack data and the permanent
    // global all land on no list.
    const std::pair<int32_t, int> rows[] = {{0, 0}, {t, 1}, {t + 1, 1}, {t + 2, 0}, {s - 1, 0},
                                            {s + 1, 2}, {s, 2}, {p, 0}};
    for (auto& [address, list] : rows) {
        size_t temps = vm->tempDestructors.size(), stacks = vm->stackDestructors.size();
        vm->registerDestructor(address, str);
        EXPECT_EQ(vm->tempDestructors.size(), temps + (list == 1)) << address;
        EXPECT_EQ(vm->stackDestructors.size(), stacks + (list == 2)) << address;
    }
    checkInvariants();
    // The entries were registered as s+1 and then s. Unwinding to s+1 removes s, which is below
    // the limit, and stops at s+1, leaving one entry.
    vm->unwindStackDestructors(s + 1);  // the newest entry first, while below the limit
    EXPECT_EQ(vm->stackDestructors.size(), 1u);
    // Raising tempBase to t+1 means only the newest temporary entry, at t+1, is at or above the
    // base, so the entry at t stays.
    vm->data.tempBase = t + 1;
    vm->unwindTempDestructors(0, 0);
    EXPECT_EQ(vm->tempDestructors.size(), 1u);
}

TEST_F(Memory, FreeTempOpcodeFreesTheRegisteredTemporaries) {
    machine(100000, 1000);
    // a->type registers the type and returns the index that the opcode and registerDestructor
    // take.
    int32_t str = a->type(T::Str());
    a->op(OP_FREE_TEMP);
    a->end();
    vm->restart();
    int32_t t = vm->data.tempTop;
    vm->data.words[size_t(t)] = vm->strings.alloc();
    vm->data.tempTop++;
    vm->reg = t;
    vm->registerDestructor(vm->reg, str);
    Outcome o = slice(1000);
    EXPECT_TRUE(o.ended);
    // OP_FREE_TEMP runs the clean-up and brings tempTop back down to 1.
    EXPECT_EQ(vm->data.tempTop, 1);
    EXPECT_TRUE(vm->tempDestructors.empty());
    // Only slot 0 remains in use.
    EXPECT_EQ(vm->strings.inUseCount(), 1);
}

TEST_F(Memory, RegDestructorOpcodeRegistersReg) {
    machine(100000, 1000);
    int32_t str = a->type(T::Str());
    a->op(OP_MOVE_TEMP, 0, str);  // reg: a string global moved into temporary data
    a->op(OP_REG_DESTRUCTOR, 0, str);
    a->op(OP_TIMESHARE);
    a->op(OP_FREE_TEMP);
    a->end();
    int32_t g = a->var("g", T::Str());
    vm->restart();
    vmVariable& v = vm->variables.variables[size_t(g)];
    v.allocate(vm->data, vm->typeLibrary);
    vm->data.words[size_t(v.dataIndex)] = vm->strings.alloc();
    vm->reg = v.dataIndex;
    // The first slice stops at OP_TIMESHARE, after the move and the registration but before
    // OP_FREE_TEMP.
    slice(1000);
    ASSERT_EQ(vm->tempDestructors.size(), 1u);
    EXPECT_EQ(vm->tempDestructors[0].address, 1);
    // Three slots are in use: slot 0, the global's string and the duplicate in temporary data.
    EXPECT_EQ(vm->strings.inUseCount(), 3);
    EXPECT_TRUE(slice(1000).ended);
    // OP_FREE_TEMP frees the duplicate, leaving slot 0 and the global's string.
    EXPECT_EQ(vm->strings.inUseCount(), 2);
    checkNoLeaks();
}

TEST_F(Memory, PointerScope) {
    int32_t store = global("g", T::Ptr(T::Int()));
    int32_t permanent = store;
    int32_t stackWord = vm->data.allocStack(1);
    // The first argument is where the pointer is stored and the second is its target. A null
    // target is accepted, and so is a permanent one.
    EXPECT_TRUE(vm->checkPointerScope(store, 0));
    EXPECT_TRUE(vm->checkPointerScope(store, permanent));
    // A global may not point into stack data or into temporary data.
    EXPECT_FALSE(vm->checkPointerScope(store, stackWord));
    EXPECT_FALSE(vm->checkPointerScope(store, 1));  // temporary data
    // Inside a function: its own stack data may point anywhere.
    vmUserFuncStackFrame frame;
    frame.prevStackTop = vm->data.permanentBase;
    vm->frames.push_back(frame);
    int32_t local = vm->data.allocStack(1);
    // The frame covers everything below permanentBase, so its local may point at stackWord.
    EXPECT_TRUE(vm->checkPointerScope(local, stackWord));
    EXPECT_FALSE(vm->checkPointerScope(store, stackWord));
    vm->frames.back().prevStackTop = local;  // the caller's data is out of the frame
    // With the frame's boundary at local, stackWord lies above it and belongs to the caller.
    EXPECT_FALSE(vm->checkPointerScope(local, stackWord));
    vm->frames.clear();
}

TEST_F(Memory, PointersInsideValues) {
    vmValType t = T::Arr(T::Struct(1), {2});
    int32_t v = global("v", t);
    int32_t store = global("target", t);
    int32_t stackWord = vm->data.allocStack(1);
    // All pointer words are still 0, and null pointers pass.
    EXPECT_TRUE(vm->checkPointersInside(v, t, store));
    // Element 1 starts at v+2+2 (a two-word header, then two words per holder), and its q is the
    // next word.
    at(v + 2 + 2 + 1) = v;  // element 1's q points into permanent data
    EXPECT_TRUE(vm->checkPointersInside(v, t, store));
    at(v + 2 + 2) = stackWord;  // element 1's p points into the stack
    EXPECT_FALSE(vm->checkPointersInside(v, t, store));
    // With a type that has no pointers, the same words are not checked.
    EXPECT_TRUE(vm->checkPointersInside(v, T::Arr(T::Int(), {2}), store));  // no pointers in the type
}

TEST_F(Memory, ArrayDimensionsFromTheValueStack) {
    struct Row {
        std::initializer_list<int32_t> pushed;  // outermost first
        bool ok;
        int32_t inner, outer;
    };
    // The pushed bounds are inclusive, so sizes are bound+1. The last value pushed becomes
    // dims[0]: {3,4} gives inner 5 and outer 4. For {2, INT_MAX} the inner size stays INT_MAX
    // rather than wrapping.
    const Row rows[] = {{{3, 4}, true, 5, 4}, {{0, 0}, true, 1, 1}, {{-1, 4}, false, 0, 0},
                        {{2, INT_MAX}, true, INT_MAX, 3}};
    for (const Row& r : rows) {
        vmValType t = T::Arr(T::Int(), {0, 0});
        vm->valueStack.clear();
        for (int32_t v : r.pushed) vm->valueStack.push(v);
        EXPECT_EQ(vm->checkArrayDims(t), r.ok);
        if (!r.ok) {
            EXPECT_EQ(vm->getError(), "Array size must be 0 or greater");
            continue;
        }
        EXPECT_EQ(t.dims[0], r.inner);
        EXPECT_EQ(t.dims[1], r.outer);
    }
    vmValType huge = T::Arr(T::Int(), {3, INT_MAX});
    // 3 × INT_MAX words is rejected by the size check.
    EXPECT_FALSE(vm->checkVariableSize(huge));
    EXPECT_EQ(vm->getError(), "Variable is too big");
}

}  // namespace

namespace {

// The memory limits at the edge and one past it: 20000 words of data, 2000 of them stack.
class MemoryLimits : public VmFixture {
protected:
    MemoryLimits() { machine(20000, 2000); }
    // OP_DECLARE takes the bound from the value stack and makes bound+1 elements plus a two-word
    // header.
    Outcome declareArray(int32_t bound) {
        int32_t v = a->var("a", T::Arr(T::Int(), {0}));
        a->intConst(bound);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_DECLARE, 0, v);
        a->end();
        return runToEnd();
    }
    // The array is declared as in declareArray, then loaded into reg and copied onto the function
    // stack.
    Outcome copyToStack(int32_t bound) {
        int32_t v = a->var("a", T::Arr(T::Int(), {0}));
        a->intConst(bound);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_DECLARE, 0, v);
        a->op(OP_LOAD_VAR, 0, v);
        a->op(OP_COPY_USER_STACK, 0, a->type(T::Arr(T::Int(), {0})));
        a->end();
        return runToEnd();
    }
};

TEST_F(MemoryLimits, PermanentDataFillsExactly) {
    // 20000 words of data minus 2000 for the stack leaves 18000 for permanent data.
    EXPECT_TRUE(declareArray(17997).ended);  // 17998 elements + header = the 18000 free words
    EXPECT_EQ(vm->data.words.size(), 20000u);
}

TEST_F(MemoryLimits, OneWordPastPermanentData) {
    // 17999 elements plus the header come to 18001 words, one past the space.
    EXPECT_EQ(declareArray(17998).text, "Ran out of variable memory");
}

TEST_F(MemoryLimits, LargerThanAllDataIsTooBig) {
    // 19999 elements plus the header come to 20001 words. That is more than all the data, so the
    // size check rejects it before any allocation.
    EXPECT_EQ(declareArray(19998).text, "Variable is too big");
    // A fresh machine, so the second declaration does not follow the first.
    machine(20000, 2000);
    // 19998 elements plus the header come to exactly 20000 words. That passes the size check but
    // still does not fit in the 18000 permanent words.
    EXPECT_EQ(declareArray(19997).text, "Ran out of variable memory");  // 20000 words: not too big
}

TEST_F(MemoryLimits, FunctionStackFillsExactly) {
    // 1997 elements plus the header come to 1999 words.
    Outcome o = copyToStack(1996);  // 1999 words: word 0 is never used
    EXPECT_TRUE(o.ended) << o.text;
    // The stack has grown down until it meets the top of temporary data.
    EXPECT_EQ(vm->data.stackTop, vm->data.tempTop);
}

TEST_F(MemoryLimits, OneWordPastTheFunctionStack) {
    EXPECT_EQ(copyToStack(1997).text, "Ran out of function variable memory");
}

}  // namespace

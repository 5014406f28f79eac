// The machine test fixture: slices, invariants and the leak oracle.
#include "tests/vm/vmfixture.h"

#include <map>
#include <set>

#include "vm/vmarithmeticfault.h"

// Copies the machine's state into an Outcome. The error text is read only when the error flag is
// set. Line and column stay 0 when ip points at no instruction.
Outcome VmFixture::outcome(int faults) {
    Outcome o;
    o.error = vm->error;
    o.text = vm->error ? vm->getError() : "";
    o.ip = vm->ip;
    if (const vmInstruction* i = vm->currentInstruction()) {
        o.line = i->sourceLine;
        o.col = i->sourceColumn;
    }
    o.stopped = vm->stopped;
    o.ended = vm->programEnded();
    o.faults = faults;
    return o;
}

// Runs at most steps instructions from the current ip. An arithmetic fault is not reported as an
// error: ip moves past the faulting instruction and the slice reports one fault, so the next slice
// resumes after it. The invariants are checked after every slice, whether it faulted or not.
Outcome VmFixture::slice(int32_t steps) {
    int faults = 0;
    try {
        vm->run(steps);
    } catch (const vmArithmeticFault&) {
        // The IDE's guard: skip the instruction and count the run as ended normally.
        if (size_t(vm->ip) < vm->code.size()) vm->ip++;
        faults = 1;
    }
    checkInvariants();
    return outcome(faults);
}

// Restarts the machine, then runs slices of 1000 steps and adds up their faults, since each slice
// reports at most one. It stops on an error, a stop, the program's end, a pending function or
// after maxSlices slices. It returns the last slice's outcome with the summed faults, and checks
// for leaks only when the program ended.
Outcome VmFixture::runToEnd(int maxSlices) {
    vm->restart();
    int faults = 0;
    Outcome o;
    for (int i = 0; i < maxSlices; ++i) {
        o = slice(1000);
        faults += o.faults;
        if (o.error || o.stopped || o.ended || vm->pendingFunction) break;
    }
    o.faults = faults;
    if (o.ended) checkNoLeaks();
    return o;
}

// The data layout must keep 1 <= tempBase <= tempTop <= stackTop <= permanentBase <= words.size()
// <= maxDataSize, so temporary data never reaches word 0 and never overlaps the stack.
void VmFixture::checkInvariants() {
    const vmData& d = vm->data;
    EXPECT_LE(1, d.tempBase);
    EXPECT_LE(d.tempBase, d.tempTop);
    EXPECT_LE(d.tempTop, d.stackTop);
    EXPECT_LE(d.stackTop, d.permanentBase);
    EXPECT_LE(size_t(d.permanentBase), d.words.size());
    EXPECT_LE(d.words.size(), size_t(d.maxDataSize));

    const vmStore& s = vm->strings;
    // ASSERT stops the check here, because the loops below index inUse by slot number and would
    // run out of range on a mismatch.
    ASSERT_EQ(s.slotCount(), s.inUse.size());
    ASSERT_GT(s.slotCount(), 0u);
    EXPECT_TRUE(s.inUse[0]) << "slot 0 must stay in use";
    // Each free-list entry must be unique, lie in 1..slotCount-1 (never slot 0) and be marked not
    // in use.
    std::set<int32_t> free;
    for (int32_t slot : s.freeSlots) {
        EXPECT_TRUE(free.insert(slot).second) << "slot " << slot << " is free twice";
        ASSERT_TRUE(slot > 0 && size_t(slot) < s.slotCount());
        EXPECT_FALSE(s.inUse[size_t(slot)]) << "free slot " << slot << " is in use";
    }
    // Sums the in-use flags and the text length of every slot. Freed slots must hold empty text,
    // so the sum must also equal the store's own textLength.
    size_t inUse = 0, length = 0;
    for (size_t i = 0; i < s.slotCount(); ++i) {
        inUse += s.inUse[i];
        length += s.text(int32_t(i)).size();
        if (!s.inUse[i]) {
            EXPECT_EQ(s.text(int32_t(i)), "") << "free slot " << i << " keeps its text";
        }
    }
    // Free slots are already known not to be in use, so this count makes every slot either in use
    // or on the free list, exactly once.
    EXPECT_EQ(inUse + free.size(), s.slotCount());
    EXPECT_EQ(s.textLength(), length) << "the store's count of its text is off";

    // Temporary clean-up entries must lie inside temporary data, below tempTop, in non-decreasing
    // address order. Stack entries below must lie in [stackTop, permanentBase) in non-increasing
    // order, as the stack grows down from permanentBase.
    for (size_t i = 0; i < vm->tempDestructors.size(); ++i) {
        const vmDestructorEntry& e = vm->tempDestructors[i];
        EXPECT_TRUE(e.address > 0 && e.address < d.tempTop) << "temporary entry outside temporary data";
        if (i > 0) {
            EXPECT_LE(vm->tempDestructors[i - 1].address, e.address) << "temporary entries out of order";
        }
    }
    for (size_t i = 0; i < vm->stackDestructors.size(); ++i) {
        const vmDestructorEntry& e = vm->stackDestructors[i];
        EXPECT_TRUE(e.address >= d.stackTop && e.address < d.permanentBase) << "stack entry outside the stack";
        if (i > 0) {
            EXPECT_GE(vm->stackDestructors[i - 1].address, e.address) << "stack entries out of order";
        }
    }

    // Each instruction index may appear at most once among the patched opcodes.
    std::set<int32_t> patched;
    for (const vmPatchedOpcode& p : vm->patchedOpcodes)
        EXPECT_TRUE(patched.insert(p.index).second) << "instruction " << p.index << " patched twice";
    EXPECT_LE(vm->frames.size(), size_t(VM_MAX_FRAMES));
    // Each frame's caller had as much stack and temporary data as the frames below it.
    int32_t stackAbove = d.permanentBase, tempBelow = 1;
    for (const vmUserFuncStackFrame& f : vm->frames) {
        EXPECT_TRUE(f.prevStackTop >= d.stackTop && f.prevStackTop <= stackAbove) << "frame stack out of order";
        EXPECT_TRUE(f.prevTempBase >= tempBelow && f.prevTempBase <= d.tempBase) << "frame temporaries out of order";
        stackAbove = f.prevStackTop;
        tempBelow = f.prevTempBase;
    }
    // currentFrame may be -1 or any frame index, not only the newest, because a frame created for
    // a call is not current until the call is made.
    EXPECT_TRUE(vm->currentFrame == -1 || (vm->currentFrame >= 0 && size_t(vm->currentFrame) < vm->frames.size()));
}

namespace {

// Counts the words holding each string slot inside a value, following pointers once.
struct StringCensus {
    // holders maps a string slot to the number of walked words that hold it. visited keeps the
    // addresses already walked, so shared or circular pointers are followed once.
    const VelVM& vm;
    std::map<int32_t, int> holders;
    std::set<int32_t> visited;

    // Ignores address 0 and any address outside the data words. A non-pointer type is read in
    // place. Otherwise the word is taken as an address and its target is walked with one pointer
    // level fewer and byRef cleared, so a by-reference variable leads to the value it refers to. A
    // null pointer or an already visited target ends the walk there.
    void walk(int32_t address, const vmValType& type) {
        const std::vector<int32_t>& w = vm.data.words;
        if (address <= 0 || size_t(address) >= w.size()) return;
        if (type.pointerLevel == 0) {
            walkValue(address, type);
            return;
        }
        vmValType target = type;  // the word is a pointer (or a by-reference address)
        target.pointerLevel--;
        target.byRef = false;
        int32_t pointer = w[size_t(address)];
        if (pointer != 0 && visited.insert(pointer).second) walk(pointer, target);
    }

    // An array starts with two header words, element count then element size, and its elements
    // follow: count 3 and size 1 at address 10 put the elements at 12, 13 and 14. A string word
    // counts once for its slot if nonzero. A structure walks each field at its data offset through
    // walk, so pointer fields are followed. Other types are skipped.
    void walkValue(int32_t address, const vmValType& type) {
        const vmTypeLibrary& lib = vm.typeLibrary;
        const std::vector<int32_t>& w = vm.data.words;
        if (type.arrayLevel > 0) {
            int32_t count = w[size_t(address)], size = w[size_t(address) + 1];
            for (int32_t i = 0; i < count; ++i) walkValue(address + 2 + i * size, type.elementType());
            return;
        }
        if (type.basicType == VTP_STRING) {
            // Slot 0 is never counted as held, which is why checkNoLeaks adds one for it.
            if (w[size_t(address)] != 0) holders[w[size_t(address)]]++;
            return;
        }
        if (type.isStructure()) {
            const vmStructure& s = lib.structures[size_t(type.basicType)];
            for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i)
                walk(address + lib.fields[size_t(i)].dataOffset, lib.fields[size_t(i)].type);
        }
    }
};

}  // namespace

// Walks from every global that has a data address, marking it visited first so a pointer to a
// global does not walk it twice. Every held slot must still be valid and held by exactly one word.
// The store's in-use count must equal the held slots plus slot 0, so an in-use slot that no
// reachable word holds shows up as a leak.
void VmFixture::checkNoLeaks() {
    EXPECT_TRUE(vm->valueStack.empty()) << "values left on the stack at the end";
    StringCensus census{*vm, {}, {}};
    for (const vmVariable& v : vm->variables.variables)
        if (v.dataIndex != 0 && census.visited.insert(v.dataIndex).second) census.walk(v.dataIndex, v.type);
    for (auto& [slot, count] : census.holders) {
        EXPECT_TRUE(vm->strings.isValid(slot)) << "a live word holds freed slot " << slot;
        EXPECT_EQ(count, 1) << "slot " << slot << " is held by " << count << " words";
    }
    EXPECT_EQ(size_t(vm->strings.inUseCount()), census.holders.size() + 1) << "string slots leaked";
}

// The machine's data-memory algorithms: size checks, copying, moving and duplicating values,
// freeing the strings of dying data, the clean-up lists and the pointer scope checks.
// Array extents always come from the headers in the data, never from the type.
#include <cstring>

#include "vm/velvm.h"

// ---- size checks ----

bool VelVM::checkVariableSize(const vmValType& type) {
    // The size test runs first, so the room test below only sees a type whose size has been
    // checked.
    if (typeLibrary.isTooBig(type, data.maxDataSize)) return fail(ERR_VARIABLE_TOO_BIG);
    // The free room is the maximum size less the words already in use, worked in 64 bits so the
    // difference cannot overflow. With a maximum of 1000, 900 words in use and a type of 150
    // words, 100 < 150 fails.
    if (int64_t(data.maxDataSize) - int64_t(data.words.size()) < typeLibrary.dataSize(type))
        return fail(ERR_OUT_OF_VARIABLE_MEMORY);
    return true;
}

bool VelVM::checkLocalVariableSize(const vmValType& type) {
    if (typeLibrary.isTooBig(type, data.maxDataSize)) return fail(ERR_VARIABLE_TOO_BIG);
    // Locals take the gap between the top of the temporary data and the stack top: a type larger
    // than that gap fails.
    if (data.stackTop - data.tempTop < typeLibrary.dataSize(type)) return fail(ERR_OUT_OF_FUNCTION_MEMORY);
    return true;
}

// Writes the element counts into the given type, so the caller's type carries this allocation's
// extents afterwards.
bool VelVM::checkArrayDims(vmValType& type) {
    // The compiler pushes the bounds outermost first, so the innermost comes off first.
    for (int i = 0; i < type.arrayLevel; ++i) {
        int32_t v = valueStack.pop();
        if (v < 0) return fail(ERR_ARRAY_SIZE_NEGATIVE);
        // A bound is the highest index, so bound 9 gives 10 elements; the 64-bit sum avoids
        // overflow, and the clamp leaves a count the size check rejects.
        int64_t count = int64_t(v) + 1;  // a bound of INT32_MAX is simply too big
        type.dims[i] = count > INT32_MAX ? INT32_MAX : int32_t(count);
    }
    return true;
}

// ---- copying ----

void VelVM::copyValue(int32_t source, int32_t destination, const vmValType& type) {
    std::vector<int32_t>& w = data.words;
    // A plain string word holds a string slot number, 0 when no string is set.
    if (type.basicType == VTP_STRING && type.arrayLevel == 0 && type.pointerLevel == 0) {
        if (w[source] == 0 && w[destination] == 0) return;
        // The destination gets a slot of its own, so the two values never share one; equal slots
        // need no copy.
        if (w[destination] == 0) w[destination] = strings.alloc();
        if (w[destination] != w[source]) strings.assign(w[destination], strings.text(w[source]));
        return;
    }
    // Single words and pointers are copied as the word itself, even where the target holds
    // strings.
    if ((type.arrayLevel == 0 && type.basicType < 0 && type.pointerLevel == 0) || type.effectivePointerLevel() >= 1) {
        w[destination] = w[source];
        return;
    }
    if (!typeLibrary.containsString(type)) {
        data.copyWords(source, destination, typeLibrary.dataSize(type));
        return;
    }
    // Only values holding strings reach here, copied element by element or field by field so each
    // string is copied into its own slot.
    if (type.arrayLevel > 0) {
        copyArrayElements(source, destination, type);
        return;
    }
    const vmStructure& s = typeLibrary.structures[type.basicType];
    for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i) {
        const vmStructureField& f = typeLibrary.fields[i];
        copyValue(source + f.dataOffset, destination + f.dataOffset, f.type);
    }
}

void VelVM::copyArrayElements(int32_t source, int32_t destination, const vmValType& type) {
    // An array starts with its element count and element size; element i lies at address + 2 + i *
    // size. With count 3 and size 4 the elements start at +2, +6 and +10.
    int32_t count = data.words[source];
    int32_t size = data.words[source + 1];
    vmValType element = type.elementType();
    for (int32_t i = 0; i < count; ++i) copyValue(source + 2 + i * size, destination + 2 + i * size, element);
}

bool VelVM::copyData(int32_t source, int32_t destination, vmValType type) {
    // A reference parameter is copied as the value it refers to.
    if (type.byRef) {
        type.pointerLevel--;
        type.byRef = false;
    }
    int32_t limit = int32_t(data.words.size());
    // Address 0 is an unset pointer; both addresses must lie inside the data words.
    if (source <= 0 || destination <= 0 || source >= limit || destination >= limit) return fail(ERR_UNSET_POINTER);

    int64_t size = 1;
    if (type.pointerLevel == 0) {
        size = type.isStructure() ? typeLibrary.structures[type.basicType].dataSize : 1;
        // Counts outermost first; a level with no elements has no inner headers.
        int32_t counts[VM_MAX_DIMENSIONS];
        int levels = type.arrayLevel;
        for (int k = 0; k < type.arrayLevel; ++k) {
            // Each inner level's header lies 2 words past its outer header, so level k's count is
            // at +2k; both sides must agree at every level.
            int32_t count = data.words[source + 2 * k];
            if (count != data.words[destination + 2 * k]) return fail(ERR_ARRAY_SIZE_MISMATCH);
            counts[k] = count;
            if (count == 0) {
                levels = k + 1;
                size = 0;  // no elements: the level is its header alone
                break;
            }
        }
        // Sizes build from the innermost level out: size * count + 2. For 3 by 4 INTs: 1 * 4 + 2 =
        // 6, then 6 * 3 + 2 = 20 words; an outer count of 0 gives 2.
        for (int k = levels - 1; k >= 0; --k) size = size * counts[k] + 2;
    }

    // Values holding strings go through copyValue so the destination's slots stay its own;
    // everything else is a plain word copy.
    if (type.pointerLevel == 0 && typeLibrary.containsString(type))
        copyValue(source, destination, type);
    else
        data.copyWords(source, destination, int32_t(size));
    return true;
}

bool VelVM::copyToUserStack(const vmValType& type) {
    int32_t source = reg;
    if (source <= 0 || source >= int32_t(data.words.size())) return fail(ERR_UNSET_POINTER);
    // Arrays take their size from the header at the source, other values from their type.
    int32_t size = type.pointerLevel != 0 || type.arrayLevel == 0 ? typeLibrary.dataSize(type) : arraySizeAt(source);
    if (data.stackTop - data.tempTop < size) return fail(ERR_OUT_OF_FUNCTION_MEMORY);
    int32_t destination = data.allocStack(size);
    data.copyWords(source, destination, size);
    // The stack copy gets fresh string slots so freeing it leaves the source's strings alone.
    if (typeLibrary.containsString(type)) duplicateStrings(destination, type);
    reg = destination;
    return true;
}

bool VelVM::moveToTemp(const vmValType& type) {
    int32_t source = reg;
    // The source counts as temporary when it lies below the temporary top.
    bool inTemp = source > 0 && source < data.tempTop;
    int32_t size = type.arrayLevel > 0 && type.pointerLevel == 0 && source > 0 ? arraySizeAt(source)
                                                                                : typeLibrary.dataSize(type);
    // Unwinding the temporary clean-up list would free the strings of the value being moved; its
    // own range is kept when it is temporary, otherwise nothing is kept.
    if (inTemp)
        unwindTempDestructors(source, source + size);
    else
        unwindTempDestructors(0, 0);
    // The temporary area is emptied and the value is placed at its start.
    data.tempTop = data.tempBase;
    if (data.stackTop - data.tempTop < size) return fail(ERR_OUT_OF_FUNCTION_MEMORY);
    int32_t destination = data.tempTop;
    data.tempTop += size;
    // The destination never lies above a source inside temporary data; memmove either way.
    if (size > 0 && destination != source)
        std::memmove(&data.words[size_t(destination)], &data.words[size_t(source)], size_t(size) * sizeof(int32_t));
    // A value moved from outside the temporary area gets copies of its strings; a temporary one
    // keeps the slots the unwind spared.
    if (type.effectivePointerLevel() == 0 && !inTemp && typeLibrary.containsString(type))
        duplicateStrings(destination, type);
    reg = destination;
    return true;
}

// ---- strings inside values ----

void VelVM::duplicateStrings(int32_t address, const vmValType& type) {
    // Pointers and values without strings hold no slots of their own.
    if (type.effectivePointerLevel() != 0 || !typeLibrary.containsString(type)) return;
    if (type.arrayLevel > 0) {
        int32_t count = data.words[address];
        int32_t size = data.words[address + 1];
        vmValType element = type.elementType();
        for (int32_t i = 0; i < count; ++i) duplicateStrings(address + 2 + i * size, element);
        return;
    }
    if (type.basicType == VTP_STRING) {
        int32_t old = data.words[address];
        // A word of 0 has no string and stays 0.
        if (old == 0) return;
        int32_t slot = strings.alloc();
        strings.assign(slot, strings.text(old));
        data.words[address] = slot;
        return;
    }
    const vmStructure& s = typeLibrary.structures[type.basicType];
    for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i) {
        const vmStructureField& f = typeLibrary.fields[i];
        if (f.type.effectivePointerLevel() == 0 && typeLibrary.containsString(f.type))
            duplicateStrings(address + f.dataOffset, f.type);
    }
}

// Strings whose words lie in the range keepFrom to keepTo are not freed; a range of 0, 0 keeps
// nothing.
void VelVM::freeStrings(int32_t address, const vmValType& type, int32_t keepFrom, int32_t keepTo) {
    if (type.effectivePointerLevel() != 0 || !typeLibrary.containsString(type)) return;
    if (type.arrayLevel > 0) {
        int32_t count = data.words[address];
        // An empty array, or one lying wholly inside the kept range, has nothing to free.
        if (count <= 0 || (address >= keepFrom && address + arraySizeAt(address) <= keepTo)) return;
        int32_t size = data.words[address + 1];
        vmValType element = type.elementType();
        for (int32_t i = 0; i < count; ++i) freeStrings(address + 2 + i * size, element, keepFrom, keepTo);
        return;
    }
    if (type.basicType == VTP_STRING) {
        if (address >= keepFrom && address < keepTo) return;
        int32_t slot = data.words[address];
        if (slot != 0) strings.free(slot);  // the word keeps its number
        return;
    }
    const vmStructure& s = typeLibrary.structures[type.basicType];
    // A structure wholly inside the kept range is skipped whole.
    if (address >= keepFrom && address + s.dataSize <= keepTo) return;
    for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i) {
        const vmStructureField& f = typeLibrary.fields[i];
        if (f.type.effectivePointerLevel() == 0 && typeLibrary.containsString(f.type))
            freeStrings(address + f.dataOffset, f.type, keepFrom, keepTo);
    }
}

// ---- clean-up lists ----

void VelVM::registerDestructor(int32_t address, int32_t typeIndex) {
    // A 0 address records nothing; addresses in neither the temporary area nor the stack region
    // below permanentBase are not recorded either.
    if (address == 0) return;
    if (address < data.tempTop)
        tempDestructors.push_back({address, typeIndex});
    else if (address >= data.stackTop && address < data.permanentBase)
        stackDestructors.push_back({address, typeIndex});
}

void VelVM::unwindStackDestructors(int32_t limit) {
    // Entries are freed from the newest back while their address lies below limit; those at or
    // above it stay listed.
    while (!stackDestructors.empty() && stackDestructors.back().address < limit) {
        vmDestructorEntry e = stackDestructors.back();
        freeStrings(e.address, typeTable[size_t(e.typeIndex)], 0, 0);
        stackDestructors.pop_back();
    }
}

void VelVM::unwindTempDestructors(int32_t keepFrom, int32_t keepTo) {
    // Only entries at or above tempBase belong to the current temporary area; older entries below
    // it stay listed.
    while (!tempDestructors.empty() && tempDestructors.back().address >= data.tempBase) {
        vmDestructorEntry e = tempDestructors.back();
        freeStrings(e.address, typeTable[size_t(e.typeIndex)], keepFrom, keepTo);
        tempDestructors.pop_back();
    }
}

// ---- pointer scope ----

bool VelVM::checkPointerScope(int32_t storeAddress, int32_t pointer) const {
    // 0 and pointers into permanent data may be stored anywhere.
    if (pointer == 0 || pointer >= data.permanentBase) return true;
    // A pointer to stack or temporary data may only be stored in the newest frame's region, from
    // stackTop up to that frame's prevStackTop; with no frame it always fails.
    return !frames.empty() && storeAddress >= data.stackTop && storeAddress < frames.back().prevStackTop;
}

bool VelVM::checkPointersInside(int32_t valueAddress, const vmValType& type, int32_t storeAddress) const {
    // A pointer-level value is one word: the pointer itself is checked.
    if (type.pointerLevel != 0) return checkPointerScope(storeAddress, data.words[valueAddress]);
    if (!typeLibrary.containsPointer(type)) return true;
    // Array elements are walked with the count and size from the array's own header.
    if (type.arrayLevel > 0) {
        int32_t count = data.words[valueAddress];
        int32_t size = data.words[valueAddress + 1];
        vmValType element = type.elementType();
        for (int32_t i = 0; i < count; ++i)
            if (!checkPointersInside(valueAddress + 2 + i * size, element, storeAddress)) return false;
        return true;
    }
    const vmStructure& s = typeLibrary.structures[type.basicType];
    for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i) {
        const vmStructureField& f = typeLibrary.fields[i];
        if (!checkPointersInside(valueAddress + f.dataOffset, f.type, storeAddress)) return false;
    }
    return true;
}

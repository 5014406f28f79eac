// Data memory: allocation and array headers.
#include "vm/vmdata.h"

// Temporaries and stack share the first stackSize words, permanent data starts empty after them,
// and temporaries start at 1 so word 0 stays null. The unsigned cast sends a negative maxSize,
// like any of 0x40000000 or more, to VM_DATA_SIZE_CLAMP.
vmData::vmData(int32_t maxSize, int32_t stackSize)
    : words(size_t(stackSize), 0),
      tempTop(1),
      stackTop(stackSize),
      permanentBase(stackSize),
      maxDataSize(uint32_t(maxSize) >= 0x40000000u ? VM_DATA_SIZE_CLAMP : maxSize),
      tempBase(1) {}

int32_t vmData::allocPermanent(int32_t n) {
    int32_t address = int32_t(words.size());
    if (n > 0) words.resize(words.size() + size_t(n), 0);
    return address;
}

void vmData::initData(int32_t address, const vmValType& type, const vmTypeLibrary& types) {
    if (type.effectivePointerLevel() != 0) return;
    if (type.arrayLevel == 0) {
        if (!type.isStructure()) return;
        const vmStructure& s = types.structures[type.basicType];
        if (!s.containsArray) return;
        for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i) {
            const vmStructureField& f = types.fields[i];
            if (f.type.effectivePointerLevel() == 0 && types.containsArray(f.type))
                initData(address + f.dataOffset, f.type, types);
        }
        return;
    }
    vmValType element = type.elementType();
    // An array's header holds its count and element size; element i starts at address + 2 + i *
    // elementSize, so 3 elements of size 2 at 100 sit at 102, 104 and 106.
    int32_t count = type.dims[type.arrayLevel - 1];
    int32_t elementSize = types.dataSize(element);
    words[address] = count;
    words[address + 1] = elementSize;
    if (types.containsArray(element))
        for (int32_t i = 0; i < count; ++i) initData(address + 2 + i * elementSize, element, types);
}

void vmData::resetLayout() {
    words.assign(size_t(permanentBase), 0);
    tempTop = tempBase = 1;
    stackTop = permanentBase;
}

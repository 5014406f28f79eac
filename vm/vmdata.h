// Data memory: one array of 32-bit words holding temporary data, the function stack and
// permanent data; addresses are word indexes, 0 is the null pointer.
//
//   0 | temporary data 1..tempTop -> | gap | <- stack stackTop..permanentBase | permanent data -> size
//
// Invariant: 1 <= tempBase <= tempTop <= stackTop <= permanentBase <= words.size() <= maxDataSize.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/vmtypelibrary.h"
#include "vm/vmvaltype.h"

// The largest data memory a program can have: 0x3FFFFFFF words keeps every address and size
// inside a positive int32.
constexpr int32_t VM_DATA_SIZE_CLAMP = 0x3FFFFFFF;

class vmData {
public:
    std::vector<int32_t> words;
    int32_t tempTop;        // first free word of temporary data
    int32_t stackTop;       // lowest word of the function stack
    int32_t permanentBase;  // the stack size given at construction
    int32_t maxDataSize;
    int32_t tempBase;       // start of the current function's temporary data

    vmData(int32_t maxSize, int32_t stackSize);

    // Appends n zero words; returns their address (the old size).
    int32_t allocPermanent(int32_t n);
    // Takes n zeroed words off the function stack; the caller has checked the room.
    int32_t allocStack(int32_t n) {
        stackTop -= n;
        for (int32_t i = 0; i < n; ++i) words[stackTop + i] = 0;
        return stackTop;
    }
    // Writes the headers of every array inside the value at address.
    void initData(int32_t address, const vmValType& type, const vmTypeLibrary& types);
    void copyWords(int32_t source, int32_t destination, int32_t n) {
        for (int32_t i = 0; i < n; ++i) words[destination + i] = words[source + i];
    }
    // Back to the initial layout: permanent data empty, no temporaries, empty stack.
    void resetLayout();
};

// A value in data memory whose strings must be freed when it dies: its address and the
// type-table index of its type.
struct vmDestructorEntry {
    int32_t address;
    int32_t typeIndex;
};

// The string store: slot allocation and reuse.
#include "vm/vmstore.h"

#include "base/debuglog.h"
#include "base/numbertext.h"

int32_t vmStore::alloc() {
    int32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
        slots[size_t(slot)] = blank;
        inUse[size_t(slot)] = true;
    } else {
        slot = int32_t(slots.size());
        slots.push_back(blank);
        inUse.push_back(true);
    }
    return slot;
}

void vmStore::free(int32_t slot) {
    if (slot <= 0 || !isValid(slot)) {
#ifndef NDEBUG
        if (slot != 0) debugOutputError("string slot " + intToString(slot) + " freed but not in use");
#endif
        return;
    }
    inUse[size_t(slot)] = false;
    freeSlots.push_back(slot);
}

void vmStore::clear() {
    freeSlots.clear();
    slots.clear();
    inUse.clear();
    alloc();
}

const std::string& vmStore::emptyText() {
    static const std::string empty;
    return empty;
}

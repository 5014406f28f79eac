// The string store: byte strings in numbered slots that are handed out and reused, most
// recently freed first. Slot 0 is always in use and stands for "no string" (empty text).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class vmStore {
public:
    // A deque never moves its elements when it grows, so the text of a slot (and a pointer
    // a library holds into it) stays put while other slots are allocated.
    std::deque<std::string> slots;
    std::vector<bool> inUse;
    std::vector<int32_t> freeSlots;  // the back is the most recently freed slot
    std::string blank;               // what a slot holds when handed out

    vmStore() { clear(); }

    int32_t alloc();
    // Freeing a slot that is not in use (or slot 0) does nothing, so no slot is ever on the
    // free list twice.
    void free(int32_t slot);
    bool isValid(int32_t slot) const { return slot >= 0 && size_t(slot) < slots.size() && inUse[slot]; }
    // The text of a slot; a slot number outside the store reads as empty text.
    const std::string& text(int32_t slot) const {
        return slot >= 0 && size_t(slot) < slots.size() ? slots[size_t(slot)] : emptyText();
    }
    std::string& textRef(int32_t slot) { return slots[size_t(slot)]; }
    // Slots handed out and not freed, slot 0 included.
    int32_t inUseCount() const { return int32_t(slots.size() - freeSlots.size()); }
    void clear();

private:
    static const std::string& emptyText();
};

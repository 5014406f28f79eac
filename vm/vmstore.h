// The string store: byte strings in numbered slots that are handed out and reused, most
// recently freed first. Slot 0 is always in use and stands for "no string" (empty text).
// It also keeps the bounds of a run's strings, so a program that builds text without end
// stops with an error instead of taking the memory of the IDE it runs in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <vector>

// The longest string: a text screen holds a few kilobytes, and "len" answers an INT.
constexpr size_t VM_MAX_STRING_LENGTH = size_t(256) << 20;
// All the strings the store holds together.
constexpr size_t VM_MAX_STRING_MEMORY = size_t(1) << 30;

// Thrown by the store, before anything is allocated, for a string that would pass a bound;
// the run loop reports it as the run-time error "String too long" at its instruction.
class vmStringTooLong : public std::exception {
public:
    const char* what() const noexcept override { return "String too long"; }
};

class vmStore {
public:
    std::vector<bool> inUse;
    std::vector<int32_t> freeSlots;  // the back is the most recently freed slot

    // The machine's store keeps the named bounds; tests may give small ones.
    explicit vmStore(size_t maxLength = VM_MAX_STRING_LENGTH, size_t maxMemory = VM_MAX_STRING_MEMORY)
        : maxLength(maxLength), maxMemory(maxMemory) {
        clear();
    }

    int32_t alloc();
    // A new slot holding text; text must not be one of this store's (a new slot may move them).
    int32_t allocText(const std::string& text) {
        const int32_t slot = alloc();
        assign(slot, text);
        return slot;
    }
    // Freeing a slot that is not in use (or slot 0) does nothing, so no slot is ever on the
    // free list twice. A freed slot is empty and keeps its room for its next text.
    void free(int32_t slot);
    bool isValid(int32_t slot) const { return slot >= 0 && size_t(slot) < slots.size() && inUse[slot]; }
    // The text of a slot; a slot number outside the store reads as empty text.
    const std::string& text(int32_t slot) const {
        return slot >= 0 && size_t(slot) < slots.size() ? slots[size_t(slot)] : emptyText();
    }
    // Replaces the text of a slot in the store; throws vmStringTooLong when the text, or the
    // store's total with it, would pass its bound.
    void assign(int32_t slot, const char* text, size_t length);
    void assign(int32_t slot, const std::string& text);
    // Moves the text of a valid slot into target (no copy) and frees the slot.
    void take(int32_t slot, std::string& target);
    // Whether a string of this length, made outside the store (a register's), keeps within
    // both bounds.
    bool fits(size_t length) const { return length <= maxLength && length <= maxMemory - totalLength; }
    size_t slotCount() const { return slots.size(); }
    // Slots handed out and not freed, slot 0 included.
    int32_t inUseCount() const { return int32_t(slots.size() - freeSlots.size()); }
    // The length of every slot's text, added up.
    size_t textLength() const { return totalLength; }
    void clear();

private:
    static const std::string& emptyText();
    // The length of the other slots' texts, once target's text is replaced by one of length;
    // throws vmStringTooLong when a bound would be passed.
    size_t othersWith(const std::string& target, size_t length) const;

    // A deque never moves its elements when it grows, so the text of a slot (and a pointer
    // a library holds into it) stays put while other slots are allocated.
    std::deque<std::string> slots;
    size_t totalLength = 0;
    size_t maxLength, maxMemory;
};

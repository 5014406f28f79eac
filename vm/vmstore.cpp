// The string store: slot allocation and reuse, and the bounds of a run's strings.
#include "vm/vmstore.h"

#include "base/debuglog.h"
#include "base/numbertext.h"

namespace {

// Below this a slot's spare room is not worth a new allocation to give back.
constexpr size_t SMALL_CAPACITY = 64;

// A text that shrinks to a quarter of its room gives the room back, so the memory of the
// store stays within a few times what its texts add up to.
bool shrinksMuch(const std::string& target, size_t length) {
    return target.capacity() > SMALL_CAPACITY && length < target.capacity() / 4;
}

}  // namespace

int32_t vmStore::alloc() {
    int32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
        inUse[size_t(slot)] = true;
    } else {
        slot = int32_t(slots.size());
        slots.emplace_back();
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
    std::string& text = slots[size_t(slot)];
    totalLength -= text.size();
    text.clear();
    inUse[size_t(slot)] = false;
    freeSlots.push_back(slot);
}

size_t vmStore::othersWith(const std::string& target, size_t length) const {
    const size_t others = totalLength - target.size();
    if (length > maxLength || length > maxMemory - others) throw vmStringTooLong();
    return others;
}

void vmStore::assign(int32_t slot, const char* text, size_t length) {
    std::string& target = slots[size_t(slot)];
    const size_t others = othersWith(target, length);
    if (shrinksMuch(target, length))
        std::string(text, length).swap(target);
    else
        target.assign(text, length);
    totalLength = others + length;
}

void vmStore::assign(int32_t slot, const std::string& text) {
    std::string& target = slots[size_t(slot)];
    const size_t others = othersWith(target, text.size());
    if (shrinksMuch(target, text.size()))
        std::string(text).swap(target);
    else
        target = text;
    totalLength = others + text.size();
}

void vmStore::take(int32_t slot, std::string& target) {
    std::string& text = slots[size_t(slot)];
    totalLength -= text.size();
    target.swap(text);
    text.clear();  // what target held: the slot keeps only its room
    inUse[size_t(slot)] = false;
    freeSlots.push_back(slot);
}

void vmStore::clear() {
    freeSlots.clear();
    slots.clear();
    inUse.clear();
    totalLength = 0;
    alloc();
}

const std::string& vmStore::emptyText() {
    static const std::string empty;
    return empty;
}

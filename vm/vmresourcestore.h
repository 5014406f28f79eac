// Handle stores: small integer handles for objects that live outside the data memory.
// Handle 0 is reserved (no object); freed handles are reused most recently freed first.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

// The common base, so owners can keep stores of different element types in one list.
class vmResources {
public:
    virtual ~vmResources() = default;
    virtual void clear() = 0;   // releases every element
};

template <typename T>
class vmResourceStore : public vmResources {
public:
    std::vector<T> slots;
    std::vector<bool> inUse;
    std::vector<int32_t> freeSlots;   // a stack: back() is the most recently freed handle
    T blank{};                        // what a slot holds when it is handed out

    ~vmResourceStore() override { freeStorage(); }

    // Releases every in-use element (handle 0 included), then reserves handle 0 again.
    // Indexes and the size are re-read each step: releasing an element runs owner code,
    // which may free or allocate in this same store.
    void clear() override {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (inUse[i]) deleteElement(static_cast<int32_t>(i));
        reset();
    }

    virtual void deleteElement(int32_t handle) = 0;

    void initStorage(const T& blankValue) {
        slots.clear();
        inUse.clear();
        freeSlots.clear();
        blank = blankValue;
    }

    int32_t alloc() {
        int32_t handle;
        if (!freeSlots.empty()) {
            handle = freeSlots.back();
            freeSlots.pop_back();
            slots[handle] = blank;
            inUse[handle] = true;
        } else {
            handle = static_cast<int32_t>(slots.size());
            slots.push_back(blank);
            inUse.push_back(true);
        }
        return handle;
    }

    // Leaves the slot's content alone; the owner has tested the handle and released
    // the element first.
    void free(int32_t handle) {
        assert(isValid(handle));
        inUse[handle] = false;
        freeSlots.push_back(handle);
    }

    void reset() {
        freeSlots.clear();
        slots.clear();
        inUse.clear();
        alloc();   // handle 0: never handed out
    }

    void freeStorage() {
        std::vector<T>().swap(slots);
        std::vector<bool>().swap(inUse);
        std::vector<int32_t>().swap(freeSlots);
    }

    bool isValid(int32_t handle) const {
        return handle > 0 && static_cast<std::size_t>(handle) < slots.size() && inUse[handle];
    }
};

// A store of owned pointers: releasing an element deletes it.
template <typename T>
class vmPointerResourceStore : public vmResourceStore<T*> {
public:
    void deleteElement(int32_t handle) override {
        T* element = this->slots[handle];
        this->slots[handle] = nullptr;
        delete element;
    }
};

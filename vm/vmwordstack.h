// The value stack's words: a growable array whose top is a plain pointer, so that the run loop
// can keep the top in a local of its own while it runs and store it back (top) whenever code
// outside the loop may look at the stack. The words from first to top are the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

class vmWordStack {
public:
    int32_t* first = nullptr;
    int32_t* top = nullptr;
    int32_t* limit = nullptr;  // the end of the room

    vmWordStack() = default;
    vmWordStack(const vmWordStack&) = delete;
    vmWordStack& operator=(const vmWordStack&) = delete;
    ~vmWordStack() { std::free(first); }

    size_t size() const { return size_t(top - first); }
    bool empty() const { return top == first; }
    int32_t& operator[](size_t i) { return first[i]; }
    const int32_t& operator[](size_t i) const { return first[i]; }
    int32_t& back() { return top[-1]; }
    const int32_t& back() const { return top[-1]; }
    std::vector<int32_t> words() const { return std::vector<int32_t>(first, top); }

    void push_back(int32_t word) {
        if (top == limit) grow();
        *top++ = word;
    }
    void pop_back() { --top; }
    void clear() { top = first; }
    // Keeps the first n words; words added are 0.
    void resize(size_t n) {
        while (size_t(limit - first) < n) grow();
        if (n > size()) std::memset(top, 0, (n - size()) * sizeof *top);
        top = first + n;
    }
    // Doubles the room; the words and the top's place are kept.
    void grow() {
        const size_t used = size(), room = size_t(limit - first), wanted = room < 64 ? 64 : 2 * room;
        auto* fresh = static_cast<int32_t*>(std::realloc(first, wanted * sizeof *first));
        if (!fresh) throw std::bad_alloc();
        first = fresh;
        top = fresh + used;
        limit = fresh + wanted;
    }
};

// The call frames of a run: a stack whose popped frames stay constructed above its top, so
// that a call reuses the local table of an earlier one and allocates nothing.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "vm/vmuserfunc.h"

class vmFrameStack {
public:
    using value_type = vmUserFuncStackFrame;
    using const_iterator = const vmUserFuncStackFrame*;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    vmUserFuncStackFrame& operator[](size_t i) { return items[i]; }
    const vmUserFuncStackFrame& operator[](size_t i) const { return items[i]; }
    vmUserFuncStackFrame& back() { return items[count - 1]; }
    const vmUserFuncStackFrame& back() const { return items[count - 1]; }
    const_iterator begin() const { return items.data(); }
    const_iterator end() const { return items.data() + count; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // A new frame on top with default fields; its local table is as an earlier frame left it,
    // for the caller to size and clear without allocating.
    vmUserFuncStackFrame& pushNew() {
        if (count == built) {
            items.emplace_back();
            ++built;
        }
        vmUserFuncStackFrame& frame = items[count++];
        frame.userFuncIndex = -1;
        frame.returnAddress = -1;
        frame.prevStackTop = 0;
        frame.prevTempBase = 0;
        frame.prevCurrentFrame = -1;
        return frame;
    }
    // A copy on top; the copy's local table goes into the room already there.
    void push_back(const vmUserFuncStackFrame& frame) { pushNew() = frame; }
    void pop_back() { --count; }
    // Cuts the stack back to n frames; never grows it.
    void resize(size_t n) {
        if (n < count) count = n;
    }
    void clear() { count = 0; }

private:
    std::vector<vmUserFuncStackFrame> items;  // the first count are the frames
    size_t count = 0;
    size_t built = 0;  // items.size(), without dividing by the size of a frame
};

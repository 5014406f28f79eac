// The machine's code: a vector of instructions that remembers which of them changed, so
// that the run form derived from it (vm/vmrunform.h) rebuilds only those. Everything that
// may write an instruction (non-const element access, appending, cutting, inserting) marks
// the range it touches; reading through a const reference marks nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "vm/vminstruction.h"

class vmCode {
public:
    using value_type = vmInstruction;
    using iterator = std::vector<vmInstruction>::iterator;
    using const_iterator = std::vector<vmInstruction>::const_iterator;

    vmCode() = default;
    vmCode(const vmCode&) = delete;
    vmCode& operator=(const vmCode&) = delete;
    vmCode& operator=(const std::vector<vmInstruction>& other) {
        markAll();
        items = other;
        markAll();
        return *this;
    }
    operator const std::vector<vmInstruction>&() const { return items; }

    // ---- reading ----
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const vmInstruction& operator[](size_t i) const { return items[i]; }
    const vmInstruction& at(size_t i) const { return items.at(i); }
    const vmInstruction& front() const { return items.front(); }
    const vmInstruction& back() const { return items.back(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }
    const vmInstruction* data() const { return items.data(); }

    // ---- writing: each marks what it may change ----
    vmInstruction& operator[](size_t i) {
        mark(i, i + 1);
        return items[i];
    }
    vmInstruction& at(size_t i) {
        mark(i, i + 1);
        return items.at(i);
    }
    vmInstruction& front() {
        mark(0, 1);
        return items.front();
    }
    vmInstruction& back() {
        mark(items.size() - 1, items.size());
        return items.back();
    }
    iterator begin() {
        markAll();
        return items.begin();
    }
    iterator end() {
        markAll();
        return items.end();
    }
    void reserve(size_t n) { items.reserve(n); }
    void push_back(const vmInstruction& i) {
        markAppended();
        items.push_back(i);
    }
    template <typename... Args>
    vmInstruction& emplace_back(Args&&... args) {
        markAppended();
        return items.emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() {
        mark(items.size() - 1, items.size());
        items.pop_back();
    }
    void resize(size_t n) {
        mark(std::min(n, items.size()), std::max(n, items.size()));
        items.resize(n);
    }
    void clear() {
        markAll();
        items.clear();
    }
    iterator insert(const_iterator position, const vmInstruction& i) {
        mark(size_t(position - items.cbegin()), items.size() + 1);
        return items.insert(position, i);
    }

    // ---- what changed since the run form last looked ----
    // The changed instructions lie in [changedFrom, changedTo); none when changedFrom is
    // not below changedTo. Indexes may lie past the current end after a cut.
    bool changed() const { return changedFrom < changedTo; }
    size_t changedFrom = 0, changedTo = 0;
    void forgetChanges() { changedFrom = changedTo = 0; }

private:
    void mark(size_t from, size_t to) {
        if (changedFrom >= changedTo) {
            changedFrom = from;
            changedTo = to;
        } else {
            changedFrom = std::min(changedFrom, from);
            changedTo = std::max(changedTo, to);
        }
    }
    void markAll() { mark(0, items.size() + 1); }
    // The compiler's emission, one instruction at a time: mostly the changed range grows.
    void markAppended() {
        if (changedFrom < changedTo && changedTo == items.size())
            ++changedTo;
        else
            mark(items.size(), items.size() + 1);
    }

    std::vector<vmInstruction> items;
};

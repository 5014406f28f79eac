// The run form's entries: a zeroed array that grows without touching its tail. The memory comes
// from calloc, whose fresh pages are zero already, so a form the size of a large program costs
// only the pages of the entries actually decoded (a compile runs a few of them, a run those it
// reaches). Growing and clearing keep every entry past the old size zero (undecoded).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

template <typename Entry>
class vmRunEntries {
    static_assert(std::is_trivially_copyable_v<Entry>, "entries are copied and cleared as bytes");

public:
    vmRunEntries() = default;
    vmRunEntries(const vmRunEntries&) = delete;
    vmRunEntries& operator=(const vmRunEntries&) = delete;
    ~vmRunEntries() { std::free(items); }

    size_t size() const { return count; }
    Entry* data() { return items; }
    const Entry* data() const { return items; }
    Entry& operator[](size_t i) { return items[i]; }
    const Entry& operator[](size_t i) const { return items[i]; }
    const Entry& at(size_t i) const {
        if (i >= count) throw std::out_of_range("run entry index");
        return items[i];
    }
    const Entry* begin() const { return items; }
    const Entry* end() const { return items + count; }

    // Keeps the first n entries (or all); those added are zero.
    void resize(size_t n) {
        if (n > capacity) {
            grow(n > 2 * capacity ? n : 2 * capacity);
        } else if (n > count) {
            std::memset(static_cast<void*>(items + count), 0, (n - count) * sizeof(Entry));
        }
        count = n;
    }
    // n entries, all zero.
    void assignZeroed(size_t n) {
        if (n > capacity) {
            std::free(items);
            items = nullptr;
            capacity = count = 0;
            grow(n);
        } else {
            std::memset(static_cast<void*>(items), 0, n * sizeof(Entry));
        }
        count = n;
    }

private:
    void grow(size_t newCapacity) {
        auto* fresh = static_cast<Entry*>(std::calloc(newCapacity, sizeof(Entry)));
        if (!fresh) throw std::bad_alloc();
        if (count) std::memcpy(static_cast<void*>(fresh), items, count * sizeof(Entry));
        std::free(items);
        items = fresh;
        capacity = newCapacity;
    }

    Entry* items = nullptr;
    size_t count = 0, capacity = 0;
};

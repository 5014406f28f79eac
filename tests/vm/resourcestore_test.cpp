// Handle stores: handle 0 reserved, most-recently-freed-first reuse, clearing.
#include "vm/vmresourcestore.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every release so tests can see what clear touched.
struct RecordingStore : vmResourceStore<int> {
    // Handles passed to deleteElement, in call order; clear is expected to fill this with every
    // in-use handle, the reserved 0 included.
    std::vector<int32_t> deleted;
    void deleteElement(int32_t handle) override { deleted.push_back(handle); }
};

// Counts live instances, so a test can see that the pointer store deletes each element exactly
// once and never twice.
struct Counted {
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

// Trace: 1, 2 and 3 are handed out, then 1 and 3 are freed, so the next allocs return 3 (freed
// last), then 1, and only then a fresh 4; freeing 2, 4, 1 makes allocs return 1, 4, 2 and then a
// fresh 5.
TEST(ResourceStore, HandsOutHandlesFromOneAndReusesTheLastFreedFirst) {
    // Each step: 'a' allocates and expects the handle, 'f' frees the handle.
    struct Step { char op; int32_t handle; };
    const std::vector<Step> steps = {
        {'a', 1}, {'a', 2}, {'a', 3},
        {'f', 1}, {'f', 3},
        {'a', 3}, {'a', 1}, {'a', 4},
        {'f', 2}, {'f', 4}, {'f', 1},
        {'a', 1}, {'a', 4}, {'a', 2}, {'a', 5},
    };
    RecordingStore store;
    // Every test calls reset before its first alloc; the expectations assume handle 0 is already
    // taken afterwards, so the first alloc gives 1.
    store.reset();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].op == 'a') {
            EXPECT_EQ(store.alloc(), steps[i].handle) << "step " << i;
        } else {
            store.free(steps[i].handle);
            // A freed handle must stop being valid at once, before any reuse.
            EXPECT_FALSE(store.isValid(steps[i].handle)) << "step " << i;
        }
    }
}

TEST(ResourceStore, ValidityNeedsAPositiveInUseHandleInsideTheStore) {
    RecordingStore store;
    store.reset();
    EXPECT_EQ(store.alloc(), 1);
    EXPECT_EQ(store.alloc(), 2);
    store.free(2);
    // Covers a negative handle, the reserved 0, a freed handle (2), one never handed out (3) and
    // one far past the end.
    for (int32_t handle : {-1, 0, 2, 3, 1000}) EXPECT_FALSE(store.isValid(handle)) << handle;
    EXPECT_TRUE(store.isValid(1));
}

TEST(ResourceStore, AllocatedSlotsStartBlankAndFreeKeepsTheContent) {
    RecordingStore store;
    // The blank value set here is what every newly allocated slot reads as, and slot 0 too.
    store.initStorage(-7);
    store.reset();
    int32_t h = store.alloc();
    EXPECT_EQ(store.slots[h], -7);
    EXPECT_EQ(store.slots[0], -7);
    store.slots[h] = 42;
    store.free(h);
    // Free does not wipe the element, so 42 is still there afterwards.
    EXPECT_EQ(store.slots[h], 42);
    EXPECT_EQ(store.alloc(), h);
    // Reallocating the same handle resets it to the blank value, so stale content never reaches a
    // new owner.
    EXPECT_EQ(store.slots[h], -7);
}

TEST(ResourceStore, ClearReleasesEveryInUseHandleAscendingAndReservesZero) {
    RecordingStore store;
    store.reset();
    for (int i = 0; i < 4; ++i) store.alloc();
    store.free(2);
    store.clear();
    // Handle 0 is released too, freed handle 2 is skipped, and the order is ascending.
    EXPECT_EQ(store.deleted, (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_EQ(store.slots.size(), 1u);
    EXPECT_TRUE(store.inUse[0]);
    EXPECT_TRUE(store.freeSlots.empty());
    // After clear only slot 0 remains reserved with an empty free list, so allocation starts over
    // at 1.
    EXPECT_EQ(store.alloc(), 1);
}

TEST(PointerResourceStore, ClearDeletesEachElementOnceAndLeavesOnlyHandleZero) {
    Counted::alive = 0;
    vmPointerResourceStore<Counted> store;
    store.reset();
    for (int i = 0; i < 3; ++i) store.slots[store.alloc()] = new Counted;
    EXPECT_EQ(Counted::alive, 3);
    store.clear();
    EXPECT_EQ(Counted::alive, 0);
    ASSERT_EQ(store.slots.size(), 1u);
    EXPECT_EQ(store.slots[0], nullptr);
    // The store holds null in slot 0 after clear, and the count must not go negative.
    store.clear();   // a second clear finds nothing to delete
    EXPECT_EQ(Counted::alive, 0);
}

// An element whose release frees another handle of the same store.
struct ReentrantStore : vmResourceStore<int32_t> {
    std::vector<int32_t> deleted;
    void deleteElement(int32_t handle) override {
        deleted.push_back(handle);
        int32_t partner = slots[handle];
        // The positive check keeps a zero partner from freeing the reserved handle.
        if (partner > 0 && isValid(partner)) {
            free(partner);
            alloc();   // and takes a handle again
        }
    }
};

TEST(ResourceStore, ClearSurvivesElementsThatFreeAndAllocateInTheSameStore) {
    ReentrantStore store;
    store.reset();
    int32_t a = store.alloc();
    int32_t b = store.alloc();
    store.slots[a] = b;
    // Clear has to cope with deleteElement freeing and allocating in the same store while it walks
    // it; it starts with handle 0 and leaves only slot 0.
    store.clear();
    EXPECT_EQ(store.deleted.front(), 0);
    EXPECT_EQ(store.slots.size(), 1u);
    EXPECT_EQ(store.alloc(), 1);
}

}  // namespace

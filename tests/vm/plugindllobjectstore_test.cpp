// Library object stores: handles, the delete callback, single deletion and reuse order.
#include "vm/plugindllobjectstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Thing {
    int id;
};

// Deletes Things and records their ids; optionally frees a handle from inside the callback.
struct Library : IDLL_Vornic_ObjectStoreCallback {
    std::vector<int> deleted;
    int freeFromCallback = 0;
    void deleteObject(IDLL_Vornic_ObjectStore* store, void* object) override {
        Thing* thing = static_cast<Thing*>(object);
        deleted.push_back(thing->id);
        delete thing;
        if (freeFromCallback) store->free(freeFromCallback);
    }
};

TEST(PluginDLLObjectStore, HandleOperationsInSequence) {
    // Each step: "add N" (expects the handle), "free H", "clear"; then the ids deleted
    // so far and which handles are valid afterwards.
    struct Step {
        std::string op;
        int arg;
        int expectHandle;
        std::vector<int> deletedSoFar;
        std::vector<int> valid;
    };
    const std::vector<Step> steps = {
        {"add", 10, 1, {}, {1}},
        {"add", 20, 2, {}, {1, 2}},
        {"add", 30, 3, {}, {1, 2, 3}},
        {"free", 1, 0, {10}, {2, 3}},
        {"free", 1, 0, {10}, {2, 3}},          // a second free deletes nothing
        {"free", 3, 0, {10, 30}, {2}},
        {"add", 40, 3, {10, 30}, {2, 3}},       // most recently freed first
        {"add", 50, 1, {10, 30}, {1, 2, 3}},
        {"add", 60, 4, {10, 30}, {1, 2, 3, 4}},
        {"free", 0, 0, {10, 30}, {1, 2, 3, 4}},     // 0 is never a handle
        {"free", -5, 0, {10, 30}, {1, 2, 3, 4}},
        {"free", 99, 0, {10, 30}, {1, 2, 3, 4}},
        {"clear", 0, 0, {10, 30, 50, 20, 40, 60}, {}},  // ascending handles
        {"free", 2, 0, {10, 30, 50, 20, 40, 60}, {}},  // after clear: nothing
        {"add", 70, 1, {10, 30, 50, 20, 40, 60}, {1}},
    };
    Library library;
    PluginDLLObjectStore store(&library);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.op == "add") {
            Thing* thing = new Thing{s.arg};
            EXPECT_EQ(store.add(thing), s.expectHandle) << "step " << i;
            EXPECT_EQ(store.get(s.expectHandle), thing) << "step " << i;
        } else if (s.op == "free") {
            store.free(s.arg);
        } else {
            store.clear();
        }
        EXPECT_EQ(library.deleted, s.deletedSoFar) << "step " << i;
        for (int h = -1; h <= 6; ++h) {
            bool expected = std::find(s.valid.begin(), s.valid.end(), h) != s.valid.end();
            EXPECT_EQ(store.isValid(h), expected) << "step " << i << " handle " << h;
            if (!expected) {
                EXPECT_EQ(store.get(h), nullptr) << "step " << i << " handle " << h;
            }
        }
    }
    store.clear();
}

TEST(PluginDLLObjectStore, AnObjectFreeingItsOwnHandleOnDeletionIsDeletedOnce) {
    Library library;
    PluginDLLObjectStore store(&library);
    int h = store.add(new Thing{1});
    library.freeFromCallback = h;
    store.free(h);
    EXPECT_EQ(library.deleted, std::vector<int>{1});
    EXPECT_FALSE(store.isValid(h));
    library.freeFromCallback = 0;
    // The handle went on the free list exactly once.
    EXPECT_EQ(store.add(new Thing{2}), h);
    EXPECT_EQ(store.add(new Thing{3}), h + 1);
    library.freeFromCallback = h + 1;   // clear meets an object that frees the next one
    store.clear();
    EXPECT_EQ(library.deleted, (std::vector<int>{1, 2, 3}));
}

}  // namespace

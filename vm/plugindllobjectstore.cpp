// Library object stores: handle bookkeeping around the library's delete callback.
#include "vm/plugindllobjectstore.h"

PluginDLLObjectStore::PluginDLLObjectStore(IDLL_Vornic_ObjectStoreCallback* callback)
    : callback(callback) {
    handles.initStorage(nullptr);
    handles.reset();
}

PluginDLLObjectStore::~PluginDLLObjectStore() = default;

int PluginDLLObjectStore::add(void* object) {
    int32_t handle = handles.alloc();
    handles.slots[handle] = object;
    return handle;
}

// The handle stops being valid before the callback runs, so an object whose deletion
// frees its own handle again finds it invalid; only then does the handle become reusable.
void PluginDLLObjectStore::free(int handle) {
    if (!isValid(handle)) return;
    void* object = handles.slots[handle];
    handles.inUse[handle] = false;
    handles.slots[handle] = nullptr;
    if (callback) callback->deleteObject(this, object);
    handles.freeSlots.push_back(handle);
}

bool PluginDLLObjectStore::isValid(int handle) {
    return handles.isValid(handle);
}

void* PluginDLLObjectStore::get(int handle) {
    return isValid(handle) ? handles.slots[handle] : nullptr;
}

void PluginDLLObjectStore::clear() {
    for (std::size_t i = 1; i < handles.slots.size(); ++i) {
        if (!handles.inUse[i]) continue;
        void* object = handles.slots[i];
        handles.inUse[i] = false;
        handles.slots[i] = nullptr;
        if (callback) callback->deleteObject(this, object);
    }
    handles.reset();
}

// The object stores the host creates for a library: handles for the library's objects,
// deleted through the library's callback when freed or when a program stops.
#pragma once

#include "vm/idll_vornic_objectstore.h"
#include "vm/vmresourcestore.h"

class PluginDLLObjectStore final : public IDLL_Vornic_ObjectStore {
public:
    explicit PluginDLLObjectStore(IDLL_Vornic_ObjectStoreCallback* callback);
    ~PluginDLLObjectStore();

    int add(void* object) override;
    void free(int handle) override;
    bool isValid(int handle) override;
    void* get(int handle) override;
    void clear() override;

private:
    // Objects belong to the library: the store itself never deletes one.
    struct Handles : vmResourceStore<void*> {
        void deleteElement(int32_t) override {}
    };
    Handles handles;
    IDLL_Vornic_ObjectStoreCallback* callback;
};

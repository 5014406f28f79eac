// Handle stores that a library creates for the objects it hands to programs (files, sounds),
// and the callback through which a store deletes one of those objects.
#pragma once

class IDLL_Vornic_ObjectStore;

class IDLL_Vornic_ObjectStoreCallback {
public:
    virtual void deleteObject(IDLL_Vornic_ObjectStore* store, void* object) = 0;

protected:
    ~IDLL_Vornic_ObjectStoreCallback() = default;
};

// Handles are int32 above 0; the host owns the store and clears it whenever a program stops.
class IDLL_Vornic_ObjectStore {
public:
    virtual int add(void* object) = 0;
    virtual void free(int handle) = 0;          // deletes through the callback; invalid: nothing
    virtual bool isValid(int handle) = 0;
    virtual void* get(int handle) = 0;          // null for an invalid handle
    virtual void clear() = 0;                   // deletes every object, handles ascending

protected:
    ~IDLL_Vornic_ObjectStore() = default;
};

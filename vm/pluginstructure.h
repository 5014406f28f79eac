// Structure types that libraries register and share by name, with their C layouts; the
// machine learns them as ordinary structures of its type library.
#pragma once

#include "vm/dllctypedescription.h"
#include "vm/vmresourcestore.h"
#include "vm/vmvaltype.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PluginLibrary;

struct PluginStructureField {
    std::string name;            // lower case; empty for padding
    DLLCTypeDescription type;
};

struct PluginStructure {
    std::string name;            // lower case
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    std::vector<PluginStructureField> fields;
    int32_t vmIndex = -1;        // its index in the machine's type library once registered there
    PluginLibrary* owner = nullptr;
    int32_t id = 0;              // handle in the structure store
};

// Structure ids are the store's handles (0 = none).
class PluginStructureStore {
public:
    vmPointerResourceStore<PluginStructure> store;
    std::vector<PluginStructure*> list;        // registration order
    std::map<std::string, int32_t> nameToId;

    PluginStructureStore() { store.reset(); }
    ~PluginStructureStore() { store.clear(); }
    PluginStructureStore(const PluginStructureStore&) = delete;
    PluginStructureStore& operator=(const PluginStructureStore&) = delete;

    // Takes the structure; its id is set. The name must be free (callers test first).
    int32_t add(PluginStructure* structure) {
        int32_t id = store.alloc();
        store.slots[id] = structure;
        structure->id = id;
        list.push_back(structure);
        nameToId[structure->name] = id;
        return id;
    }

    PluginStructure* get(int32_t id) const {
        return store.isValid(id) ? store.slots[id] : nullptr;
    }

    PluginStructure* find(const std::string& lowerName) const {
        auto it = nameToId.find(lowerName);
        return it == nameToId.end() ? nullptr : get(it->second);
    }

    // Deletes every structure the library registered.
    void removeOwnedBy(const PluginLibrary* owner) {
        for (std::size_t i = 0; i < list.size();) {
            PluginStructure* s = list[i];
            if (s->owner != owner) { ++i; continue; }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            nameToId.erase(s->name);
            int32_t id = s->id;
            store.deleteElement(id);
            store.free(id);
        }
    }
};

// The machine type of a C description: integer codes INT, FLOAT and DOUBLE REAL, STRING
// STRING, a structure id its machine structure index; pointer level and array sizes kept.
vmValType machineTypeOf(const DLLCTypeDescription& type, const PluginStructureStore& structures);

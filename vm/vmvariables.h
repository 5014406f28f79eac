// Global variables: name, type and the address of their data once declared at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/vmdata.h"
#include "vm/vmtypelibrary.h"

struct vmVariable {
    std::string name;       // lower case
    int32_t dataIndex = 0;  // 0 = not allocated yet
    vmValType type;

    // Appends the variable's data to permanent data (zeroed, array headers written).
    // The caller has checked the size.
    void allocate(vmData& data, const vmTypeLibrary& types);
};

class vmVariables {
public:
    std::vector<vmVariable> variables;  // the compiler appends the records

    vmVariables(vmData& data, vmTypeLibrary& types) : data(data), types(types) {}

    int32_t findVariable(const std::string& name) const;
    // Every variable unallocated, data memory back to its initial layout.
    void deallocateAll();
    // No variables, initial data layout, empty type library.
    void clear();

private:
    vmData& data;
    vmTypeLibrary& types;
};

// Global variables: lookup, allocation and reset.
#include "vm/vmvariables.h"

void vmVariable::allocate(vmData& data, const vmTypeLibrary& types) {
    int32_t size = types.dataSize(type);
    // The address is the current end of data, read before allocPermanent, so the block starts
    // there. A size of 0 still records it.
    int32_t address = int32_t(data.words.size());
    if (size > 0) data.allocPermanent(size);
    dataIndex = address;
    data.initData(address, type, types);
}

int32_t vmVariables::findVariable(const std::string& name) const {
    // Names are stored lower case, so the lookup ignores case. The scan is linear and the first
    // match wins.
    std::string key = toLowerCase(name);
    for (size_t i = 0; i < variables.size(); ++i)
        if (variables[i].name == key) return int32_t(i);
    return -1;
}

void vmVariables::deallocateAll() {
    // A dataIndex of 0 marks each variable as not allocated again.
    for (vmVariable& v : variables) v.dataIndex = 0;
    data.resetLayout();
}

void vmVariables::clear() {
    variables.clear();
    data.resetLayout();
    types.clear();
}

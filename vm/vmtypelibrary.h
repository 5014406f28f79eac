// The type library: the structure types (records) of the program being compiled and run,
// and the size and layout rules every part uses to place values in data memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/vmvaltype.h"

struct vmStructureField {
    std::string name;  // lower case
    vmValType type;
    int32_t dataOffset = 0;  // word offset inside the structure
};

struct vmStructure {
    std::string name;  // lower case
    int32_t implemented = 0;  // set to 1 when the definition ends
    int32_t firstField = 0;
    int32_t fieldCount = 0;
    int32_t dataSize = 0;  // words
    bool containsString = false;
    bool containsArray = false;
    bool containsPointer = false;
};

class vmTypeLibrary {
public:
    std::vector<vmStructureField> fields;  // each structure's fields contiguous
    std::vector<vmStructure> structures;
    int32_t currentStructure = -1;

    vmStructure& newStructure(const std::string& name);
    vmStructureField& newField(const std::string& name, const vmValType& type);
    void reopenStructure();
    vmStructure& selectStructure(const std::string& name);
    int32_t findStructure(const std::string& name) const;
    int32_t findField(int32_t structure, const std::string& name) const;

    // Words a value of the type occupies (a pointer or by-reference value is one word).
    int32_t dataSize(const vmValType& type) const;
    // Whether dataSize would exceed limit, computed without overflow.
    bool isTooBig(const vmValType& type, int32_t limit) const;
    bool containsString(const vmValType& type) const;
    bool containsArray(const vmValType& type) const;
    bool containsPointer(const vmValType& type) const;
    // "INT a(3)(4)", "STRING &p", "INVALID TYPE x".
    std::string describe(const vmValType& type, const std::string& name) const;
    void clear();

private:
    int32_t elementSize(const vmValType& type) const;
};

// Value types: names, comparison and derived types.
#include "vm/vmvaltype.h"

#include <cassert>

const char* basicTypeName(int32_t basicType) {
    switch (basicType) {
    case VTP_UNDEFINED: return "UNDEFINED";
    case VTP_NULL: return "NULL";
    case VTP_STRING: return "STRING";
    case VTP_REAL: return "REAL";
    case VTP_INT: return "INT";
    case VTP_FUNC_PTR: return "FUNC_PTR";
    case VTP_VOID: return "VOID";
    default: return basicType >= 0 ? "ADVANCED TYPE" : "???";
    }
}

std::string toLowerCase(const std::string& text) {
    std::string result = text;
    lowerCaseInPlace(result);
    return result;
}

bool vmValType::equals(const vmValType& other) const {
    if (basicType != other.basicType || arrayLevel != other.arrayLevel || pointerLevel != other.pointerLevel)
        return false;
    // For pointers the element counts are ignored, so a pointer to a 3-element array equals a
    // pointer to a 5-element one.
    if (pointerLevel == 0)
        for (int i = 0; i < arrayLevel; ++i)
            if (dims[i] != other.dims[i]) return false;
    if (basicType == VTP_FUNC_PTR && prototypeIndex != other.prototypeIndex) return false;
    return true;
}

void vmValType::addDimension(int32_t count) {
    assert(arrayLevel < VM_MAX_DIMENSIONS);
    // When asserts are off, an eleventh dimension is dropped without notice.
    if (arrayLevel >= VM_MAX_DIMENSIONS) return;
    // Existing counts move one place outward: dims {4} followed by addDimension(3) gives {3, 4}
    // with arrayLevel 2.
    for (int i = arrayLevel; i > 0; --i) dims[i] = dims[i - 1];
    dims[0] = count;
    ++arrayLevel;
}

vmValType vmValType::byRefType() const {
    vmValType t = *this;
    // Only an array or a structure that is not already a pointer gains the implicit level. Basic
    // values and pointers come back unchanged.
    if (pointerLevel == 0 && (arrayLevel > 0 || basicType >= 0)) {
        t.byRef = true;
        t.pointerLevel = 1;
    }
    return t;
}

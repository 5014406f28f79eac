// Value types: the basic type codes and vmValType, the one description of a value's type
// shared by the compiler, the machine, the library registry and the debugger.
#pragma once

#include <cstdint>
#include <string>

// Basic type codes. An instruction's type byte holds the same code as a signed byte
// (INT is 0xFB, REAL 0xFC, STRING 0xFD, FUNC_PTR 0xFA). 0 and above index a structure.
enum vmBasicType : int32_t {
    VTP_UNDEFINED = -1,
    VTP_NULL = -2,
    VTP_STRING = -3,
    VTP_REAL = -4,
    VTP_INT = -5,
    VTP_FUNC_PTR = -6,
    VTP_VOID = -7,
    VTP_UNTYPED_FUNC_PTR = -8,  // user-function index + 1 handed out by libraries
};

// Ten dimensions: the compiler refuses the eleventh.
constexpr int VM_MAX_DIMENSIONS = 10;

// "UNDEFINED", "INT", ..., "ADVANCED TYPE" for structures, "???" for anything else.
const char* basicTypeName(int32_t basicType);

// Lower-cases 'A' to 'Z' only, so name keys never depend on the process locale.
inline void lowerCaseInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}
std::string toLowerCase(const std::string& text);

struct vmValType {
    int32_t basicType = VTP_UNDEFINED;
    uint8_t arrayLevel = 0;    // 0 to 10 dimensions
    uint8_t pointerLevel = 0;  // counts the implicit level of a by-reference value
    bool byRef = false;
    int32_t dims[VM_MAX_DIMENSIONS] = {};  // element counts; entry 0 is the innermost dimension
    int32_t prototypeIndex = -1;           // FUNC_PTR only

    vmValType() = default;
    vmValType(int32_t basic) : basicType(basic) {}  // NOLINT: a basic type is a type

    int effectivePointerLevel() const { return pointerLevel - (byRef ? 1 : 0); }
    bool isStructure() const { return basicType >= 0; }

    // byRef is not compared; dims only when pointerLevel is 0; prototypeIndex only for FUNC_PTR.
    bool equals(const vmValType& other) const;
    bool equalsByRef(const vmValType& other) const { return equals(other) && byRef == other.byRef; }
    // A new innermost dimension of count elements.
    void addDimension(int32_t count);
    bool isBasicOrPointer() const { return pointerLevel != 0 || (arrayLevel == 0 && basicType < 0); }
    // Arrays and structures passed by reference carry one implicit pointer level.
    vmValType byRefType() const;
    // The type of one element of an array: the outermost dimension removed.
    vmValType elementType() const {
        vmValType t = *this;
        --t.arrayLevel;
        return t;
    }
};

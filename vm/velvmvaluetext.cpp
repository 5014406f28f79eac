// The text of a value for watches and hints. Every piece goes through one character budget:
// a piece that fits is kept, one that does not is dropped whole and the budget ends. Each
// level of a nested value takes budget, so the budget also bounds the recursion.
#include "base/numbertext.h"
#include "vm/velvm.h"
#include "vm/vmbaddataread.h"

#include <cstring>

namespace {

void piece(std::string& out, const std::string& text, int32_t& budget) {
    if (int64_t(text.size()) <= budget) {
        out += text;
        budget -= int32_t(text.size());
    } else {
        budget = 0;
    }
}

// The value one pointer level down is read from the word at the address, unless it is an
// array or structure: those are shown by their address.
bool heldInAWord(const vmValType& type) {
    return type.effectivePointerLevel() >= 1 || (type.arrayLevel == 0 && type.basicType < 0);
}

}  // namespace

int32_t VelVM::checkedAddress(int64_t address) const {
    if (address < 1 || address >= int64_t(data.words.size())) throw vmBadDataRead();
    return int32_t(address);
}

std::string VelVM::valueToString(int32_t value, const vmValType& type, int32_t budget) const {
    std::string out;
    appendValueText(out, value, type, budget);
    return out;
}

void VelVM::appendValueText(std::string& out, int32_t value, const vmValType& type, int32_t& budget) const {
    if (budget <= 0) return;

    if (type.pointerLevel == 0 && type.arrayLevel == 0 && type.basicType < 0) {
        switch (type.basicType) {
        case VTP_INT:
        case VTP_FUNC_PTR: piece(out, intToString(value), budget); return;
        case VTP_REAL: {
            float f;
            std::memcpy(&f, &value, sizeof f);
            piece(out, realToString(f), budget);
            return;
        }
        case VTP_STRING:
            piece(out, strings.isValid(value) ? "\"" + strings.text(value) + "\"" : "???", budget);
            return;
        default: piece(out, "???", budget); return;
        }
    }

    if (type.effectivePointerLevel() == 0) {  // an array or structure, by its address
        if (value == 0)
            piece(out, "[UNSET]", budget);
        else if (type.arrayLevel > 0)
            appendArrayText(out, value, type, budget);
        else if (type.isStructure())
            appendStructureText(out, value, type, budget);
        else
            piece(out, "???", budget);  // a basic value carried by reference
        return;
    }

    if (value == 0) {
        piece(out, "[UNSET POINTER]", budget);
        return;
    }
    piece(out, "&", budget);
    vmValType target = type;
    target.pointerLevel--;
    appendValueText(out, heldInAWord(target) ? readWord(value) : value, target, budget);
}

void VelVM::appendArrayText(std::string& out, int32_t address, const vmValType& type, int32_t& budget) const {
    int32_t count = readWord(address);  // the extents come from the header, never the type
    int32_t size = readWord(int64_t(address) + 1);
    vmValType element = type.elementType();  // elements are values, never pointers to arrays
    element.pointerLevel = 0;
    element.byRef = false;
    bool byWord = element.isBasicOrPointer();
    vmValType byReference = element.byRefType();
    piece(out, "{", budget);
    for (int32_t i = 0; i < count && budget > 0; ++i) {
        if (i > 0) piece(out, ", ", budget);
        int64_t at = int64_t(address) + 2 + int64_t(i) * size;
        if (byWord)
            appendValueText(out, readWord(at), element, budget);
        else
            appendValueText(out, checkedAddress(at), byReference, budget);
    }
    piece(out, "}", budget);
}

void VelVM::appendStructureText(std::string& out, int32_t address, const vmValType& type, int32_t& budget) const {
    if (size_t(type.basicType) >= typeLibrary.structures.size()) {
        piece(out, "???", budget);
        return;
    }
    const vmStructure& s = typeLibrary.structures[size_t(type.basicType)];
    checkedAddress(address);
    piece(out, "{", budget);
    for (int32_t i = 0; i < s.fieldCount && budget > 0; ++i) {
        const vmStructureField& f = typeLibrary.fields[size_t(s.firstField + i)];
        if (i > 0) piece(out, ", ", budget);
        piece(out, f.name + "=", budget);
        int64_t at = int64_t(address) + f.dataOffset;
        if (f.type.isBasicOrPointer())
            appendValueText(out, readWord(at), f.type, budget);
        else
            appendValueText(out, checkedAddress(at), f.type.byRefType(), budget);
    }
    piece(out, "}", budget);
}

// The type library: structures, fields and the size rules of values.
#include "vm/vmtypelibrary.h"

#include "base/numbertext.h"

// The name is lowercased, and findStructure lowercases its key too, so lookups ignore case.
// firstField is the current end of fields, so the new structure, which becomes current, must
// receive all its fields through newField before another structure adds any.
vmStructure& vmTypeLibrary::newStructure(const std::string& name) {
    vmStructure s;
    s.name = toLowerCase(name);
    s.firstField = int32_t(fields.size());
    structures.push_back(s);
    currentStructure = int32_t(structures.size()) - 1;
    return structures.back();
}

// Adds the field to the current structure at offset dataSize, which then grows by the field's
// size. The string and array flags count only contents held directly, not through a pointer. The
// pointer flag counts any pointer. A nested structure passes on its flags only when its index is
// already in the library.
vmStructureField& vmTypeLibrary::newField(const std::string& name, const vmValType& type) {
    vmStructure& s = structures[currentStructure];
    vmStructureField f;
    f.name = toLowerCase(name);
    f.type = type;
    f.dataOffset = s.dataSize;
    s.fieldCount++;
    s.dataSize += dataSize(type);
    bool direct = type.effectivePointerLevel() == 0;
    bool inner = type.isStructure() && type.basicType < int32_t(structures.size());
    s.containsString |= direct && (type.basicType == VTP_STRING || (inner && structures[type.basicType].containsString));
    s.containsArray |= direct && (type.arrayLevel > 0 || (inner && structures[type.basicType].containsArray));
    s.containsPointer |= type.pointerLevel != 0 || (inner && structures[type.basicType].containsPointer);
    fields.push_back(f);
    return fields.back();
}

// Moves the current structure's field list to start at the end of fields. fieldCount and dataSize
// are left as they are.
void vmTypeLibrary::reopenStructure() { structures[currentStructure].firstField = int32_t(fields.size()); }

vmStructure& vmTypeLibrary::selectStructure(const std::string& name) {
    currentStructure = findStructure(name);
    return structures[currentStructure];
}

// Returns -1 when no structure has that name. selectStructure uses the result as an index without
// checking it.
int32_t vmTypeLibrary::findStructure(const std::string& name) const {
    std::string key = toLowerCase(name);
    for (size_t i = 0; i < structures.size(); ++i)
        if (structures[i].name == key) return int32_t(i);
    return -1;
}

int32_t vmTypeLibrary::findField(int32_t structure, const std::string& name) const {
    std::string key = toLowerCase(name);
    const vmStructure& s = structures[structure];
    for (int32_t i = s.firstField; i < s.firstField + s.fieldCount; ++i)
        if (fields[i].name == key) return i;
    return -1;
}

int32_t vmTypeLibrary::elementSize(const vmValType& type) const {
    return type.isStructure() ? structures[type.basicType].dataSize : 1;
}

// A pointer always takes 1. Otherwise each array level multiplies by its dimension and adds a
// 2-slot header. For example, element size 1 with dims {10, 3} and arrayLevel 2 gives 1*10+2=12,
// then 12*3+2=38. The product is built in int64_t and then cut to int32_t.
int32_t vmTypeLibrary::dataSize(const vmValType& type) const {
    if (type.pointerLevel != 0) return 1;
    int64_t size = elementSize(type);
    for (int i = 0; i < type.arrayLevel; ++i) size = size * type.dims[i] + 2;
    return int32_t(size);
}

// Follows dataSize level by level but divides instead of multiplying, so no product can overflow.
// For example, with limit 100, element 1 and dims[0]=10, the test is (100-2)/10=9 ≥ 1, which
// passes, and b becomes 12. A second level with dimension 9 gives 98/9=10 < 12, which is too big.
bool vmTypeLibrary::isTooBig(const vmValType& type, int32_t limit) const {
    if (type.pointerLevel != 0 || type.arrayLevel == 0) return limit < dataSize(type);
    int32_t b = elementSize(type);
    if (limit < b) return true;
    for (int i = 0; i < type.arrayLevel; ++i) {
        if (limit < 2) return true;
        int32_t count = type.dims[i];
        if (count <= 0) {  // no elements: only the header remains
            b = 2;
            continue;
        }
        if ((limit - 2) / count < b) return true;
        b = b * count + 2;
    }
    return false;
}

bool vmTypeLibrary::containsString(const vmValType& type) const {
    if (type.effectivePointerLevel() > 0) return false;
    if (!type.isStructure()) return type.basicType == VTP_STRING;
    return structures[type.basicType].containsString;
}

bool vmTypeLibrary::containsArray(const vmValType& type) const {
    if (type.effectivePointerLevel() > 0) return false;
    return type.arrayLevel > 0 || (type.isStructure() && structures[type.basicType].containsArray);
}

bool vmTypeLibrary::containsPointer(const vmValType& type) const {
    return type.pointerLevel != 0 || (type.isStructure() && structures[type.basicType].containsPointer);
}

// Builds the structure or basic type name, a space when a name is given, one '&' per effective
// pointer level, the name, and then one pair of brackets per array level. A bracket shows the
// highest index (dimension minus 1) only for non-pointer types, so dims[0]=10 with the name "a"
// shows "a(9)".
std::string vmTypeLibrary::describe(const vmValType& type, const std::string& name) const {
    if (type.basicType < VTP_UNTYPED_FUNC_PTR || type.basicType == VTP_UNDEFINED ||
        (type.isStructure() && type.basicType >= int32_t(structures.size())) || type.arrayLevel > 9)
        return "INVALID TYPE " + name;
    std::string text = type.isStructure() ? structures[type.basicType].name : basicTypeName(type.basicType);
    if (!name.empty()) text += ' ';
    int pointers = type.effectivePointerLevel();
    text.append(pointers > 0 ? size_t(pointers) : 0, '&');
    text += name;
    for (int i = type.arrayLevel - 1; i >= 0; --i) {
        text += '(';
        if (pointers == 0 && type.dims[i] > 0) text += intToString(type.dims[i] - 1);
        text += ')';
    }
    return text;
}

// currentStructure returns to -1, so newField needs newStructure or selectStructure to be called
// first.
void vmTypeLibrary::clear() {
    fields.clear();
    structures.clear();
    currentStructure = -1;
}

// Prototype and code-block operations.
#include "vm/vmuserfunc.h"

// The new local's index is its position in localTypes. A repeated name is pointed at the newest
// index, and the older local keeps its type but can no longer be found by name.
int32_t vmUserFuncPrototype::newLocalVar(const std::string& name, const vmValType& type) {
    localTypes.push_back(type);
    int32_t index = int32_t(localTypes.size()) - 1;
    localNames[name] = index;
    return index;
}

// Parameters are the first locals only when each one is added before any other local, because
// matches compares localTypes from 0 up to paramCount.
int32_t vmUserFuncPrototype::newParameter(const std::string& name, const vmValType& type) {
    int32_t index = newLocalVar(name, type);
    paramCount++;
    return index;
}

int32_t vmUserFuncPrototype::getLocalVar(const std::string& name) const {
    auto it = localNames.find(name);
    return it == localNames.end() ? -1 : it->second;
}

std::string vmUserFuncPrototype::localName(int32_t index) const {
    for (const auto& [name, local] : localNames)
        if (local == index) return name;
    return "???";
}

namespace {

bool sameResult(const vmUserFuncPrototype& a, const vmUserFuncPrototype& b) {
    if (a.hasReturnValue != b.hasReturnValue) return false;
    // Return types are compared only when both prototypes return a value, so two subs agree
    // whatever their returnType holds.
    return !a.hasReturnValue || a.returnType.equalsByRef(b.returnType);
}

bool holdsParameters(const vmUserFuncPrototype& p) {
    // This guards the loops below, which index localTypes from 0 up to paramCount in both
    // prototypes.
    return p.paramCount >= 0 && size_t(p.paramCount) <= p.localTypes.size();
}

}  // namespace

bool vmUserFuncPrototype::matches(const vmUserFuncPrototype& other) const {
    if (!sameResult(*this, other) || paramCount != other.paramCount) return false;
    if (!holdsParameters(*this) || !holdsParameters(other)) return false;
    for (int32_t i = 0; i < paramCount; ++i)
        if (!localTypes[size_t(i)].equalsByRef(other.localTypes[size_t(i)])) return false;
    return true;
}

bool vmUserFuncPrototype::matchesWithNames(const vmUserFuncPrototype& other) const {
    if (!sameResult(*this, other) || paramCount != other.paramCount) return false;
    if (!holdsParameters(*this) || !holdsParameters(other)) return false;
    for (const auto& [name, index] : localNames) {
        // Entries of this prototype at or past paramCount are ordinary locals and are skipped. A
        // name must sit at the same index in other, so a parameter renamed in other fails.
        if (index < 0 || index >= paramCount) continue;
        auto it = other.localNames.find(name);
        if (it == other.localNames.end() || it->second != index) return false;
        if (!localTypes[size_t(index)].equalsByRef(other.localTypes[size_t(index)])) return false;
    }
    return true;
}

void vmUserFuncPrototype::clear() { *this = vmUserFuncPrototype(); }

std::string vmCodeBlock::normalisedName(const std::string& text) {
    // For example, "Lib\Util.BAS" becomes "lib/util.bas", so the same path written either way
    // names one block.
    std::string result = toLowerCase(text);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

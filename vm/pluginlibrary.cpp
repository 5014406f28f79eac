// The library registry: records registrations against the function or structure begun last.
#include "vm/pluginlibrary.h"

#include "vm/plugindllobjectstore.h"
#include "vm/pluginmanager.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace {

// A null name becomes an empty key. Every name this registry stores is lower-cased, so a library's
// own spelling never matters to lookups.
std::string lowerCased(const char* text) {
    return toLowerCase(text ? text : "");
}

// A registry type code as the machine's basic type; unknown codes mean no type.
int32_t basicTypeOf(int code) {
    // For example, DLL_BASIC_FUNC_REF (3) becomes VTP_UNTYPED_FUNC_PTR, and any code outside 0..3
    // becomes VTP_UNDEFINED.
    switch (code) {
    case DLL_BASIC_INT: return VTP_INT;
    case DLL_BASIC_REAL: return VTP_REAL;
    case DLL_BASIC_STRING: return VTP_STRING;
    case DLL_BASIC_FUNC_REF: return VTP_UNTYPED_FUNC_PTR;
    default: return VTP_UNDEFINED;
    }
}

// A dimension count the machine's types can hold.
uint8_t clampedDims(int count) {
    // Clamps before narrowing to uint8_t: -2 becomes 0, and a count above VM_MAX_DIMENSIONS
    // becomes that maximum instead of wrapping.
    return static_cast<uint8_t>(std::min(std::max(count, 0), VM_MAX_DIMENSIONS));
}

// Structure ids travel through here as basicType unchanged; resolved later swaps them for the
// machine's index.
vmValType plainType(int32_t basicType) {
    return vmValType(basicType);
}

}  // namespace

PluginLibrary::PluginLibrary(PluginManager& manager, IDLL_Vornic_Plugin* plugin, bool flag)
    : manager(manager), plugin(plugin) {
    // The last function begun stays pending until something commits it, so without this commit the
    // final registration would be lost. failed is cleared only when load reports success.
    if (plugin->load(*this, flag)) {
        commitFunction();
        failed = false;
    }
}

PluginLibrary::~PluginLibrary() {
    // Stores are cleared first, so the library's delete callbacks run before unload. The
    // structures and interfaces it owns are dropped next, and the stores themselves are deleted
    // only after unload.
    for (PluginDLLObjectStore* store : objectStores) store->clear();
    manager.structureStore.removeOwnedBy(this);
    for (auto it = manager.interfaces.begin(); it != manager.interfaces.end();) {
        if (it->second.owner == this)
            it = manager.interfaces.erase(it);
        else
            ++it;
    }
    plugin->unload();
    for (PluginDLLObjectStore* store : objectStores) delete store;
}

std::string PluginLibrary::description() { return "Builtin library"; }

std::string PluginLibrary::errorText() {
    // The buffer is zeroed and its last byte forced to NUL, so the result stays within 1023
    // characters even if the library writes no terminator.
    char buffer[DLL_ERROR_BUFFER_SIZE] = {};
    plugin->getError(buffer);
    buffer[DLL_ERROR_BUFFER_SIZE - 1] = '\0';
    return buffer;
}

bool PluginLibrary::reserved() { return false; }

// ---- constants ----

void PluginLibrary::registerStringConstant(const char* name, const char* text) {
    compConstant c;
    c.basicType = VTP_STRING;
    // A later constant with the same lower-cased name, of any type, replaces this one.
    c.text = std::string("S") + (text ? text : "");
    constants[lowerCased(name)] = c;
}

void PluginLibrary::registerIntConstant(const char* name, int value) {
    compConstant c;
    c.basicType = VTP_INT;
    c.intValue = value;
    constants[lowerCased(name)] = c;
}

void PluginLibrary::registerRealConstant(const char* name, float value) {
    compConstant c;
    c.basicType = VTP_REAL;
    c.realValue = value;
    constants[lowerCased(name)] = c;
}

// ---- functions ----

void PluginLibrary::beginFunction(const char* name, DLLFunction fn) {
    // Beginning a function commits the previous one. The return type defaults to INT, but it
    // counts only when hasReturnValue is set.
    commitFunction();
    pending = Pending();
    pending.exists = true;
    pending.fn = fn;
    pending.name = lowerCased(name);
    pending.spec.returnType = plainType(VTP_INT);
}

// Arrays and structures always travel by reference, unless they are pointers already.
void PluginLibrary::commitFunction() {
    if (!pending.exists) return;
    compFuncSpec& spec = pending.spec;
    if (spec.hasReturnValue) spec.returnType = spec.returnType.byRefType();
    for (vmValType& param : spec.params) param = param.byRefType();
    // The index is the function's position in functions, registeredSpecs and resolvedSpecs, which
    // grow together and stay parallel.
    spec.index = static_cast<int32_t>(functions.size());
    functions.push_back(pending.fn);
    registeredSpecs.push_back(spec);
    // Only structures registered so far can be resolved here; resolveFunctionSpecs redoes every
    // entry later.
    resolvedSpecs.push_back(resolved(spec));
    functionNames.emplace(pending.name, spec.index);
    // The reset makes a second commit add nothing, for example the constructor's commit after a
    // library whose last call already committed.
    pending = Pending();
}

void PluginLibrary::registerVoidFunction(const char* name, DLLFunction fn) {
    beginFunction(name, fn);
}

void PluginLibrary::registerFunction(const char* name, DLLFunction fn, int returnType) {
    beginFunction(name, fn);
    pending.spec.hasReturnValue = true;
    pending.spec.returnType = plainType(basicTypeOf(returnType));
}

void PluginLibrary::registerArrayFunction(const char* name, DLLFunction fn, int elementType,
                                          int dimensionCount) {
    beginFunction(name, fn);
    pending.spec.hasReturnValue = true;
    vmValType t = plainType(basicTypeOf(elementType));
    t.arrayLevel = clampedDims(dimensionCount);
    // The result array is made by-reference at once and lies in temporary data, so freeTempData is
    // set.
    pending.spec.returnType = t.byRefType();
    pending.spec.freeTempData = true;
}

void PluginLibrary::registerStructureFunction(const char* name, DLLFunction fn, int structureId) {
    beginFunction(name, fn);
    pending.spec.hasReturnValue = true;
    pending.spec.returnType = plainType(structureId);
    pending.spec.freeTempData = true;
}

void PluginLibrary::setReturnArrayDims(int dimensionCount) {
    if (!pending.exists) return;
    // Acts on whatever return type was registered, and marks the result as temporary data the same
    // way array functions are marked.
    pending.spec.returnType.arrayLevel = clampedDims(dimensionCount);
    pending.spec.freeTempData = true;
}

void PluginLibrary::setReturnPointerLevel(int level) {
    if (pending.exists) pending.spec.returnType.pointerLevel = static_cast<uint8_t>(level);
}

void PluginLibrary::setNoBrackets() {
    // Ignored for functions that return a value, so only procedures can drop their brackets.
    if (pending.exists && !pending.spec.hasReturnValue) pending.spec.brackets = false;
}

void PluginLibrary::setTimeshare() {
    if (pending.exists) pending.spec.timeshare = true;
}

void PluginLibrary::setConditionalTimeshare() {
    if (pending.exists) pending.spec.conditionalTimeshare = true;
}

vmValType* PluginLibrary::lastParam() {
    // Every parameter modifier acts on the parameter added last; with no parameter yet, it does
    // nothing.
    if (!pending.exists || pending.spec.params.empty()) return nullptr;
    return &pending.spec.params.back();
}

void PluginLibrary::addParam(int type) {
    if (pending.exists) pending.spec.params.push_back(plainType(basicTypeOf(type)));
}

void PluginLibrary::addArrayParam(int type, int dimensionCount) {
    if (!pending.exists) return;
    vmValType t = plainType(basicTypeOf(type));
    t.arrayLevel = clampedDims(dimensionCount);
    pending.spec.params.push_back(t.byRefType());
}

void PluginLibrary::addStructureParam(int structureId) {
    if (pending.exists) pending.spec.params.push_back(plainType(structureId));
}

void PluginLibrary::makeParamArray(int dimensionCount) {
    if (vmValType* p = lastParam()) p->arrayLevel = clampedDims(dimensionCount);
}

void PluginLibrary::setParamPointerLevel(int level) {
    if (vmValType* p = lastParam()) p->pointerLevel = static_cast<uint8_t>(level);
}

void PluginLibrary::makeParamByRef() {
    vmValType* p = lastParam();
    // The byRef check keeps a repeated call from raising the pointer level twice; becoming
    // by-reference adds exactly one level.
    if (!p || p->byRef) return;
    p->byRef = true;
    p->pointerLevel++;
}

// ---- structures ----

int PluginLibrary::registerStructure(const char* name, int versionMajor, int versionMinor) {
    std::string key = lowerCased(name);
    // The name check ignores case because keys are lower-cased. A taken name gives 0 and leaves
    // currentStructure as it was.
    if (manager.structureStore.find(key)) return 0;
    PluginStructure* s = new PluginStructure;
    s->name = key;
    s->versionMajor = versionMajor;
    s->versionMinor = versionMinor;
    // Recording the owner lets the destructor drop this library's structures through
    // removeOwnedBy.
    s->owner = this;
    currentStructure = s;
    return manager.structureStore.add(s);
}

void PluginLibrary::addStructurePadding(int byteCount) {
    if (!currentStructure) return;
    PluginStructureField f;
    f.type = DLLCTypeDescription::of(DLL_CTYPE_PADDING);
    // For padding, length holds the byte count that a copy skips.
    f.type.length = byteCount;
    currentStructure->fields.push_back(f);
}

void PluginLibrary::addStructureField(const char* name, int cType) {
    if (!currentStructure) return;
    PluginStructureField f;
    f.name = lowerCased(name);
    f.type = DLLCTypeDescription::of(cType);
    currentStructure->fields.push_back(f);
}

void PluginLibrary::addStructureStringField(const char* name, int length) {
    if (!currentStructure) return;
    PluginStructureField f;
    f.name = lowerCased(name);
    f.type = DLLCTypeDescription::of(DLL_CTYPE_STRING);
    f.type.length = length;
    currentStructure->fields.push_back(f);
}

void PluginLibrary::setFieldArrayDims(int dimCount, ...) {
    int sizes[DLL_MAX_DIMS];
    va_list args;
    va_start(args, dimCount);
    // readDimArguments caps the count at DLL_MAX_DIMS, which keeps sizes in bounds. For
    // setFieldArrayDims(2, 3, 4), setDims then stores dims[1]=3 and dims[0]=4.
    int count = readDimArguments(dimCount, args, sizes);
    va_end(args);
    if (!currentStructure || currentStructure->fields.empty()) return;
    currentStructure->fields.back().type.setDims(count, sizes);
}

void PluginLibrary::setFieldPointerLevel(int level) {
    if (!currentStructure || currentStructure->fields.empty()) return;
    // Applies to the field added last, padding included.
    currentStructure->fields.back().type.pointerLevel = level;
}

int PluginLibrary::findStructure(const char* name, int versionMajor, int versionMinor) {
    PluginStructure* s = manager.structureStore.find(lowerCased(name));
    // Versions must match exactly: a structure registered as 1.1 gives 0 to a request for 1.0.
    if (!s || s->versionMajor != versionMajor || s->versionMinor != versionMinor) return 0;
    return s->id;
}

// ---- interfaces and object stores ----

void PluginLibrary::registerInterface(void* object, const char* name, int versionMajor,
                                      int versionMinor) {
    // operator[] creates the entry or overwrites it, so a later registration under the same key
    // replaces both the object and the owner.
    PluginManager::InterfaceEntry& entry =
        manager.interfaces[PluginManager::interfaceKey(name ? name : "", versionMajor, versionMinor)];
    entry.object = object;
    entry.owner = this;
}

void* PluginLibrary::findInterface(const char* name, int versionMajor, int versionMinor) {
    auto it = manager.interfaces.find(
        PluginManager::interfaceKey(name ? name : "", versionMajor, versionMinor));
    return it == manager.interfaces.end() ? nullptr : it->second.object;
}

IDLL_Vornic_ObjectStore* PluginLibrary::createObjectStore(IDLL_Vornic_ObjectStoreCallback* callback) {
    // The store stays host-owned: the destructor clears it and then deletes it after unload.
    PluginDLLObjectStore* store = new PluginDLLObjectStore(callback);
    objectStores.push_back(store);
    return store;
}

// ---- lookups ----

bool PluginLibrary::isFunction(const std::string& name) const {
    // The query is lower-cased here, unlike findConstant, whose caller must pass a name that is
    // already lower-cased.
    return functionNames.count(toLowerCase(name)) > 0;
}

const compConstant* PluginLibrary::findConstant(const std::string& lowerName) const {
    auto it = constants.find(lowerName);
    return it == constants.end() ? nullptr : &it->second;
}

std::string PluginLibrary::functionName(int index) const {
    for (const auto& entry : functionNames)
        if (entry.second == index) return entry.first;
    return "???";
}

compFuncSpec PluginLibrary::resolved(const compFuncSpec& spec) const {
    compFuncSpec r = spec;
    auto resolve = [this](vmValType& t) {
        // Structure ids are looked up in the store and replaced by the structure's vmIndex; an id
        // the store no longer holds becomes VTP_UNDEFINED.
        if (t.basicType < 0) return;   // a basic type, not a structure id
        PluginStructure* s = manager.structureStore.get(t.basicType);
        t.basicType = s ? s->vmIndex : VTP_UNDEFINED;
    };
    resolve(r.returnType);
    for (vmValType& p : r.params) resolve(p);
    return r;
}

void PluginLibrary::resolveFunctionSpecs() {
    // Rebuilds every resolved spec from the registered ones, so specs committed before their
    // structures existed pick up the current machine indexes.
    resolvedSpecs.resize(registeredSpecs.size());
    for (std::size_t i = 0; i < registeredSpecs.size(); ++i)
        resolvedSpecs[i] = resolved(registeredSpecs[i]);
}

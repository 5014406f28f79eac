// The plug-in manager: library lifetime, program events and the compiler's lookups.
#include "vm/pluginmanager.h"

#include "vm/plugindllobjectstore.h"
#include "vm/vmtypelibrary.h"


PluginManager::PluginManager(bool flag) : flag(flag) {}

PluginManager::~PluginManager() { unloadAll(); }

void PluginManager::streamOut(std::ostream&) {}

bool PluginManager::streamIn(std::istream&) { return true; }

// The library loads its plug-in while it is being constructed. On failure its error text is copied
// before the unique_ptr destroys it at the end of this scope, and the manager keeps nothing.
bool PluginManager::addLibrary(IDLL_Vornic_Plugin* plugin) {
    auto library = std::make_unique<PluginLibrary>(*this, plugin, flag);
    if (library->failed) {
        errorText = library->errorText();
        return false;
    }
    libraries.push_back(std::move(library));
    return true;
}

void PluginManager::unloadAll() {
    // Resetting each pointer first destroys the libraries one by one in load order, and each
    // destructor runs while the vector is still intact; clear then only drops the empty pointers.
    for (auto& library : libraries) library.reset();
    libraries.clear();
}

bool PluginManager::startAll() {
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        PluginLibrary& library = *libraries[i];
        if (library.plugin->start()) continue;
        errorText = "Error initialising plugin " + library.description() + ": " + library.errorText();
        // Ends only the libraries started before the one that refused, newest first: with i = 2
        // this ends library 1, then library 0. The refusing library is not ended.
        for (std::size_t j = i; j-- > 0;) libraries[j]->plugin->end();
        return false;
    }
    errorText.clear();
    return true;
}

void PluginManager::stopAll() {
    for (auto& library : libraries) {
        // Each library's object stores are cleared before that same library's end call, one
        // library after another in load order.
        for (PluginDLLObjectStore* store : library->objectStores) store->clear();
        library->plugin->end();
    }
}

void PluginManager::notifyResuming() {
    for (auto& library : libraries) library->plugin->resume();
}

void PluginManager::notifyResumed() {
    for (auto& library : libraries) library->plugin->delayedResume();
}

void PluginManager::processIdle() {
    for (auto& library : libraries) library->plugin->processIdle();
}

bool PluginManager::findConstant(const std::string& lowerName, compConstant& constant) const {
    for (const auto& library : libraries) {
        // Libraries are searched in load order, so the first one defining the name wins and later
        // ones with the same name are never reached.
        if (const compConstant* c = library->findConstant(lowerName)) {
            constant = *c;
            return true;
        }
    }
    return false;
}

bool PluginManager::isFunction(const std::string& name) const {
    for (const auto& library : libraries)
        if (library->isFunction(name)) return true;
    return false;
}

void PluginManager::findFunctions(const std::string& lowerName, compExtFuncSpec* out, int& count,
                                  int maximum) const {
    // count is both input and output: entries already in out are kept, and candidates beyond
    // maximum are dropped without notice.
    for (std::size_t i = 0; i < libraries.size() && count < maximum; ++i) {
        const PluginLibrary& library = *libraries[i];
        // Overloads of one name come out of the multimap in registration (index) order.
        auto range = library.functionNames.equal_range(lowerName);
        for (auto it = range.first; it != range.second && count < maximum; ++it) {
            compExtFuncSpec& entry = out[count++];
            // Points into resolvedSpecs, whose length resolveFunctionSpecs keeps unchanged, so
            // this pointer remains usable after a rebuild.
            entry.spec = &library.resolvedSpecs[it->second];
            entry.isStandard = false;
            entry.libraryIndex = static_cast<int32_t>(i);
        }
    }
}

void PluginManager::resolveFunctionSpecs() {
    for (auto& library : libraries) library->resolveFunctionSpecs();
}

void PluginManager::registerStructureTypes(vmTypeLibrary& typeLibrary) {
    // vmIndex is the type library's size read just before newStructure adds the entry; with 3
    // structures already there it becomes 3.
    for (PluginStructure* s : structureStore.list) {
        s->vmIndex = static_cast<int32_t>(typeLibrary.structures.size());
        typeLibrary.newStructure(s->name);
        for (const PluginStructureField& field : s->fields) {
            // Padding has a C layout but no name, so it gets no machine field.
            if (field.type.elementCode == DLL_CTYPE_PADDING) continue;
            typeLibrary.newField(field.name, machineTypeOf(field.type, structureStore));
        }
        // Fully defined here: the compiler must not take it for a structure declared ahead.
        typeLibrary.structures[s->vmIndex].implemented = 1;
    }
}

std::string PluginManager::interfaceKey(const std::string& name, int major, int minor) {
    // For example, ("vec", 1, 2) gives "vec_1_2".
    return name + "_" + std::to_string(major) + "_" + std::to_string(minor);
}

// One function library inside the plug-in manager: the registry it registers through at
// load, and what it registered (constants, functions and their specifications, stores).
#pragma once

#include "vm/compconstant.h"
#include "vm/compfuncspec.h"
#include "vm/idll_vornic_functionregistry.h"
#include "vm/idll_vornic_plugin.h"

#include <map>
#include <string>
#include <vector>

class PluginManager;
class PluginDLLObjectStore;
struct PluginStructure;

class PluginLibrary : public IDLL_Vornic_FunctionRegistry {
public:
    // Loads the plug-in through this registry; failed stays true when load answers false.
    PluginLibrary(PluginManager& manager, IDLL_Vornic_Plugin* plugin, bool flag);

    // ---- registry ----
    void registerStringConstant(const char* name, const char* text) override;
    void registerIntConstant(const char* name, int value) override;
    void registerRealConstant(const char* name, float value) override;
    void registerVoidFunction(const char* name, DLLFunction fn) override;
    void registerFunction(const char* name, DLLFunction fn, int returnType) override;
    void registerArrayFunction(const char* name, DLLFunction fn, int elementType,
                               int dimensionCount) override;
    void registerStructureFunction(const char* name, DLLFunction fn, int structureId) override;
    void setReturnArrayDims(int dimensionCount) override;
    void setReturnPointerLevel(int level) override;
    void setNoBrackets() override;
    void setTimeshare() override;
    void addParam(int type) override;
    void addArrayParam(int type, int dimensionCount) override;
    void addStructureParam(int structureId) override;
    void makeParamArray(int dimensionCount) override;
    void setParamPointerLevel(int level) override;
    void makeParamByRef() override;
    int registerStructure(const char* name, int versionMajor, int versionMinor) override;
    void addStructurePadding(int byteCount) override;
    void addStructureField(const char* name, int cType) override;
    void addStructureStringField(const char* name, int length) override;
    void setFieldArrayDims(int dimCount, ...) override;
    void setFieldPointerLevel(int level) override;
    int findStructure(const char* name, int versionMajor, int versionMinor) override;
    void registerInterface(void* object, const char* name, int versionMajor,
                           int versionMinor) override;
    void* findInterface(const char* name, int versionMajor, int versionMinor) override;
    IDLL_Vornic_ObjectStore* createObjectStore(IDLL_Vornic_ObjectStoreCallback* callback) override;
    void setConditionalTimeshare() override;

    // Clears the object stores, removes the library's structures and interfaces, unloads
    // the plug-in and deletes the stores.
    virtual ~PluginLibrary();
    virtual std::string description();   // "Builtin library"
    virtual std::string errorText();     // the plug-in's getError text
    virtual bool reserved();             // never called

    // ---- lookups ----
    bool isFunction(const std::string& name) const;
    const compConstant* findConstant(const std::string& lowerName) const;
    std::string functionName(int index) const;   // "???" when none
    // Structure ids in the specifications become the machine's structure indexes.
    void resolveFunctionSpecs();

    PluginManager& manager;
    IDLL_Vornic_Plugin* plugin;
    bool failed = true;

    struct Pending {
        bool exists = false;
        DLLFunction fn = nullptr;
        std::string name;
        compFuncSpec spec;
    };
    Pending pending;
    PluginStructure* currentStructure = nullptr;

    std::map<std::string, compConstant> constants;
    std::vector<DLLFunction> functions;
    std::multimap<std::string, int32_t> functionNames;
    std::vector<compFuncSpec> registeredSpecs;
    // Kept the same length as registeredSpecs and rebuilt in place, so the candidates the
    // compiler holds stay valid across a rebuild.
    std::vector<compFuncSpec> resolvedSpecs;
    std::vector<PluginDLLObjectStore*> objectStores;

private:
    void beginFunction(const char* name, DLLFunction fn);
    void commitFunction();
    vmValType* lastParam();
    compFuncSpec resolved(const compFuncSpec& spec) const;
};

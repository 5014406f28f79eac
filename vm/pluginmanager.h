// Owns the function libraries: loads them, answers the compiler's lookups of constants and
// functions, keeps the structures and interfaces they share, and broadcasts program events.
#pragma once

#include "vm/compconstant.h"
#include "vm/compfuncspec.h"
#include "vm/idll_vornic_plugin.h"
#include "vm/pluginlibrary.h"
#include "vm/pluginstructure.h"

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class vmTypeLibrary;

class PluginManager {
public:
    explicit PluginManager(bool flag);
    virtual ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    // The program stream's plug-in section: nothing is written or read.
    virtual void streamOut(std::ostream& out);
    virtual bool streamIn(std::istream& in);

    // false: not added, errorText holds the library's error text.
    bool addLibrary(IDLL_Vornic_Plugin* plugin);
    void unloadAll();
    // false: errorText says which library refused; those started before it were ended.
    bool startAll();
    void stopAll();   // per library: its object stores cleared, then end
    void notifyResuming();
    void notifyResumed();
    void processIdle();

    bool findConstant(const std::string& lowerName, compConstant& constant) const;
    bool isFunction(const std::string& name) const;
    // Appends candidates, libraries in order and overloads in registration order, while
    // count < maximum.
    void findFunctions(const std::string& lowerName, compExtFuncSpec* out, int& count,
                       int maximum) const;
    void resolveFunctionSpecs();
    // Adds every library structure to the type library and records its index there.
    void registerStructureTypes(vmTypeLibrary& typeLibrary);
    static std::string interfaceKey(const std::string& name, int major, int minor);

    struct InterfaceEntry {
        void* object = nullptr;
        PluginLibrary* owner = nullptr;
    };

    // Declared first so that it outlives the libraries, which remove their structures.
    PluginStructureStore structureStore;
    std::vector<std::unique_ptr<PluginLibrary>> libraries;
    std::string errorText;
    std::map<std::string, InterfaceEntry> interfaces;
    bool flag;
};

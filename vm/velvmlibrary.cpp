// The machine's side of function libraries: library calls through the runtime adapter, the
// libraries' restart on RUN, long-running functions and the handle-store list.
#include "vm/velvm.h"

#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/ivmlongrunningfndonenotified.h"
#include "vm/pluginmanager.h"
#include "vm/velvmdlladapter.h"
#include "vm/vmresourcestore.h"

namespace {

// A machine built without libraries still has a runtime; it knows no structures.
const PluginStructureStore& noStructures() {
    static const PluginStructureStore empty;
    return empty;
}

}  // namespace

void VelVM::createRuntimeAdapter() {
    runtimeAdapter = new VelVMDLLAdapter(*this, pluginManager ? pluginManager->structureStore : noStructures());
}

void VelVM::destroyRuntimeAdapter() {
    // A call still pending belongs to no program any more; its owner is not told.
    if (IDLL_Vornic_LongRunningFunction* fn = pendingFunction) {
        pendingFunction = nullptr;
        bool owned = fn->deleteWhenDone();
        fn->cancel();
        if (owned) delete fn;
    }
    delete runtimeAdapter;
    runtimeAdapter = nullptr;
}

void VelVM::callLibraryFunction(int32_t operand) {
    uint32_t library = uint32_t(operand) >> 24;
    uint32_t function = uint32_t(operand) & 0xFFFFFF;
    // Compiled code names only registered functions; anything else is corrupt code.
    if (!pluginManager || library >= pluginManager->libraries.size() ||
        function >= pluginManager->libraries[library]->functions.size()) {
        setError(vmRuntimeErrors[ERR_INVALID_OPCODE]);
        return;
    }
    pluginManager->libraries[library]->functions[function](*runtimeAdapter);
}

void VelVM::restartLibraries() {
    if (!pluginManager) return;
    pluginManager->stopAll();
    pluginManager->startAll();   // a refusal is in the manager's errorText; the program goes on
}

// poll may end the call, and the object may delete itself there: nothing touches it after.
void VelVM::pollPendingFunction() {
    IDLL_Vornic_LongRunningFunction* fn = pendingFunction;
    if (fn->needsPolling()) fn->poll();
}

void VelVM::dropPendingFunction() {
    IDLL_Vornic_LongRunningFunction* fn = pendingFunction;
    if (!fn) return;
    bool owned = fn->deleteWhenDone();
    // Cleared first: a cancel that ends the call itself finds nothing pending.
    pendingFunction = nullptr;
    fn->cancel();
    if (owned) delete fn;
    if (doneNotifier) doneNotifier->longRunningFnDone(true);
}

void VelVM::setLongRunningFunction(IDLL_Vornic_LongRunningFunction* fn) {
    if (fn == pendingFunction) return;   // already the pending call: dropping it would delete it
    dropPendingFunction();
    pendingFunction = fn;
}

void VelVM::endLongRunningFunction() {
    IDLL_Vornic_LongRunningFunction* fn = pendingFunction;
    if (!fn) return;
    pendingFunction = nullptr;
    if (fn->deleteWhenDone()) delete fn;
    if (doneNotifier) doneNotifier->longRunningFnDone(false);
}

void VelVM::clearResourceStores() {
    for (vmResources* store : resourceStores) store->clear();
}

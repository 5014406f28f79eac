// The machine's side of function libraries, long-running functions and handle stores. These
// reach the plug-in manager and the runtime adapter; until those are linked in, a library
// call fails and nothing is ever pending.
#include "vm/velvm.h"
#include "vm/vmresourcestore.h"

void VelVM::createRuntimeAdapter() {}

void VelVM::destroyRuntimeAdapter() {}

void VelVM::callLibraryFunction(int32_t) { setError(vmRuntimeErrors[ERR_INVALID_OPCODE]); }

void VelVM::restartLibraries() {}

void VelVM::pollPendingFunction() {}

void VelVM::dropPendingFunction() {}

void VelVM::clearResourceStores() {
    for (vmResources* store : resourceStores) store->clear();
}

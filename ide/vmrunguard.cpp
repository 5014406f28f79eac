// The guard around the machine's run.
#include "ide/vmrunguard.h"

#include "vm/velvm.h"
#include "vm/vmarithmeticfault.h"

bool runStepsGuarded(VelVM& vm, int32_t steps) {
    try {
        vm.run(steps);
        return true;
    } catch (const vmArithmeticFault&) {
        // The ip moves past the faulting instruction only while it points inside the code, so the
        // next run resumes after it.
        if (size_t(vm.ip) < vm.code.size()) ++vm.ip;
        return true;
    } catch (...) {
        return false;
    }
}

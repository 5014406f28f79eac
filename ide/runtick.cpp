// The tick's cycles, each under the guard against processor exceptions.
#include "ide/runtick.h"

#include "ide/runwatchdog.h"
#include "ide/vmrunguard.h"
#include "vm/velvm.h"

namespace {

void executeSteps(VelVM& vm, int steps) {
    if (!runStepsGuarded(vm, steps)) vm.setError("An exception occurred");
}

// True when both runs ended only by their count and nothing (a frame, a pending call, a
// breakpoint, the end, the tick's budget) asks the tick to end.
bool runCycle(VelVM& vm) {
    // The first instruction runs with the breakpoints out, so a program continued from a
    // breakpoint does not stop on it again.
    executeSteps(vm, 1);
    bool onlyCounted = vm.countUsedUp && !vm.framePresented;
    // A costly first instruction may have used up the budget: the run after it would carry
    // out one more before it looked.
    if (vm.error || vm.programEnded() || vm.interrupted()) return false;
    vm.patchBreakpoints();
    executeSteps(vm, sliceSteps);
    onlyCounted = onlyCounted && vm.countUsedUp && !vm.framePresented;
    return onlyCounted && !vm.error && !vm.pendingFunction;
}

}  // namespace

void runTick(VelVM& vm, RunWatchdog& watchdog) {
    RunWatchdog::Scope budget(watchdog, tickBudget);
    while (runCycle(vm) && !vm.interrupted()) {
    }
}

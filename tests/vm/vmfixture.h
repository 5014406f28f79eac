// A machine with its test assembler, runs to the end in IDE-sized slices, and checks the
// machine's invariants after every slice and that no string leaks when a program ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vm/vmasm.h"
#include "vm/velvm.h"

struct Outcome {
    bool error = false;
    std::string text;
    int32_t ip = 0;
    int32_t line = 0;
    int32_t col = 0;
    bool stopped = false;
    bool ended = false;
    int faults = 0;  // INT division faults skipped, as the IDE skips them
};

class VmFixture : public ::testing::Test {
protected:
    std::unique_ptr<VelVM> vm;
    std::unique_ptr<VmAsm> a;

    VmFixture() { machine(100000000, 250000); }

    // A fresh machine; small sizes make the memory errors reachable.
    void machine(int32_t maxDataSize, int32_t stackSize, IVMDebugger* debugger = nullptr) {
        a.reset();
        vm = std::make_unique<VelVM>(nullptr, debugger, maxDataSize, stackSize);
        a = std::make_unique<VmAsm>(*vm);
    }

    // restart, then slices of 1000 until the end, an error, a breakpoint or maxSlices.
    Outcome runToEnd(int maxSlices = 10000);
    // One run call from where the machine stands.
    Outcome slice(int32_t steps);

    // Data layout, string store, clean-up lists, patches and frames.
    void checkInvariants();
    // Every string slot in use is held by exactly one word reachable from the globals.
    void checkNoLeaks();

    int32_t word(int32_t address) const { return vm->data.words[size_t(address)]; }
    int32_t varAddress(int32_t variable) const { return vm->variables.variables[size_t(variable)].dataIndex; }
    int32_t varWord(int32_t variable, int32_t offset = 0) const { return word(varAddress(variable) + offset); }
    std::string varString(int32_t variable, int32_t offset = 0) const { return vm->strings.text(varWord(variable, offset)); }

private:
    Outcome outcome(int faults);
};

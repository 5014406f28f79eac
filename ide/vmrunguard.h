// Every machine run of the IDE goes through this guard, so nothing a program does can
// unwind into Qt's event loop.
#pragma once

#include <cstdint>

class VelVM;

// Runs at most steps instructions. An integer division fault skips the faulting instruction
// and counts as a normal end of the run (true); any other exception answers false.
bool runStepsGuarded(VelVM& vm, int32_t steps);

// One tick of a running program: cycles of one instruction with the breakpoints out of the
// code and up to sliceSteps more with them in, while the cycles end by their count, for
// about tickBudget.
#pragma once

#include <chrono>

class RunWatchdog;
class VelVM;

// A cycle: one instruction with the breakpoints out of the code, then up to this many more.
constexpr int sliceSteps = 1000;
// A tick runs cycles for about this long: long enough that the event loop's cost per tick is
// small beside it, short enough that keys, the editor and the output window answer at once.
// The watchdog ends it there, inside a cycle after an instruction of growing cost (a library
// call on a huge string), so such an instruction overruns the budget by itself only.
constexpr std::chrono::milliseconds tickBudget(5);

// Runs one tick of the machine under the watchdog. A cycle ends the tick when it presents a
// frame, leaves a call pending, reaches a breakpoint, the end or an error, or the budget is
// up; a processor exception other than an arithmetic fault sets "An exception occurred".
void runTick(VelVM& vm, RunWatchdog& watchdog);

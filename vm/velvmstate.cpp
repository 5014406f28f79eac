// Saving and restoring the machine's state around an expression evaluated on a paused
// program (watches and hints).
#include "vm/velvm.h"

vmState VelVM::saveState() {
    vmState s;
    s.ip = ip;
    s.reg = reg;
    s.reg2 = reg2;
    s.regString = regString;
    s.reg2String = reg2String;
    s.valueStackSize = int32_t(valueStack.size());
    s.frameCount = int32_t(frames.size());
    s.currentFrame = currentFrame;
    s.codeSize = int32_t(code.size());
    s.codeBlockCount = int32_t(codeBlocks.size());
    s.stackTop = data.stackTop;
    s.tempBase = data.tempBase;
    s.tempTop = data.tempTop;
    s.pendingFunction = pendingFunction;
    s.error = error;
    if (error) s.errorText = errorText;
    s.stopped = stopped;

    data.tempBase = data.tempTop;  // the evaluation's temporaries start above the program's
    pendingFunction = nullptr;     // the evaluation runs; the program's call waits
    outstandingSavedStates++;
    return s;
}

void VelVM::restoreState(const vmState& s) {
    ip = s.ip;
    reg = s.reg;
    reg2 = s.reg2;
    regString = s.regString;
    reg2String = s.reg2String;

    // Cut back, never extended.
    if (valueStack.size() > size_t(s.valueStackSize)) valueStack.values.resize(size_t(s.valueStackSize));
    if (frames.size() > size_t(s.frameCount)) frames.resize(size_t(s.frameCount));
    if (code.size() > size_t(s.codeSize)) {
        code.resize(size_t(s.codeSize));
        // A patch in the cut code must not be written back into code appended later.
        std::vector<vmPatchedOpcode> kept;
        for (const vmPatchedOpcode& p : patchedOpcodes)
            if (p.index >= 0 && p.index < s.codeSize) kept.push_back(p);
        patchedOpcodes.swap(kept);
    }
    if (codeBlocks.size() > size_t(s.codeBlockCount)) codeBlocks.resize(size_t(s.codeBlockCount));
    currentFrame = s.currentFrame;

    // From the evaluation's start, not the current tempBase: an evaluation that stopped
    // inside a function it called would otherwise leave its outer temporaries behind.
    data.tempBase = s.tempTop;
    unwindTempDestructors(0, 0);
    unwindStackDestructors(s.stackTop);
    data.stackTop = s.stackTop;
    data.tempTop = s.tempTop;
    data.tempBase = s.tempBase;

    // A call the evaluation began has nothing left to return to.
    dropPendingFunction();
    pendingFunction = s.pendingFunction;

    if (s.error)
        setError(s.errorText);
    else
        error = false;
    stopped = s.stopped;
    if (outstandingSavedStates > 0) outstandingSavedStates--;
}

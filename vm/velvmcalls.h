// The frame work of every user-function call: the frame pushed, a parameter saved, the call
// and the return. Inline, so that the run loop's call opcodes do it without a call of their
// own; the rest of the frames' work is in velvmframes.cpp.
#pragma once

#include <algorithm>
#include <vector>

#include "vm/velvm.h"

inline bool VelVM::pushFunctionFrame(int32_t userFunction) {
    if (frames.size() >= size_t(VM_MAX_FRAMES)) return fail(ERR_STACK_OVERFLOW);
    openFunctionFrame(userFunction);
    return true;
}

inline void VelVM::openFunctionFrame(int32_t userFunction) {
    const vmUserFunc& f = userFunctions[size_t(userFunction)];
    vmUserFuncStackFrame& frame = frames.pushNew();
    frame.userFuncIndex = userFunction;
    std::vector<int32_t>& locals = frame.localVarAddresses;
    locals.resize(prototypes[size_t(f.prototypeIndex)].localTypes.size());
    // Most functions have a handful of locals: a few stores instead of a call of memset.
    const size_t n = locals.size();
    if (n > 4) {
        std::fill(locals.begin(), locals.end(), 0);
    } else {
        int32_t* local = locals.data();
        if (n >= 1) local[0] = 0;
        if (n >= 2) local[1] = 0;
        if (n >= 3) local[2] = 0;
        if (n >= 4) local[3] = 0;
    }
    frame.prevStackTop = data.stackTop;
    frame.prevTempBase = data.tempBase;
    // Not current yet: the arguments are still evaluated with the caller's locals, but the
    // callee's temporaries start here.
    data.tempBase = data.tempTop;
}

inline int32_t VelVM::saveParam(int32_t local, int8_t type, int32_t value) {
    int32_t address = data.allocStack(1);
    frames.back().localVarAddresses[size_t(local)] = address;
    if (type == VTP_INT || type == VTP_REAL || type == VTP_FUNC_PTR) {
        data.words[size_t(address)] = value;
    } else if (type == VTP_STRING) {
        data.words[size_t(address)] = strings.allocText(regString);
    }
    return address;
}

inline void VelVM::callUserFunc() {
    vmUserFuncStackFrame& frame = frames.back();
    frame.prevCurrentFrame = currentFrame;
    currentFrame = int32_t(frames.size()) - 1;
    frame.returnAddress = ip + 1;
    ip = userFunctions[size_t(frame.userFuncIndex)].programOffset;
}

inline void VelVM::returnUserFunc(bool freeTemporaries) {
    vmUserFuncStackFrame& frame = frames.back();
    if (freeTemporaries && !tempDestructors.empty()) unwindTempDestructors(0, 0);
    // Locals and by-value parameters die.
    if (!stackDestructors.empty()) unwindStackDestructors(frame.prevStackTop);
    data.stackTop = frame.prevStackTop;
    if (freeTemporaries) data.tempTop = data.tempBase;  // else the result lives there
    data.tempBase = frame.prevTempBase;
    ip = frame.returnAddress;
    currentFrame = frame.prevCurrentFrame;
    frames.pop_back();
}

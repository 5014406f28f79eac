// Call frames: user-function calls and returns, gosub, locals and parameters, function
// pointers, runtime functions and code blocks. The run loop's frame opcodes call these.
#include "vm/velvm.h"
#include "vm/velvmcalls.h"

// ---- frames ----

bool VelVM::pushGosubFrame() {
    if (frames.size() >= size_t(VM_MAX_FRAMES)) return fail(ERR_STACK_OVERFLOW);
    // The pointer check reads the newest frame: inside a gosub made from a function, that
    // function's locals must still count as its own.
    const int32_t stackTop = frames.empty() ? data.stackTop : frames.back().prevStackTop;
    vmUserFuncStackFrame& frame = frames.pushNew();
    frame.returnAddress = ip + 1;
    frame.prevStackTop = stackTop;
    frame.prevTempBase = data.tempBase;
    frame.prevCurrentFrame = currentFrame;
    frame.localVarAddresses.clear();
    return true;
}

bool VelVM::returnFromGosub() {
    if (frames.empty()) return fail(ERR_RETURN_WITHOUT_GOSUB);
    int32_t target = frames.back().returnAddress;
    frames.pop_back();  // of whatever kind
    if (target < 0 || size_t(target) >= code.size()) return fail(ERR_STACK_ERROR);
    ip = target;
    return true;
}

// ---- locals and parameters ----

bool VelVM::declareLocal(int32_t local) {
    vmUserFuncStackFrame& frame = frames[size_t(currentFrame)];
    int32_t& address = frame.localVarAddresses[size_t(local)];
    if (address != 0) return fail(ERR_REDIMMED_VARIABLE);
    // The run-time sizes go into the prototype: it describes the latest allocation, so
    // anything that needs the extents reads them from the data's headers.
    vmValType& type = prototypes[size_t(userFunctions[size_t(frame.userFuncIndex)].prototypeIndex)]
                          .localTypes[size_t(local)];
    if (type.pointerLevel == 0 && !checkArrayDims(type)) return false;
    if (!checkLocalVariableSize(type)) return false;
    address = data.allocStack(typeLibrary.dataSize(type));
    data.initData(address, type, typeLibrary);
    reg = address;
    return true;
}

// ---- function pointers and runtime functions ----

bool VelVM::checkFuncPtr(int32_t prototype) {
    if (reg == 0) return true;  // unset pointers fit every prototype until they are called
    // A library can hand out any number as a function reference.
    if (reg < 0 || uint32_t(reg) > userFunctions.size()) return fail(ERR_FUNC_PTR_INCOMPATIBLE);
    const vmUserFuncPrototype& p = prototypes[size_t(userFunctions[size_t(reg) - 1].prototypeIndex)];
    if (!p.matches(prototypes[size_t(prototype)])) return fail(ERR_FUNC_PTR_INCOMPATIBLE);
    return true;
}

bool VelVM::createFuncPtrFrame() {
    if (reg <= 0 || uint32_t(reg) > userFunctions.size()) return fail(ERR_UNSET_POINTER);
    return pushFunctionFrame(reg - 1);
}

bool VelVM::createRuntimeFrame(int32_t runtimeFunction) {
    // A bound code block overrides the main program's implementation.
    int32_t function = -1;
    if (currentCodeBlock > 0 && isCodeBlockIndexValid(currentCodeBlock) &&
        codeBlocks[size_t(currentCodeBlock)].programOffset >= 0)
        function = codeBlocks[size_t(currentCodeBlock)].functionIndexSlot(runtimeFunction);
    if (function == -1 && !codeBlocks.empty()) function = codeBlocks[0].functionIndexSlot(runtimeFunction);
    if (function == -1) return fail(ERR_NO_RUNTIME_FUNCTION);
    return pushFunctionFrame(function);
}

// ---- code blocks ----

bool VelVM::execCodeBlock() {
    // Only blocks above 0 with code: the main program cannot be run as a gosub.
    if (currentCodeBlock <= 0 || !isCodeBlockIndexValid(currentCodeBlock) ||
        codeBlocks[size_t(currentCodeBlock)].programOffset < 0)
        return fail(ERR_NO_RUNTIME_CODE);
    if (!pushGosubFrame()) return false;
    ip = codeBlocks[size_t(currentCodeBlock)].programOffset;
    return true;
}

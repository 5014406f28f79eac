// Breakpoints and stepping: OP_BREAKPT patched over the first instruction of each breakpoint's
// line and over every step target, and put back before the code changes or the program pauses.
#include "vm/velvm.h"

#include "vm/ivmdebugger.h"

// ---- patching ----

void VelVM::patchOpcode(int32_t index) {
    // Signed: with no code, size - 1 must not wrap. The last instruction is the program's
    // OP_END and is never patched.
    if (index < 0 || int64_t(index) >= int64_t(code.size()) - 1) return;
    vmInstruction& i = code[size_t(index)];
    if (i.opcode == OP_BREAKPT) return;  // so each index is recorded once, with its own opcode
    patchedOpcodes.push_back({index, i.opcode});
    i.opcode = OP_BREAKPT;
}

void VelVM::patchBreakpoints() {
    if (breakpointsPatched) return;
    if (debugger) {
        int32_t count = debugger->breakpointCount();
        for (int32_t b = 0; b < count; ++b) {
            // Unsigned, so an unmapped line (-1) patches nothing, and a line without code
            // stops at the next line that has some.
            uint32_t line = uint32_t(debugger->breakpointLine(b));
            for (size_t k = 0; k < code.size(); ++k)
                if (uint32_t(code[k].sourceLine) >= line) {
                    patchOpcode(int32_t(k));
                    break;
                }
        }
    }
    for (int32_t index : tempBreakpoints) patchOpcode(index);
    breakpointsPatched = true;
}

void VelVM::clearPatchedOpcodes() {
    for (const vmPatchedOpcode& p : patchedOpcodes)
        if (p.index >= 0 && size_t(p.index) < code.size()) code[size_t(p.index)].opcode = p.opcode;
    patchedOpcodes.clear();
    breakpointsPatched = false;
}

void VelVM::clearTempBreakpoints() {
    if (breakpointsPatched) clearPatchedOpcodes();
    tempBreakpoints.clear();
}

// ---- stepping ----

void VelVM::stepOverTarget(bool stepInto) {
    if (ip < 0 || size_t(ip) >= code.size()) return;
    if (breakpointsPatched) clearPatchedOpcodes();  // the line's own opcodes are read below

    // The current line's instructions [first, next).
    const int32_t line = code[size_t(ip)].sourceLine;
    const int32_t size = int32_t(code.size());
    int32_t first = ip, next = ip + 1;
    while (first > 0 && code[size_t(first) - 1].sourceLine == line) --first;
    while (next < size && code[size_t(next)].sourceLine == line) ++next;

    tempBreakpoints.push_back(next);  // whatever follows the line
    auto target = [&](int32_t index) {
        if (index >= 0 && index < size && (index < first || index >= next)) tempBreakpoints.push_back(index);
    };
    // A call whose callee is known only at run time may arrive in any function.
    bool everyFunction = false;
    for (int32_t k = first; k < next; ++k) {
        const vmInstruction& i = code[size_t(k)];
        switch (i.opcode) {
        case OP_JUMP:
        case OP_JUMP_TRUE:
        case OP_JUMP_FALSE: target(i.operand); break;
        case OP_CALL:
            if (stepInto) target(i.operand);
            break;
        case OP_CREATE_USER_FRAME:
            if (stepInto && !everyFunction && i.operand >= 0 && size_t(i.operand) < userFunctions.size())
                target(userFunctions[size_t(i.operand)].programOffset);
            break;
        case OP_RETURN:
        case OP_RETURN_USER_FUNC:
            if (!frames.empty()) target(frames.back().returnAddress);
            break;
        case OP_CREATE_RUNTIME_FRAME:
        case OP_CREATE_FUNC_PTR_FRAME:
            if (stepInto && !everyFunction) {
                for (const vmUserFunc& f : userFunctions) target(f.programOffset);
                everyFunction = true;
            }
            break;
        default: break;
        }
    }
}

bool VelVM::stepOutTarget() {
    if (frames.empty()) return false;
    int32_t target = frames.back().returnAddress;
    if (target < 0 || size_t(target) >= code.size()) return false;
    // The next patchBreakpoints must put this target in with the rest.
    if (breakpointsPatched) clearPatchedOpcodes();
    tempBreakpoints.push_back(target);
    return true;
}

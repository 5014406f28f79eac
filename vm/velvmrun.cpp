// The run loop: one switch over the opcode per instruction. A handler that fails reports its
// text through one exit, leaving ip on the failing instruction; slice-ending opcodes leave
// through another, which adds the executed count.
#include <charconv>
#include <climits>
#include <cstring>

#include "base/numbertext.h"
#include "vm/velvm.h"
#include "vm/vmarithmeticfault.h"

namespace {

inline float asReal(int32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

inline int32_t asWord(float f) {
    int32_t word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// Truncation toward 0; NaN and values outside INT give 0x80000000, as x86 does.
inline int32_t realToInt(float f) {
    if (f >= -2147483648.0f && f < 2147483648.0f) return int32_t(f);
    return INT32_MIN;
}

inline int32_t wrap(uint32_t value) { return int32_t(value); }

inline void intText(std::string& target, int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    target.assign(buffer, result.ptr);
}

inline int32_t truth(bool b) { return b ? -1 : 0; }

}  // namespace

bool VelVM::dataRead(int8_t type) {
    if (dataReadPosition < 0 || size_t(dataReadPosition) >= programData.size()) return fail(ERR_OUT_OF_DATA);
    const vmProgramDataElement e = programData[size_t(dataReadPosition)];
    dataReadPosition++;  // used up even when the read fails
    switch (type) {
    case VTP_INT:
        if (e.basicType == VTP_STRING) return fail(ERR_DATA_IS_STRING);
        reg = e.basicType == VTP_REAL ? realToInt(asReal(e.value)) : e.value;
        return true;
    case VTP_REAL:
        if (e.basicType == VTP_STRING) return fail(ERR_DATA_IS_STRING);
        reg = e.basicType == VTP_INT ? asWord(float(e.value)) : e.value;
        return true;
    case VTP_STRING:
        if (e.basicType == VTP_INT)
            intText(regString, e.value);
        else if (e.basicType == VTP_REAL)
            regString = realToString(asReal(e.value));
        else
            regString = stringConstants[size_t(e.value)];
        return true;
    default:
        return true;
    }
}

void VelVM::run(int32_t steps) {
    error = false;
    stopped = false;
    framePresented = false;
    if (pendingFunction) {
        pollPendingFunction();
        return;
    }

    vmRuntimeError failure;
// VM_FAIL raises one of the machine's texts; VM_CHECK leaves after a helper reported its own.
#define VM_FAIL(e)            \
    do {                      \
        failure = e;          \
        goto failed;          \
    } while (0)
#define VM_CHECK(ok)          \
    do {                      \
        if (!(ok)) goto done; \
    } while (0)
#define VM_END_SLICE goto done

    // The executed count is added once per call, however the slice ends. left stays a plain
    // local (no reference to it escapes), so it can live in a register through the loop.
    int32_t left = steps;
    try {
        while (left > 0) {
            --left;
            // The code is read afresh for every instruction: handlers may change it.
            if (uint32_t(ip) >= code.size()) VM_FAIL(ERR_INVALID_OPCODE);
            const vmInstruction instr = code[size_t(ip)];
            switch (instr.opcode) {
            // ---- data and stack ----
            case OP_NOP: break;
            case OP_END: VM_END_SLICE;
            case OP_LOAD_CONST:
                if (instr.type == VTP_STRING)
                    regString = stringConstants[size_t(instr.operand)];
                else
                    reg = instr.operand;
                break;
            case OP_LOAD_VAR: {
                int32_t address = variables.variables[size_t(instr.operand)].dataIndex;
                if (address == 0) VM_FAIL(ERR_UNDIMMED_VARIABLE);
                reg = address;
                break;
            }
            case OP_LOAD_LOCAL_VAR: {
                int32_t address = frames[size_t(currentFrame)].localVarAddresses[size_t(instr.operand)];
                if (address == 0) VM_FAIL(ERR_UNDIMMED_VARIABLE);
                reg = address;
                break;
            }
            case OP_DEREF:
                if (reg == 0) VM_FAIL(ERR_UNSET_POINTER);
                if (instr.type == VTP_INT || instr.type == VTP_REAL || instr.type == VTP_FUNC_PTR)
                    reg = data.words[size_t(reg)];
                else if (instr.type == VTP_STRING)
                    regString = strings.text(data.words[size_t(reg)]);
                else
                    VM_FAIL(ERR_UNSET_POINTER);
                break;
            case OP_ADD_CONST:
                if (reg == 0) VM_FAIL(ERR_UNSET_POINTER);
                reg = wrap(uint32_t(reg) + uint32_t(instr.operand));
                break;
            case OP_ARRAY_INDEX:
                if (reg2 == 0) VM_FAIL(ERR_UNSET_POINTER);
                if (reg < 0 || reg >= data.words[size_t(reg2)]) VM_FAIL(ERR_ARRAY_INDEX_OUT_OF_RANGE);
                reg = int32_t(int64_t(reg2) + 2 + int64_t(reg) * data.words[size_t(reg2) + 1]);
                break;
            case OP_PUSH:
                if (instr.type == VTP_STRING)
                    valueStack.pushString(regString);
                else
                    valueStack.push(reg);
                break;
            case OP_POP:
                if (instr.type == VTP_STRING)
                    valueStack.popStringInto(reg2String);
                else
                    reg2 = valueStack.pop();
                break;
            case OP_SAVE:
                if (reg2 <= 0) VM_FAIL(ERR_UNSET_POINTER);
                if (instr.type == VTP_INT || instr.type == VTP_REAL || instr.type == VTP_FUNC_PTR) {
                    data.words[size_t(reg2)] = reg;
                } else if (instr.type == VTP_STRING) {
                    int32_t& word = data.words[size_t(reg2)];
                    if (word == 0) word = strings.alloc();
                    strings.assign(word, regString);
                } else {
                    VM_FAIL(ERR_UNSET_POINTER);
                }
                break;
            case OP_COPY: VM_CHECK(copyData(reg, reg2, typeTable[size_t(instr.operand)])); break;
            case OP_DECLARE: {
                vmVariable& v = variables.variables[size_t(instr.operand)];
                if (v.dataIndex != 0) VM_FAIL(ERR_REDIMMED_VARIABLE);
                if (v.type.pointerLevel == 0) VM_CHECK(checkArrayDims(v.type));
                VM_CHECK(checkVariableSize(v.type));
                v.allocate(data, typeLibrary);
                break;
            }
            case OP_DECLARE_LOCAL: VM_CHECK(declareLocal(instr.operand)); break;
            case OP_TIMESHARE: ip++; VM_END_SLICE;
            case OP_FREE_TEMP:
                unwindTempDestructors(0, 0);
                data.tempTop = data.tempBase;
                break;
            case OP_ALLOC: {
                vmValType type = typeTable[size_t(instr.operand)];
                VM_CHECK(checkArrayDims(type));
                VM_CHECK(checkVariableSize(type));
                reg = data.allocPermanent(typeLibrary.dataSize(type));
                data.initData(reg, type, typeLibrary);
                break;
            }
            case OP_DATA_READ: VM_CHECK(dataRead(instr.type)); break;
            case OP_DATA_RESET: dataReadPosition = instr.operand; break;
            case OP_SAVE_PARAM: VM_CHECK(saveParam(instr.operand, instr.type)); break;
            case OP_SAVE_PARAM_PTR: frames.back().localVarAddresses[size_t(instr.operand)] = reg; break;
            case OP_COPY_USER_STACK: VM_CHECK(copyToUserStack(typeTable[size_t(instr.operand)])); break;
            case OP_MOVE_TEMP: VM_CHECK(moveToTemp(typeTable[size_t(instr.operand)])); break;
            case OP_CHECK_PTR:
                if (!checkPointerScope(reg2, reg)) VM_FAIL(ERR_POINTER_SCOPE);
                break;
            case OP_CHECK_PTRS:
                if (!checkPointersInside(reg, typeTable[size_t(instr.operand)], reg2)) VM_FAIL(ERR_POINTER_SCOPE);
                break;
            case OP_REG_DESTRUCTOR: registerDestructor(reg, instr.operand); break;
            case OP_SWAP:
                std::swap(reg, reg2);
                regString.swap(reg2String);
                break;
            case OP_COND_TIMESHARE:
                if (framePresented) {
                    ip++;
                    VM_END_SLICE;
                }
                break;

            // ---- flow and call ----
            case OP_JUMP: ip = instr.operand; continue;
            case OP_JUMP_TRUE:
                if (reg != 0) {
                    ip = instr.operand;
                    continue;
                }
                break;
            case OP_JUMP_FALSE:
                if (reg == 0) {
                    ip = instr.operand;
                    continue;
                }
                break;
            case OP_CALL_FUNC:
                if (uint32_t(instr.operand) >= standardFunctions.size()) VM_FAIL(ERR_INVALID_OPCODE);
                standardFunctions[size_t(instr.operand)](*this);
                if (error) VM_END_SLICE;
                break;
            case OP_CALL_DLL:
                callLibraryFunction(instr.operand);
                if (error) VM_END_SLICE;
                break;
            case OP_CALL:
                VM_CHECK(pushGosubFrame());
                ip = instr.operand;
                continue;
            case OP_CREATE_USER_FRAME: VM_CHECK(pushFunctionFrame(instr.operand)); break;
            case OP_CALL_USER_FUNC: callUserFunc(); continue;
            case OP_RETURN: VM_CHECK(returnFromGosub()); continue;
            case OP_RETURN_USER_FUNC: returnUserFunc(instr.operand != 0); continue;
            case OP_NO_VALUE_RETURNED: VM_FAIL(ERR_NO_VALUE_RETURNED);
            case OP_BINDCODE: currentCodeBlock = reg; break;
            case OP_EXEC: VM_CHECK(execCodeBlock()); continue;
            case OP_CREATE_RUNTIME_FRAME: VM_CHECK(createRuntimeFrame(instr.operand)); break;
            case OP_STOP: VM_END_SLICE;
            case OP_CREATE_FUNC_PTR_FRAME: VM_CHECK(createFuncPtrFrame()); break;
            case OP_CHECK_FUNC_PTR: VM_CHECK(checkFuncPtr(instr.operand)); break;

            // ---- arithmetic ----
            case OP_OP_NEG:
                if (instr.type == VTP_INT)
                    reg = wrap(0u - uint32_t(reg));
                else if (instr.type == VTP_REAL)
                    reg = wrap(uint32_t(reg) ^ 0x80000000u);
                else
                    VM_FAIL(ERR_BAD_OPERATOR);
                break;
            case OP_OP_PLUS:
                if (instr.type == VTP_INT)
                    reg = wrap(uint32_t(reg2) + uint32_t(reg));
                else if (instr.type == VTP_REAL)
                    reg = asWord(asReal(reg2) + asReal(reg));
                else if (instr.type == VTP_STRING) {
                    if (!strings.fits(reg2String.size() + regString.size())) VM_FAIL(ERR_STRING_TOO_LONG);
                    regString.insert(0, reg2String);
                } else {
                    VM_FAIL(ERR_BAD_OPERATOR);
                }
                break;
            case OP_OP_MINUS:
                if (instr.type == VTP_INT)
                    reg = wrap(uint32_t(reg2) - uint32_t(reg));
                else if (instr.type == VTP_REAL)
                    reg = asWord(asReal(reg2) - asReal(reg));
                else
                    VM_FAIL(ERR_BAD_OPERATOR);
                break;
            case OP_OP_TIMES:
                if (instr.type == VTP_INT)
                    reg = wrap(uint32_t(reg2) * uint32_t(reg));
                else if (instr.type == VTP_REAL)
                    reg = asWord(asReal(reg2) * asReal(reg));
                else
                    VM_FAIL(ERR_BAD_OPERATOR);
                break;
            case OP_OP_DIV:
                if (instr.type == VTP_INT) {
                    if (reg == 0 || (reg == -1 && reg2 == INT32_MIN)) throw vmArithmeticFault();
                    reg = reg2 / reg;
                } else if (instr.type == VTP_REAL) {
                    reg = asWord(asReal(reg2) / asReal(reg));
                } else {
                    VM_FAIL(ERR_BAD_OPERATOR);
                }
                break;
            case OP_OP_MOD:
                if (instr.type == VTP_INT) {
                    if (reg == 0 || (reg == -1 && reg2 == INT32_MIN)) throw vmArithmeticFault();
                    int32_t r = reg2 % reg;
                    reg = r < 0 ? wrap(uint32_t(r) + uint32_t(reg)) : r;
                } else {
                    VM_FAIL(ERR_BAD_OPERATOR);
                }
                break;

            // ---- logic and comparison ----
            case OP_OP_NOT:
                if (instr.type != VTP_INT) VM_FAIL(ERR_BAD_OPERATOR);
                reg = truth(reg == 0);
                break;
    #define VM_COMPARE(opcode, op)                                            \
        case opcode:                                                          \
            if (instr.type == VTP_INT)                                        \
                reg = truth(reg2 op reg);                                     \
            else if (instr.type == VTP_REAL)                                  \
                reg = truth(asReal(reg2) op asReal(reg));                     \
            else if (instr.type == VTP_STRING)                                \
                reg = truth(reg2String.compare(regString) op 0);              \
            else                                                              \
                VM_FAIL(ERR_BAD_OPERATOR);                                    \
            break;
            VM_COMPARE(OP_OP_EQUAL, ==)
            VM_COMPARE(OP_OP_NOT_EQUAL, !=)
            VM_COMPARE(OP_OP_GREATER, >)
            VM_COMPARE(OP_OP_GREATER_EQUAL, >=)
            VM_COMPARE(OP_OP_LESS, <)
            VM_COMPARE(OP_OP_LESS_EQUAL, <=)
    #undef VM_COMPARE
            case OP_OP_AND: reg = reg2 & reg; break;
            case OP_OP_OR: reg = reg2 | reg; break;
            case OP_OP_XOR: reg = reg2 ^ reg; break;

            // ---- conversions ----
            case OP_CONV_INT_REAL: reg = asWord(float(reg)); break;
            case OP_CONV_INT_STRING: intText(regString, reg); break;
            case OP_CONV_REAL_STRING: regString = realToString(asReal(reg)); break;
            case OP_CONV_REAL_INT: reg = realToInt(asReal(reg)); break;
            case OP_CONV_INT_REAL2: reg2 = asWord(float(reg2)); break;
            case OP_CONV_INT_STRING2: intText(reg2String, reg2); break;
            case OP_CONV_REAL_STRING2: reg2String = realToString(asReal(reg2)); break;
            case OP_CONV_REAL_INT2: reg2 = realToInt(asReal(reg2)); break;

            // ---- program control ----
            case OP_RUN:
                // Evaluation code runs on top of a paused program: restarting would pull the
                // program out from under it.
                if (!valueStack.empty() || outstandingSavedStates > 0) VM_FAIL(ERR_RUN_IN_DYNAMIC_CODE);
                restart();
                restartLibraries();
                VM_END_SLICE;
            case OP_BREAKPT: stopped = true; VM_END_SLICE;

            default: VM_FAIL(ERR_INVALID_OPCODE);
            }
            ip++;
        }
    } catch (const vmStringTooLong&) {  // the store refused a string the instruction made
        failure = ERR_STRING_TOO_LONG;
        goto failed;
    } catch (...) {  // an arithmetic fault, or an exception out of a library
        instructionsExecuted += uint64_t(int64_t(steps) - left);
        throw;
    }
    goto done;

failed:
    setError(vmRuntimeErrors[failure]);
done:
    instructionsExecuted += uint64_t(int64_t(steps) - left);
#undef VM_FAIL
#undef VM_CHECK
#undef VM_END_SLICE
}

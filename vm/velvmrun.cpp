// The run loop: one threaded dispatch over the run form (vm/vmrunform.h), the plain handlers
// of every opcode and the fused handlers of vm/fusedforms.def side by side. A handler that
// fails reports its text through one exit, leaving ip on the failing instruction; every
// exit adds the executed count.
#include <charconv>
#include <climits>
#include <cstring>

#include "base/numbertext.h"
#include "vm/velvm.h"
#include "vm/velvmcalls.h"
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

// INT remainder with the sign of the divisor's side: r, or r + divisor when r < 0.
inline int32_t intMod(int32_t l, int32_t r) {
    int32_t m = l % r;
    return m < 0 ? wrap(uint32_t(m) + uint32_t(r)) : m;
}

// The operator table's arithmetic, one function per row: the plain and the fused handlers
// compute with the same code.
#define VM_OPERATE(F, name, opcode, type, typeRead, fails, result) \
    inline int32_t operate_##name(int32_t l, int32_t r) { return result; }
VM_FUSED_OPERATORS_ANY(VM_OPERATE, )
#undef VM_OPERATE

// The number of instructions a fused form covers, from its sequence in vm/fusedforms.def.
constexpr int32_t sequenceLength(const char* sequence) {
    int32_t n = 0;
    for (bool inWord = false; *sequence; ++sequence) {
        if (*sequence != ' ' && !inWord) ++n;
        inWord = *sequence != ' ';
    }
    return n;
}
#define FUSED(name, sequence, meaning) constexpr int32_t length_##name = sequenceLength(sequence);
#define FUSED_OP(name, operators, sequence, meaning) constexpr int32_t length_##name = sequenceLength(sequence);
#include "vm/fusedforms.def"
#undef FUSED
#undef FUSED_OP

}  // namespace

// The run loop names its hottest locals to registers for gcc, which left to itself keeps a
// constant there and the step count in memory; other compilers choose for themselves.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VM_LOOP_REGISTER register
#define VM_IN_REGISTER(name) asm(name)
#else
#define VM_LOOP_REGISTER
#define VM_IN_REGISTER(name)
#endif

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
    countUsedUp = false;
    if (pendingFunction) {
        pollPendingFunction();
        return;
    }
    if (code.changed() || runForm.plainOnly != plainOnly || runForm.entries.size() != code.size() + 1)
        runForm.follow(code, plainOnly);

    // One label per handler, in the order of vmRunHandler; a row without its handler does
    // not compile.
    static void* const handlers[RH_COUNT] = {
        &&H_UNDECODED,
#define OPCODE(number, name, meaning) &&H_##name,
#include "vm/opcodes.def"
#undef OPCODE
        &&H_INVALID,
#define VM_OPERATOR_LABEL(F, name, opcode, type, typeRead, fails, result) &&H_##F##_##name,
#define FUSED(name, sequence, meaning) &&H_##name,
#define FUSED_OP(name, operators, sequence, meaning) VM_FUSED_OPERATORS_##operators(VM_OPERATOR_LABEL, name)
#include "vm/fusedforms.def"
#undef FUSED
#undef FUSED_OP
#undef VM_OPERATOR_LABEL
    };

    // e is the entry of the instruction being run; ip is written back from it (VM_SYNC)
    // whenever a helper may read it and when the slice ends. left is counted down by every
    // handler: in memory, each count would wait on the store of the one before.
    VM_LOOP_REGISTER int32_t left VM_IN_REGISTER("r12") = steps;
    const vmRunEntry* form = runForm.entries.data();
    size_t size = code.size();
    VM_LOOP_REGISTER const vmRunEntry* e VM_IN_REGISTER("r13") = nullptr;
    vmRuntimeError failure;
    // The value stack's top and the registers, kept here while the loop runs: every handler
    // would otherwise wait on the stores of the one before it. reg and reg2 in this function
    // are these copies. VM_SYNC writes them back before any code outside the loop runs;
    // VM_RELOAD reads them again after a helper that may change them.
    VM_LOOP_REGISTER int32_t* sp VM_IN_REGISTER("r15") = valueStack.values.top;
    VM_LOOP_REGISTER int32_t reg VM_IN_REGISTER("r14") = this->reg;
    int32_t reg2 = this->reg2;

// Dispatch: the next entry's handler. Each plain handler counts itself and ends the slice
// when the count is used up; a fused one runs only with room for its whole sequence and
// otherwise leaves to its plain handler: so the count is tested once per dispatch.
#define VM_NEXT goto *handlers[e->handler]
#define VM_STEP(n)    \
    do {              \
        e += (n);     \
        VM_NEXT;      \
    } while (0)
// After an instruction whose work grows with its data (a string or an array copied, frames
// unwound, a call out of the machine) the slice also ends when the run was interrupted. The
// others cost little each, and a used-up count ends them soon enough: their dispatch reads
// nothing more.
#define VM_NEXT_OR_INTERRUPTED                                                   \
    do {                                                                         \
        if (interruptRequested.load(std::memory_order_relaxed)) goto interrupted; \
        VM_NEXT;                                                                 \
    } while (0)
#define VM_STEP_OR_INTERRUPTED(n) \
    do {                          \
        e += (n);                 \
        VM_NEXT_OR_INTERRUPTED;   \
    } while (0)
#define VM_WRITE_BACK (valueStack.values.top = sp, this->reg = reg, this->reg2 = reg2)
#define VM_SYNC (ip = int32_t(e - form), VM_WRITE_BACK)
#define VM_RELOAD_STACK (sp = valueStack.values.top)
#define VM_RELOAD (VM_RELOAD_STACK, reg = this->reg, reg2 = this->reg2)
#define VM_STACK_EMPTY (sp == valueStack.values.first)
#define VM_PUSH(word)                           \
    do {                                        \
        if (sp == valueStack.values.limit) {    \
            valueStack.values.top = sp;         \
            valueStack.values.grow();           \
            VM_RELOAD_STACK;                    \
        }                                       \
        *sp++ = (word);                         \
    } while (0)
// The address of a global from a LOAD_VAR operand of the run form (the offset of its record).
#define VM_GLOBAL(offset)                                                                     \
    reinterpret_cast<const vmVariable*>(reinterpret_cast<const char*>(variables.variables.data()) + \
                                        (offset))                                             \
        ->dataIndex
// Continues at the member ip, which a helper has set; an ip outside the code fails there.
#define VM_RESUME_AT_IP                           \
    do {                                          \
        if (uint32_t(ip) > size) goto outside;    \
        e = form + ip;                            \
        VM_NEXT;                                  \
    } while (0)
#define VM_JUMP(target)                 \
    do {                                \
        ip = (target);                  \
        VM_RESUME_AT_IP;                \
    } while (0)
#define VM_RESUME_AT_IP_OR_INTERRUPTED            \
    do {                                          \
        if (uint32_t(ip) > size) goto outside;    \
        e = form + ip;                            \
        VM_NEXT_OR_INTERRUPTED;                   \
    } while (0)
// VM_FAIL raises one of the machine's texts; VM_CALL runs a helper that may read ip and
// leaves when it reported its own error.
#define VM_FAIL(err)    \
    do {                \
        VM_SYNC;        \
        failure = err;  \
        goto failed;    \
    } while (0)
#define VM_CALL(ok)                  \
    do {                             \
        VM_SYNC;                     \
        const bool called = (ok);    \
        VM_RELOAD;                   \
        if (!called) goto done;      \
    } while (0)
#define VM_END_SLICE      \
    do {                  \
        VM_SYNC;          \
        goto done;        \
    } while (0)
// A library or standard function may have changed the code or run the machine: the form
// is followed again before the loop goes on.
#define VM_AFTER_CALL_OUT                                                                        \
    do {                                                                                         \
        if (code.changed() || runForm.entries.size() != code.size() + 1) runForm.follow(code, plainOnly); \
        form = runForm.entries.data();                                                           \
        size = code.size();                                                                      \
        VM_RELOAD;                                                                               \
    } while (0)
#define VM_COUNT                     \
    if (--left < 0) goto sliceUsedUp
#define H(name) H_##name : VM_COUNT;
// A fused handler runs only when the slice has room for its whole sequence; else, and
// whenever one of its instructions would fail, the entry's own instruction runs plain.
#define VM_PLAIN goto *handlers[e->plain]
#define VM_FUSED(name) \
    H_##name : if (left < length_##name) VM_PLAIN;
#define VM_FUSED_OP(F, name) \
    H_##F##_##name : if (left < length_##F) VM_PLAIN;
#define VM_FUSED_DONE(name)        \
    do {                           \
        left -= length_##name;     \
        VM_STEP(length_##name);    \
    } while (0)
#define VM_FUSED_BRANCH(name, taken, target) \
    do {                                     \
        left -= length_##name;               \
        if (taken)                           \
            e = form + (target);             \
        else                                 \
            e += length_##name;              \
        VM_NEXT;                             \
    } while (0)

    try {
        VM_RESUME_AT_IP;

    H_UNDECODED:
        runForm.decode(code, size_t(e - form));
        goto *handlers[e->handler];
    H_INVALID:
        VM_COUNT;
        VM_FAIL(ERR_INVALID_OPCODE);

        // ---- data and stack ----
    H(OP_NOP) VM_STEP(1);
    H(OP_END) VM_END_SLICE;
    H(OP_LOAD_CONST)
        if (e->type == VTP_STRING)
            regString = stringConstants[size_t(e->a)];
        else
            reg = e->a;
        VM_STEP(1);
    H(OP_LOAD_VAR) {
        int32_t address = VM_GLOBAL(e->a);
        if (address == 0) VM_FAIL(ERR_UNDIMMED_VARIABLE);
        reg = address;
        VM_STEP(1);
    }
    H(OP_LOAD_LOCAL_VAR) {
        int32_t address = frames[size_t(currentFrame)].localVarAddresses[size_t(e->a)];
        if (address == 0) VM_FAIL(ERR_UNDIMMED_VARIABLE);
        reg = address;
        VM_STEP(1);
    }
    H(OP_DEREF)
        if (reg == 0) VM_FAIL(ERR_UNSET_POINTER);
        if (e->type == VTP_INT || e->type == VTP_REAL || e->type == VTP_FUNC_PTR)
            reg = data.words[size_t(reg)];
        else if (e->type == VTP_STRING) {
            regString = strings.text(data.words[size_t(reg)]);
            VM_STEP_OR_INTERRUPTED(1);
        } else
            VM_FAIL(ERR_UNSET_POINTER);
        VM_STEP(1);
    H(OP_ADD_CONST)
        if (reg == 0) VM_FAIL(ERR_UNSET_POINTER);
        reg = wrap(uint32_t(reg) + uint32_t(e->a));
        VM_STEP(1);
    H(OP_ARRAY_INDEX)
        if (reg2 == 0) VM_FAIL(ERR_UNSET_POINTER);
        if (reg < 0 || reg >= data.words[size_t(reg2)]) VM_FAIL(ERR_ARRAY_INDEX_OUT_OF_RANGE);
        reg = int32_t(int64_t(reg2) + 2 + int64_t(reg) * data.words[size_t(reg2) + 1]);
        VM_STEP(1);
    H(OP_PUSH)
        if (e->type == VTP_STRING) {
            VM_PUSH(strings.allocText(regString));
            VM_STEP_OR_INTERRUPTED(1);
        }
        VM_PUSH(reg);
        VM_STEP(1);
    H(OP_POP)
        if (e->type == VTP_STRING) {
            valueStack.takeString(VM_STACK_EMPTY ? 0 : *--sp, reg2String);
            VM_STEP_OR_INTERRUPTED(1);
        }
        reg2 = VM_STACK_EMPTY ? 0 : *--sp;  // compiled code pairs every pop with a push
        VM_STEP(1);
    H(OP_SAVE)
        if (reg2 <= 0) VM_FAIL(ERR_UNSET_POINTER);
        if (e->type == VTP_INT || e->type == VTP_REAL || e->type == VTP_FUNC_PTR) {
            data.words[size_t(reg2)] = reg;
        } else if (e->type == VTP_STRING) {
            int32_t& word = data.words[size_t(reg2)];
            if (word == 0) word = strings.alloc();
            strings.assign(word, regString);
            VM_STEP_OR_INTERRUPTED(1);
        } else {
            VM_FAIL(ERR_UNSET_POINTER);
        }
        VM_STEP(1);
    H(OP_COPY) VM_CALL(copyData(reg, reg2, typeTable[size_t(e->a)])); VM_STEP_OR_INTERRUPTED(1);
    H(OP_DECLARE) {
        vmVariable& v = variables.variables[size_t(e->a)];
        if (v.dataIndex != 0) VM_FAIL(ERR_REDIMMED_VARIABLE);
        if (v.type.pointerLevel == 0) VM_CALL(checkArrayDims(v.type));
        VM_CALL(checkVariableSize(v.type));
        v.allocate(data, typeLibrary);
        VM_STEP_OR_INTERRUPTED(1);
    }
    H(OP_DECLARE_LOCAL) VM_CALL(declareLocal(e->a)); VM_STEP_OR_INTERRUPTED(1);
    H(OP_TIMESHARE)
        VM_SYNC;
        ++ip;
        goto done;
    H(OP_FREE_TEMP)
        unwindTempDestructors(0, 0);
        data.tempTop = data.tempBase;
        VM_STEP_OR_INTERRUPTED(1);
    H(OP_ALLOC) {
        vmValType type = typeTable[size_t(e->a)];
        VM_CALL(checkArrayDims(type));
        VM_CALL(checkVariableSize(type));
        reg = data.allocPermanent(typeLibrary.dataSize(type));
        data.initData(reg, type, typeLibrary);
        VM_STEP_OR_INTERRUPTED(1);
    }
    H(OP_DATA_READ) VM_CALL(dataRead(e->type)); VM_STEP(1);
    H(OP_DATA_RESET) dataReadPosition = e->a; VM_STEP(1);
    H(OP_SAVE_PARAM)
        if (!hasParamRoom()) VM_FAIL(ERR_OUT_OF_FUNCTION_MEMORY);
        reg = saveParam(e->a, e->type, reg);
        if (e->type == VTP_STRING) VM_STEP_OR_INTERRUPTED(1);
        VM_STEP(1);
    H(OP_SAVE_PARAM_PTR) frames.back().localVarAddresses[size_t(e->a)] = reg; VM_STEP(1);
    H(OP_COPY_USER_STACK) VM_CALL(copyToUserStack(typeTable[size_t(e->a)])); VM_STEP_OR_INTERRUPTED(1);
    H(OP_MOVE_TEMP) VM_CALL(moveToTemp(typeTable[size_t(e->a)])); VM_STEP_OR_INTERRUPTED(1);
    H(OP_CHECK_PTR)
        if (!checkPointerScope(reg2, reg)) VM_FAIL(ERR_POINTER_SCOPE);
        VM_STEP(1);
    H(OP_CHECK_PTRS)
        if (!checkPointersInside(reg, typeTable[size_t(e->a)], reg2)) VM_FAIL(ERR_POINTER_SCOPE);
        VM_STEP_OR_INTERRUPTED(1);
    H(OP_REG_DESTRUCTOR) registerDestructor(reg, e->a); VM_STEP(1);
    H(OP_SWAP) {
        const int32_t word = reg;
        reg = reg2;
        reg2 = word;
        regString.swap(reg2String);
        VM_STEP(1);
    }
    H(OP_COND_TIMESHARE)
        if (framePresented) {
            VM_SYNC;
            ++ip;
            goto done;
        }
        VM_STEP(1);

        // ---- flow and call ----
    H(OP_JUMP) VM_JUMP(e->a);
    H(OP_JUMP_TRUE)
        if (reg != 0) VM_JUMP(e->a);
        VM_STEP(1);
    H(OP_JUMP_FALSE)
        if (reg == 0) VM_JUMP(e->a);
        VM_STEP(1);
    H(OP_CALL_FUNC)
        if (uint32_t(e->a) >= standardFunctions.size()) VM_FAIL(ERR_INVALID_OPCODE);
        VM_SYNC;
        standardFunctions[size_t(e->a)](*this);
        if (error) goto done;
        VM_AFTER_CALL_OUT;
        ip += 1;
        VM_RESUME_AT_IP_OR_INTERRUPTED;
    H(OP_CALL_DLL)
        VM_SYNC;
        callLibraryFunction(e->a);
        if (error) goto done;
        VM_AFTER_CALL_OUT;
        ip += 1;
        VM_RESUME_AT_IP_OR_INTERRUPTED;
    H(OP_CALL) VM_CALL(pushGosubFrame()); VM_JUMP(e->a);
    H(OP_CREATE_USER_FRAME)
        if (frames.size() >= size_t(VM_MAX_FRAMES)) VM_FAIL(ERR_STACK_OVERFLOW);
        openFunctionFrame(e->a);
        VM_STEP(1);
    // The frame work reads and changes neither the registers nor the value stack: only ip is
    // written back for it.
    H(OP_CALL_USER_FUNC)
        ip = int32_t(e - form);
        callUserFunc();
        VM_RESUME_AT_IP;
    H(OP_RETURN) VM_CALL(returnFromGosub()); VM_RESUME_AT_IP;
    H(OP_RETURN_USER_FUNC)
        returnUserFunc(e->a != 0);
        VM_RESUME_AT_IP_OR_INTERRUPTED;
    H(OP_NO_VALUE_RETURNED) VM_FAIL(ERR_NO_VALUE_RETURNED);
    H(OP_BINDCODE) currentCodeBlock = reg; VM_STEP(1);
    H(OP_EXEC) VM_CALL(execCodeBlock()); VM_RESUME_AT_IP;
    H(OP_CREATE_RUNTIME_FRAME) VM_CALL(createRuntimeFrame(e->a)); VM_STEP(1);
    H(OP_STOP) VM_END_SLICE;
    H(OP_CREATE_FUNC_PTR_FRAME) VM_CALL(createFuncPtrFrame()); VM_STEP(1);
    H(OP_CHECK_FUNC_PTR) VM_CALL(checkFuncPtr(e->a)); VM_STEP(1);

        // ---- arithmetic ----
    H(OP_OP_NEG)
        if (e->type == VTP_INT)
            reg = wrap(0u - uint32_t(reg));
        else if (e->type == VTP_REAL)
            reg = wrap(uint32_t(reg) ^ 0x80000000u);
        else
            VM_FAIL(ERR_BAD_OPERATOR);
        VM_STEP(1);
    H(OP_OP_PLUS)
        if (e->type == VTP_INT)
            reg = operate_INT_PLUS(reg2, reg);
        else if (e->type == VTP_REAL)
            reg = operate_REAL_PLUS(reg2, reg);
        else if (e->type == VTP_STRING) {
            if (!strings.fits(reg2String.size() + regString.size())) VM_FAIL(ERR_STRING_TOO_LONG);
            // The left operand grows in place and the registers trade texts: a text built by
            // appending is not copied whole at every +. reg2String is left the right operand.
            reg2String.append(regString);
            regString.swap(reg2String);
            VM_STEP_OR_INTERRUPTED(1);
        } else {
            VM_FAIL(ERR_BAD_OPERATOR);
        }
        VM_STEP(1);
// An INT and REAL operator without a STRING form.
#define VM_NUMERIC(opcode, name)                                 \
    H(opcode)                                                    \
        if (e->type == VTP_INT)                                  \
            reg = operate_INT_##name(reg2, reg);                 \
        else if (e->type == VTP_REAL)                            \
            reg = operate_REAL_##name(reg2, reg);                \
        else                                                     \
            VM_FAIL(ERR_BAD_OPERATOR);                           \
        VM_STEP(1);
    VM_NUMERIC(OP_OP_MINUS, MINUS)
    VM_NUMERIC(OP_OP_TIMES, TIMES)
#undef VM_NUMERIC
    H(OP_OP_DIV)
        if (e->type == VTP_INT) {
            if (reg == 0) {
                VM_SYNC;
                throw vmArithmeticFault();
            }
            // By -1 the wrapping negation: the most negative INT divided by -1 is itself, as
            // every other INT overflow wraps, and the division's trap is never reached.
            reg = reg == -1 ? wrap(0u - uint32_t(reg2)) : operate_INT_DIV(reg2, reg);
        } else if (e->type == VTP_REAL) {
            reg = operate_REAL_DIV(reg2, reg);
        } else {
            VM_FAIL(ERR_BAD_OPERATOR);
        }
        VM_STEP(1);
    H(OP_OP_MOD)
        if (e->type != VTP_INT) VM_FAIL(ERR_BAD_OPERATOR);
        if (reg == 0) {
            VM_SYNC;
            throw vmArithmeticFault();
        }
        reg = reg == -1 ? 0 : operate_INT_MOD(reg2, reg);  // every remainder by -1 is 0
        VM_STEP(1);

        // ---- logic and comparison ----
    H(OP_OP_NOT)
        if (e->type != VTP_INT) VM_FAIL(ERR_BAD_OPERATOR);
        reg = truth(reg == 0);
        VM_STEP(1);
#define VM_COMPARE(opcode, name, op)                                      \
    H(opcode)                                                             \
        if (e->type == VTP_INT)                                           \
            reg = operate_INT_##name(reg2, reg);                          \
        else if (e->type == VTP_REAL)                                     \
            reg = operate_REAL_##name(reg2, reg);                         \
        else if (e->type == VTP_STRING) {                                 \
            reg = truth(reg2String.compare(regString) op 0);              \
            VM_STEP_OR_INTERRUPTED(1);                                    \
        } else                                                            \
            VM_FAIL(ERR_BAD_OPERATOR);                                    \
        VM_STEP(1);
    VM_COMPARE(OP_OP_EQUAL, EQUAL, ==)
    VM_COMPARE(OP_OP_NOT_EQUAL, NOT_EQUAL, !=)
    VM_COMPARE(OP_OP_GREATER, GREATER, >)
    VM_COMPARE(OP_OP_GREATER_EQUAL, GREATER_EQUAL, >=)
    VM_COMPARE(OP_OP_LESS, LESS, <)
    VM_COMPARE(OP_OP_LESS_EQUAL, LESS_EQUAL, <=)
#undef VM_COMPARE
    H(OP_OP_AND) reg = operate_AND(reg2, reg); VM_STEP(1);
    H(OP_OP_OR) reg = operate_OR(reg2, reg); VM_STEP(1);
    H(OP_OP_XOR) reg = operate_XOR(reg2, reg); VM_STEP(1);

        // ---- conversions ----
    H(OP_CONV_INT_REAL) reg = asWord(float(reg)); VM_STEP(1);
    H(OP_CONV_INT_STRING) intText(regString, reg); VM_STEP(1);
    H(OP_CONV_REAL_STRING) regString = realToString(asReal(reg)); VM_STEP(1);
    H(OP_CONV_REAL_INT) reg = realToInt(asReal(reg)); VM_STEP(1);
    H(OP_CONV_INT_REAL2) reg2 = asWord(float(reg2)); VM_STEP(1);
    H(OP_CONV_INT_STRING2) intText(reg2String, reg2); VM_STEP(1);
    H(OP_CONV_REAL_STRING2) reg2String = realToString(asReal(reg2)); VM_STEP(1);
    H(OP_CONV_REAL_INT2) reg2 = realToInt(asReal(reg2)); VM_STEP(1);

        // ---- program control ----
    H(OP_RUN)
        // Evaluation code runs on top of a paused program: restarting would pull the
        // program out from under it.
        if (!VM_STACK_EMPTY || outstandingSavedStates > 0) VM_FAIL(ERR_RUN_IN_DYNAMIC_CODE);
        VM_SYNC;
        restart();
        restartLibraries();
        goto done;
    H(OP_BREAKPT)
        stopped = true;
        VM_END_SLICE;

        // ---- fused forms (vm/fusedforms.def) ----
        // Each reads what its sequence reads, checks first every condition under which one
        // of its instructions would fail, and then leaves the registers, the value stack and
        // memory as the sequence does. The intermediate values it skips cannot be seen: a
        // slice never ends inside it.
#define VM_LOCAL(index) frames[size_t(currentFrame)].localVarAddresses[size_t(index)]
#define VM_WORD(address) data.words[size_t(address)]

// One variable's value or address into reg, pushed or not.
#define VM_FORM_VARIABLE(name, VARIABLE, value, pushed) \
    VM_FUSED(name) {                                    \
        const int32_t address = VARIABLE(e->a);         \
        if (address == 0) VM_PLAIN;                     \
        reg = value;                                    \
        if (pushed) VM_PUSH(reg);                       \
        VM_FUSED_DONE(name);                            \
    }
    VM_FORM_VARIABLE(GLOBAL, VM_GLOBAL, VM_WORD(address), false)
    VM_FORM_VARIABLE(LOCAL, VM_LOCAL, VM_WORD(address), false)
    VM_FORM_VARIABLE(PUSH_GLOBAL, VM_GLOBAL, VM_WORD(address), true)
    VM_FORM_VARIABLE(PUSH_LOCAL, VM_LOCAL, VM_WORD(address), true)
    VM_FORM_VARIABLE(PUSH_GLOBAL_ADDRESS, VM_GLOBAL, address, true)
    VM_FORM_VARIABLE(PUSH_LOCAL_ADDRESS, VM_LOCAL, address, true)
#undef VM_FORM_VARIABLE
    VM_FUSED(PUSH_CONST) {
        reg = e->a;
        VM_PUSH(e->a);
        VM_FUSED_DONE(PUSH_CONST);
    }
    VM_FUSED(PUSH_ADDRESS_AND_GLOBAL) {
        const int32_t target = VM_GLOBAL(e->a), source = VM_GLOBAL(e->b);
        if (target == 0 || source == 0) VM_PLAIN;
        reg = VM_WORD(source);
        VM_PUSH(target);
        VM_PUSH(reg);
        VM_FUSED_DONE(PUSH_ADDRESS_AND_GLOBAL);
    }

    VM_FUSED(SAVE_POPPED) {
        if (VM_STACK_EMPTY || sp[-1] <= 0) VM_PLAIN;
        reg2 = *--sp;
        VM_WORD(reg2) = reg;
        VM_FUSED_DONE(SAVE_POPPED);
    }
    VM_FUSED(SAVE_CONST) {
        if (reg <= 0) VM_PLAIN;
        reg2 = reg;
        reg = e->b;
        VM_WORD(reg2) = reg;
        VM_FUSED_DONE(SAVE_CONST);
    }
    VM_FUSED(ASSIGN_GLOBAL_CONST) {
        const int32_t target = VM_GLOBAL(e->a);
        if (target <= 0) VM_PLAIN;
        reg2 = target;
        reg = e->b;
        VM_WORD(target) = reg;
        VM_FUSED_DONE(ASSIGN_GLOBAL_CONST);
    }
    VM_FUSED(ASSIGN_GLOBAL_GLOBAL) {
        const int32_t target = VM_GLOBAL(e->a), source = VM_GLOBAL(e->b);
        if (target <= 0 || source == 0) VM_PLAIN;
        reg2 = target;
        reg = VM_WORD(source);
        VM_WORD(target) = reg;
        VM_FUSED_DONE(ASSIGN_GLOBAL_GLOBAL);
    }

// The left operand of a string operator moved from S to S2; the plain run's push would fail
// on a text the store has no room for, and its load on a global not DIMmed.
#define VM_STRING_TO_S2(address)                                            \
    if (address == 0 || !strings.fits(regString.size())) VM_PLAIN;          \
    reg2String.swap(regString)
    VM_FUSED(STRING_AND_CONST) {
        VM_STRING_TO_S2(1);
        regString = stringConstants[size_t(e->b)];
        VM_FUSED_DONE(STRING_AND_CONST);
    }
    VM_FUSED(STRING_AND_GLOBAL_STRING) {
        const int32_t address = VM_GLOBAL(e->b);
        // A slot that is not in use would be the one the plain run's push takes.
        const int32_t slot = address == 0 ? 0 : VM_WORD(address);
        if (slot != 0 && !strings.isValid(slot)) VM_PLAIN;
        VM_STRING_TO_S2(address);
        reg = address;
        regString = strings.text(slot);
        left -= length_STRING_AND_GLOBAL_STRING;  // a copy that grows with the string
        VM_STEP_OR_INTERRUPTED(length_STRING_AND_GLOBAL_STRING);
    }
    VM_FUSED(STRING_AND_GLOBAL_INT_TEXT) {
        const int32_t address = VM_GLOBAL(e->b);
        VM_STRING_TO_S2(address);
        reg = VM_WORD(address);
        intText(regString, reg);
        VM_FUSED_DONE(STRING_AND_GLOBAL_INT_TEXT);
    }
    VM_FUSED(STRING_AND_GLOBAL_REAL_TEXT) {
        const int32_t address = VM_GLOBAL(e->b);
        VM_STRING_TO_S2(address);
        reg = VM_WORD(address);
        regString = realToString(asReal(reg));
        VM_FUSED_DONE(STRING_AND_GLOBAL_REAL_TEXT);
    }
#undef VM_STRING_TO_S2

// The address of element G(b) of global array a, or the plain run when a check fails.
#define VM_GLOBAL_ELEMENT(element)                                                        \
    const int32_t array = VM_GLOBAL(e->a), indexAddress = VM_GLOBAL(e->b);               \
    if (array == 0 || indexAddress == 0) VM_PLAIN;                                       \
    const int32_t index = VM_WORD(indexAddress);                                         \
    if (index < 0 || index >= VM_WORD(array)) VM_PLAIN;                                  \
    const int32_t element = int32_t(int64_t(array) + 2 + int64_t(index) * VM_WORD(array + 1))
    VM_FUSED(GLOBAL_ELEMENT) {
        VM_GLOBAL_ELEMENT(element);
        reg2 = array;
        reg = element;
        VM_FUSED_DONE(GLOBAL_ELEMENT);
    }
    VM_FUSED(GLOBAL_ELEMENT_VALUE) {
        VM_GLOBAL_ELEMENT(element);
        if (element == 0) VM_PLAIN;
        reg2 = array;
        reg = VM_WORD(element);
        VM_FUSED_DONE(GLOBAL_ELEMENT_VALUE);
    }
#undef VM_GLOBAL_ELEMENT

// Operator forms: one handler per operator row of the form's class (vm/fusedoperators.h),
// expanded from the form's row of vm/fusedforms.def. Each fetches its operands l and r,
// leaving for the plain run when a load would fail or the row's fails holds, and finishes
// as the sequence does: reg2 the left operand, reg the result.
#define VM_OPERATE_OR_PLAIN(name, fails) \
    if (fails) VM_PLAIN;                 \
    reg2 = l;                            \
    reg = operate_##name(l, r)

#define VM_FORM_REG_OP_CONST(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                  \
        const int32_t l = reg, r = e->b;                                    \
        VM_OPERATE_OR_PLAIN(name, fails);                                   \
        VM_FUSED_DONE(F);                                                   \
    }
// reg op a variable; VARIABLE is VM_GLOBAL or VM_LOCAL, here and below.
#define VM_FORM_REG_OP_VARIABLE(VARIABLE, F, name, fails) \
    VM_FUSED_OP(F, name) {                               \
        const int32_t y = VARIABLE(e->b);                \
        if (y == 0) VM_PLAIN;                            \
        const int32_t l = reg, r = VM_WORD(y);           \
        VM_OPERATE_OR_PLAIN(name, fails);                \
        VM_FUSED_DONE(F);                                \
    }
#define VM_FORM_REG_OP_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_REG_OP_VARIABLE(VM_GLOBAL, F, name, fails)
#define VM_FORM_REG_OP_LOCAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_REG_OP_VARIABLE(VM_LOCAL, F, name, fails)
#define VM_FORM_POPPED_OP_REG(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                   \
        if (VM_STACK_EMPTY) VM_PLAIN;                                        \
        const int32_t l = sp[-1], r = reg;                                   \
        VM_OPERATE_OR_PLAIN(name, fails);                                    \
        --sp;                                                                \
        VM_FUSED_DONE(F);                                                    \
    }
#define VM_FORM_VARIABLE_OP_CONST(VARIABLE, F, name, fails) \
    VM_FUSED_OP(F, name) {                                 \
        const int32_t x = VARIABLE(e->a);                  \
        if (x == 0) VM_PLAIN;                              \
        const int32_t l = VM_WORD(x), r = e->b;            \
        VM_OPERATE_OR_PLAIN(name, fails);                  \
        VM_FUSED_DONE(F);                                  \
    }
#define VM_FORM_VARIABLE_OP_VARIABLE(VARIABLE, F, name, fails) \
    VM_FUSED_OP(F, name) {                                     \
        const int32_t x = VARIABLE(e->a), y = VARIABLE(e->b);  \
        if (x == 0 || y == 0) VM_PLAIN;                        \
        const int32_t l = VM_WORD(x), r = VM_WORD(y);          \
        VM_OPERATE_OR_PLAIN(name, fails);                      \
        VM_FUSED_DONE(F);                                      \
    }
#define VM_FORM_GLOBAL_OP_CONST(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_VARIABLE_OP_CONST(VM_GLOBAL, F, name, fails)
#define VM_FORM_LOCAL_OP_CONST(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_VARIABLE_OP_CONST(VM_LOCAL, F, name, fails)
#define VM_FORM_GLOBAL_OP_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_VARIABLE_OP_VARIABLE(VM_GLOBAL, F, name, fails)
#define VM_FORM_LOCAL_OP_LOCAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_VARIABLE_OP_VARIABLE(VM_LOCAL, F, name, fails)
#define VM_FORM_CONST_OP_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                     \
        const int32_t y = VM_GLOBAL(e->b);                                     \
        if (y == 0) VM_PLAIN;                                                  \
        const int32_t l = e->a, r = VM_WORD(y);                                \
        VM_OPERATE_OR_PLAIN(name, fails);                                      \
        VM_FUSED_DONE(F);                                                      \
    }
// A value pushed before an operator on two operands: every load is checked before anything
// changes. VM_LOADED names the address of a global, leaving for the plain run when it is 0.
#define VM_LOADED(address, operand)                \
    const int32_t address = VM_GLOBAL(operand);    \
    if (address == 0) VM_PLAIN
#define VM_PUSH_THEN_OPERATE(F, name, fails, loads, pushedValue, left, right) \
    VM_FUSED_OP(F, name) {                                                   \
        loads;                                                               \
        const int32_t pushed = pushedValue, l = left, r = right;             \
        VM_OPERATE_OR_PLAIN(name, fails);                                    \
        VM_PUSH(pushed);                                                     \
        VM_FUSED_DONE(F);                                                    \
    }
#define VM_FORM_PUSH_GLOBAL_OP_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_PUSH_THEN_OPERATE(F, name, fails, VM_LOADED(x, e->b); VM_LOADED(y, e->c), reg, VM_WORD(x), VM_WORD(y))
#define VM_FORM_PUSH_GLOBAL_OP_CONST(F, name, opcode, type, typeRead, fails, result) \
    VM_PUSH_THEN_OPERATE(F, name, fails, VM_LOADED(y, e->b), reg, VM_WORD(y), e->c)
#define VM_FORM_PUSH_GLOBAL_AND_GLOBAL_OP_CONST(F, name, opcode, type, typeRead, fails, result) \
    VM_PUSH_THEN_OPERATE(F, name, fails, VM_LOADED(x, e->a); VM_LOADED(y, e->b), VM_WORD(x), VM_WORD(y), e->c)
// The first operator on the right of an assignment, the target's address pushed before it.
#define VM_FORM_PUSH_ADDRESS_AND_GLOBAL_OP_GLOBAL(F, name, opcode, type, typeRead, fails, result)           \
    VM_PUSH_THEN_OPERATE(F, name, fails, VM_LOADED(target, e->a); VM_LOADED(x, e->b); VM_LOADED(y, e->c), \
                         target, VM_WORD(x), VM_WORD(y))
#define VM_FORM_PUSH_ADDRESS_AND_CONST_OP_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_PUSH_THEN_OPERATE(F, name, fails, VM_LOADED(target, e->a); VM_LOADED(y, e->c), target, e->b, VM_WORD(y))

// Operators that end an assignment: the target address is popped and the result stored.
#define VM_FORM_POPPED_OP_REG_SAVE(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                        \
        if (sp - valueStack.values.first < 2 || sp[-2] <= 0) VM_PLAIN;            \
        const int32_t l = sp[-1], r = reg, target = sp[-2];                       \
        VM_OPERATE_OR_PLAIN(name, fails);                                         \
        sp -= 2;                                                                  \
        reg2 = target;                                                            \
        VM_WORD(target) = reg;                                                    \
        VM_FUSED_DONE(F);                                                         \
    }
#define VM_FORM_REG_OP_GLOBAL_SAVE(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                        \
        const int32_t y = VM_GLOBAL(e->b);                                        \
        if (y == 0 || VM_STACK_EMPTY || sp[-1] <= 0) VM_PLAIN;                    \
        const int32_t l = reg, r = VM_WORD(y), target = sp[-1];                   \
        VM_OPERATE_OR_PLAIN(name, fails);                                         \
        --sp;                                                                     \
        reg2 = target;                                                            \
        VM_WORD(target) = reg;                                                    \
        VM_FUSED_DONE(F);                                                         \
    }
#define VM_FORM_UPDATE_GLOBAL_BY_CONST(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                            \
        const int32_t x = VM_GLOBAL(e->a);                                            \
        if (x <= 0) VM_PLAIN;                                                         \
        const int32_t l = VM_WORD(x), r = e->b;                                       \
        VM_OPERATE_OR_PLAIN(name, fails);                                             \
        reg2 = x;                                                                     \
        VM_WORD(x) = reg;                                                             \
        VM_FUSED_DONE(F);                                                             \
    }
#define VM_FORM_UPDATE_GLOBAL_BY_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                             \
        const int32_t x = VM_GLOBAL(e->a), y = VM_GLOBAL(e->b);                        \
        if (x <= 0 || y == 0) VM_PLAIN;                                                \
        const int32_t l = VM_WORD(x), r = VM_WORD(y);                                  \
        VM_OPERATE_OR_PLAIN(name, fails);                                              \
        reg2 = x;                                                                      \
        VM_WORD(x) = reg;                                                              \
        VM_FUSED_DONE(F);                                                              \
    }

// Conditions and loop steps: the last instruction jumps.
#define VM_FORM_REG_OP_CONST_JUMP_FALSE(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                             \
        const int32_t l = reg, r = e->b;                                               \
        VM_OPERATE_OR_PLAIN(name, fails);                                              \
        VM_FUSED_BRANCH(F, reg == 0, e->c);                                            \
    }
#define VM_FORM_POPPED_OP_REG_JUMP_FALSE(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                              \
        if (VM_STACK_EMPTY) VM_PLAIN;                                                   \
        const int32_t l = sp[-1], r = reg;                                              \
        VM_OPERATE_OR_PLAIN(name, fails);                                               \
        --sp;                                                                           \
        VM_FUSED_BRANCH(F, reg == 0, e->b);                                             \
    }
#define VM_FORM_VARIABLE_OP_CONST_JUMP_FALSE(VARIABLE, F, name, fails) \
    VM_FUSED_OP(F, name) {                                            \
        const int32_t x = VARIABLE(e->a);                             \
        if (x == 0) VM_PLAIN;                                         \
        const int32_t l = VM_WORD(x), r = e->b;                       \
        VM_OPERATE_OR_PLAIN(name, fails);                             \
        VM_FUSED_BRANCH(F, reg == 0, e->c);                           \
    }
#define VM_FORM_GLOBAL_OP_CONST_JUMP_FALSE(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_VARIABLE_OP_CONST_JUMP_FALSE(VM_GLOBAL, F, name, fails)
#define VM_FORM_LOCAL_OP_CONST_JUMP_FALSE(F, name, opcode, type, typeRead, fails, result) \
    VM_FORM_VARIABLE_OP_CONST_JUMP_FALSE(VM_LOCAL, F, name, fails)
#define VM_FORM_STEP_GLOBAL(F, name, opcode, type, typeRead, fails, result) \
    VM_FUSED_OP(F, name) {                                                 \
        const int32_t x = VM_GLOBAL(e->a);                                 \
        if (x <= 0) VM_PLAIN;                                              \
        const int32_t l = VM_WORD(x), r = e->b;                            \
        VM_OPERATE_OR_PLAIN(name, fails);                                  \
        reg2 = x;                                                          \
        VM_WORD(x) = reg;                                                  \
        VM_FUSED_BRANCH(F, true, e->c);                                    \
    }

#define FUSED(name, sequence, meaning)
#define FUSED_OP(name, operators, sequence, meaning) VM_FUSED_OPERATORS_##operators(VM_FORM_##name, name)
#include "vm/fusedforms.def"
#undef FUSED
#undef FUSED_OP
#undef VM_OPERATE_OR_PLAIN
#undef VM_LOADED
#undef VM_PUSH_THEN_OPERATE
#undef VM_GLOBAL
#undef VM_LOCAL
#undef VM_WORD
    } catch (const vmStringTooLong&) {  // the store refused a string the instruction made
        VM_SYNC;
        failure = ERR_STRING_TOO_LONG;
        goto failed;
    } catch (...) {  // an arithmetic fault, or an exception out of a library
        VM_WRITE_BACK;
        instructionsExecuted += uint64_t(int64_t(steps) - left);
        throw;
    }

sliceUsedUp:  // the instruction at e was not run
    ++left;
    VM_SYNC;
    countUsedUp = true;
    goto done;
interrupted:  // the instruction at e was not run; countUsedUp stays false
    VM_SYNC;
    goto done;
outside:  // ip lies outside the code: that instruction fails, when the count reaches it
    VM_WRITE_BACK;
    if (left <= 0) {
        countUsedUp = true;
        goto done;
    }
    --left;
    setError(vmRuntimeErrors[ERR_INVALID_OPCODE]);
    goto done;
failed:
    setError(vmRuntimeErrors[failure]);
done:
    instructionsExecuted += uint64_t(int64_t(steps) - left);
#undef VM_NEXT
#undef VM_COUNT
#undef VM_STEP
#undef VM_NEXT_OR_INTERRUPTED
#undef VM_STEP_OR_INTERRUPTED
#undef VM_RESUME_AT_IP_OR_INTERRUPTED
#undef VM_SYNC
#undef VM_RELOAD_STACK
#undef VM_RELOAD
#undef VM_WRITE_BACK
#undef VM_STACK_EMPTY
#undef VM_PUSH
#undef VM_RESUME_AT_IP
#undef VM_JUMP
#undef VM_FAIL
#undef VM_CALL
#undef VM_END_SLICE
#undef VM_AFTER_CALL_OUT
#undef H
#undef VM_PLAIN
#undef VM_FUSED
#undef VM_FUSED_OP
#undef VM_FUSED_DONE
#undef VM_FUSED_BRANCH
}

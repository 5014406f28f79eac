// The run form: what the run loop executes, derived from the code. One entry per instruction
// (and one past the end), with its operands decoded. An entry either runs its own instruction
// (a plain handler, one per opcode) or, where the code there starts one of the sequences of
// vm/fusedforms.def, a fused handler that does the work of the whole sequence at once. Every
// entry inside a sequence keeps its own plain or fused form, so a jump into the middle of a
// sequence runs on from there unchanged.
//
// The operand of a LOAD_VAR (its own entry's and one a fused form carries) is held as the byte
// offset of the variable's record, so that a handler reaches the global's address in one step.
//
// Entries are decoded when first run; a change of the code (vm/vmcode.h) sends the entries
// it may affect back to undecoded. A plain-only form decodes no fused handlers.
#pragma once

#include <cstdint>
#include "vm/fusedoperators.h"
#include "vm/vmcode.h"
#include "vm/vmrunentries.h"

// The handlers of the run loop: undecoded, one per opcode, the invalid opcode, the fused ones.
enum vmRunHandler : uint16_t {
    RH_UNDECODED,
#define OPCODE(number, name, meaning) RH_##name,
#include "vm/opcodes.def"
#undef OPCODE
    RH_INVALID,
#define VM_RUN_HANDLER_OP(F, name, opcode, type, typeRead, fails, result) RH_##F##_##name,
#define FUSED(name, sequence, meaning) RH_##name,
#define FUSED_OP(name, operators, sequence, meaning) VM_FUSED_OPERATORS_##operators(VM_RUN_HANDLER_OP, name)
#include "vm/fusedforms.def"
#undef FUSED
#undef FUSED_OP
#undef VM_RUN_HANDLER_OP
    RH_COUNT
};

// 16 bytes, so that an entry and its neighbours share cache lines. A value-initialised entry
// (all zero) is undecoded, so that growing the form is a plain clearing of memory.
struct vmRunEntry {
    uint16_t handler;  // RH_UNDECODED until decoded
    uint8_t plain;     // the handler of its own instruction, when the fused one cannot run
    int8_t type;       // its own instruction's type byte
    int32_t a;         // its own instruction's operand
    int32_t b, c;      // the operands a fused form reads further on
};
static_assert(RH_UNDECODED == 0, "a zeroed entry is undecoded");
static_assert(sizeof(vmRunEntry) == 16, "a run entry is 16 bytes");
static_assert(RH_INVALID < 256, "plain handlers fit the entry's plain byte");

class vmRunForm {
public:
    // The longest fused sequence: a change of instruction i can affect the entries from
    // i - (longestForm - 1) to i.
    static const size_t longestForm;

    vmRunEntries<vmRunEntry> entries;  // code size + 1: the last one is past the end
    bool plainOnly = false;           // the mode the entries were decoded in

    // Follows the code's changes since the last call (and a change of mode); the code forgets
    // them. Cheap when nothing changed; else proportional to the changed range.
    void follow(vmCode& code, bool plainOnlyMode);
    // Decodes the entry of instruction index (index == code size: the entry past the end).
    void decode(const vmCode& code, size_t index);

    // The handler a fused sequence starting at index would run, RH_UNDECODED when none
    // starts there (tests and the sequence counter).
    static uint16_t fusedHandlerAt(const vmCode& code, size_t index);
    // The number of instructions a handler covers: 1 for plain ones.
    static size_t handlerLength(uint16_t handler);
    // The form's name of a handler ("GLOBAL_OP_CONST_INT_PLUS"), or the opcode's name.
    static const char* handlerName(uint16_t handler);
};

// The run form: decoding entries, matching the fused sequences of vm/fusedforms.def, and
// following the code's changes.
#include "vm/vmrunform.h"

#include <algorithm>
#include <climits>
#include <array>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/debuglog.h"
#include "vm/vmopcodes.h"
#include "vm/vmvariables.h"
#include "vm/vmvaltype.h"

namespace {

// ---- the tables, from vm/opcodes.def, vm/fusedoperators.h and vm/fusedforms.def ----

struct OpcodeHandlers {
    std::array<uint8_t, 256> plain{};
    constexpr OpcodeHandlers() {
        // Every byte maps to RH_INVALID unless opcodes.def lists it, in which case it maps to RH_
        // followed by its name.
        for (uint8_t& h : plain) h = RH_INVALID;
#define OPCODE(number, name, meaning) plain[number] = RH_##name;
#include "vm/opcodes.def"
#undef OPCODE
    }
};
constexpr OpcodeHandlers opcodeHandlers;

struct Operator {
    uint8_t opcode;
    int8_t type;
    bool typeRead;
};

#define VM_OPERATOR_ROW(F, name, opcode, type, typeRead, fails, result) {opcode, type, typeRead},
const Operator anyOperators[] = {VM_FUSED_OPERATORS_ANY(VM_OPERATOR_ROW, )};
const Operator compareOperators[] = {VM_FUSED_OPERATORS_COMPARE(VM_OPERATOR_ROW, )};
const Operator additiveOperators[] = {VM_FUSED_OPERATORS_ADDITIVE(VM_OPERATOR_ROW, )};
#undef VM_OPERATOR_ROW

struct OperatorClass {
    const Operator* rows;
    size_t count;
};
constexpr OperatorClass operatorClassANY{anyOperators, sizeof anyOperators / sizeof anyOperators[0]};
constexpr OperatorClass operatorClassCOMPARE{compareOperators, sizeof compareOperators / sizeof compareOperators[0]};
constexpr OperatorClass operatorClassADDITIVE{additiveOperators,
                                              sizeof additiveOperators / sizeof additiveOperators[0]};

// The handlers of a form's operator variants are consecutive from firstHandler: variant v is
// firstHandler + v, in the order of its operator class.
struct FormRow {
    uint16_t firstHandler;
    const OperatorClass* operators;  // null for a form without an operator
    const char* sequence;
};

constexpr uint16_t firstOf(std::initializer_list<uint16_t> handlers) { return *handlers.begin(); }

// FUSED_OP expands the class's operators into RH_<form>_<operator> names and keeps the first,
// which firstOf returns.
#define VM_OPERATOR_HANDLER(F, name, opcode, type, typeRead, fails, result) RH_##F##_##name,
#define FUSED(name, sequence, meaning) {RH_##name, nullptr, sequence},
#define FUSED_OP(name, operators, sequence, meaning) \
    {firstOf({VM_FUSED_OPERATORS_##operators(VM_OPERATOR_HANDLER, name)}), &operatorClass##operators, sequence},
const FormRow formRows[] = {
#include "vm/fusedforms.def"
};
#undef FUSED
#undef FUSED_OP
#undef VM_OPERATOR_HANDLER

// Handler names, in the order of vmRunHandler.
#define VM_OPERATOR_NAME(F, name, opcode, type, typeRead, fails, result) #F "_" #name,
#define OPCODE(number, name, meaning) #name,
#define FUSED(name, sequence, meaning) #name,
#define FUSED_OP(name, operators, sequence, meaning) VM_FUSED_OPERATORS_##operators(VM_OPERATOR_NAME, name)
// Indexed by handler number, so the list order (UNDECODED, the opcodes, INVALID, then the fused
// handlers) must match vmRunHandler; the assertion below checks only the count.
const char* const handlerNames[] = {
    "UNDECODED",
#include "vm/opcodes.def"
    "INVALID",
#include "vm/fusedforms.def"
};
#undef OPCODE
#undef FUSED
#undef FUSED_OP
#undef VM_OPERATOR_NAME
static_assert(sizeof handlerNames / sizeof handlerNames[0] == RH_COUNT, "a name for every handler");

// ---- the sequences, parsed once ----

enum class TypeRule : uint8_t { Any, Word, String };

struct Step {
    uint8_t opcode = 0;  // 0 with isOperator: the form's operator
    bool isOperator = false;
    TypeRule type = TypeRule::Any;
    bool sameAsFirst = false;  // "=a"
    // Set only after parsing; the step's operand goes into entry.b or entry.c.
    bool carriesOperand = false;
};

struct Form {
    const FormRow* row;
    std::vector<Step> steps;
};

// The opcodes whose operand a fused form reads (loads and jumps); the others carry none.
bool carriesOperand(uint8_t opcode) {
    switch (opcode) {
    case OP_LOAD_CONST:
    case OP_LOAD_VAR:
    case OP_LOAD_LOCAL_VAR:
    case OP_ADD_CONST:
    case OP_JUMP:
    case OP_JUMP_TRUE:
    case OP_JUMP_FALSE: return true;
    default: return false;
    }
}

bool isJump(uint8_t opcode) { return opcode == OP_JUMP || opcode == OP_JUMP_TRUE || opcode == OP_JUMP_FALSE; }

// Compares past the first three characters of each name, the OP_ prefix, so OP_LOAD_VAR answers to
// LOAD_VAR. A name that is none aborts, and since longestForm is initialized from forms(), that
// happens during its dynamic initialization.
uint8_t opcodeNamed(const std::string& name) {
    for (int i = 0; i < 256; ++i)
        if (const char* n = opcodeName(uint8_t(i)); n && name == n + 3) return uint8_t(i);
    debugOutputError("fused form names an unknown opcode: " + name);
    std::abort();
}

// Suffixes are erased from where they begin to the end, so =a must come last: LOAD_VAR.w=a gives
// sameAsFirst, Word and LOAD_VAR, while LOAD_VAR=a.w would lose its .w.
Step parseStep(std::string token) {
    Step step;
    if (token == "op") {
        step.isOperator = true;
        return step;
    }
    if (size_t at = token.find("=a"); at != std::string::npos) {
        step.sameAsFirst = true;
        token.erase(at);
    }
    if (size_t at = token.find(".w"); at != std::string::npos) {
        step.type = TypeRule::Word;
        token.erase(at);
    }
    if (size_t at = token.find(".s"); at != std::string::npos) {
        step.type = TypeRule::String;
        token.erase(at);
    }
    step.opcode = opcodeNamed(token);
    return step;
}

struct Forms {
    std::vector<Form> all;
    std::array<std::vector<const Form*>, 256> byFirstOpcode;  // longest first
    std::vector<uint8_t> lengths;                             // by handler
    size_t longest = 1;

    Forms() : lengths(RH_COUNT, 1) {
        for (const FormRow& row : formRows) {
            Form form{&row, {}};
            std::string sequence = row.sequence;
            // Splits on single spaces; empty tokens from doubled spaces are skipped.
            for (size_t at = 0; at < sequence.size();) {
                size_t end = sequence.find(' ', at);
                if (end == std::string::npos) end = sequence.size();
                if (end > at) form.steps.push_back(parseStep(sequence.substr(at, end - at)));
                at = end + 1;
            }
            // The first step's operand stays in entry.a, and a step equal to the first or an
            // operator adds nothing, so only the other steps take an extra operand slot.
            for (size_t k = 1; k < form.steps.size(); ++k)
                form.steps[k].carriesOperand = !form.steps[k].isOperator && !form.steps[k].sameAsFirst &&
                                               carriesOperand(form.steps[k].opcode);
            longest = std::max(longest, form.steps.size());
            all.push_back(std::move(form));
        }
        for (const Form& form : all) {
            const Step& first = form.steps.front();
            // A form opening with its operator is listed under every opcode of its operator class.
            for (int opcode = 0; opcode < 256; ++opcode)
                if (first.isOperator ? isOperatorOf(form, uint8_t(opcode)) : first.opcode == opcode)
                    byFirstOpcode[size_t(opcode)].push_back(&form);
            size_t variants = form.row->operators ? form.row->operators->count : 1;
            // Every operator variant gets the form's length; handlers that no form names keep 1.
            for (size_t v = 0; v < variants; ++v) lengths[form.row->firstHandler + v] = uint8_t(form.steps.size());
        }
        // Longest first, so decode tries the longest sequence before any shorter one sharing its
        // start; stable, so equal lengths keep the order of fusedforms.def.
        for (auto& list : byFirstOpcode)
            std::stable_sort(list.begin(), list.end(),
                             [](const Form* x, const Form* y) { return x->steps.size() > y->steps.size(); });
    }

    static bool isOperatorOf(const Form& form, uint8_t opcode) {
        if (!form.row->operators) return false;
        for (size_t k = 0; k < form.row->operators->count; ++k)
            if (form.row->operators->rows[k].opcode == opcode) return true;
        return false;
    }
};

const Forms& forms() {
    static const Forms table;
    return table;
}

// Whether the instruction's type takes the word path of its opcode.
bool worksOnWord(const vmInstruction& i) {
    switch (i.opcode) {
    case OP_DEREF:
    // DEREF and SAVE take the word path only for INT, REAL and FUNC_PTR; other opcodes take it for
    // any type but STRING.
    case OP_SAVE: return i.type == VTP_INT || i.type == VTP_REAL || i.type == VTP_FUNC_PTR;
    default: return i.type != VTP_STRING;
    }
}

// A LOAD_VAR operand as the run form holds it: the byte offset of the variable's record.
// false for an index no record can have (the compiler emits none).
bool globalOffset(int32_t index, int32_t& offset) {
    // The bound keeps index * sizeof(vmVariable) within INT32_MAX, so the offset cannot overflow.
    if (index < 0 || size_t(index) > size_t(INT32_MAX) / sizeof(vmVariable)) return false;
    offset = int32_t(size_t(index) * sizeof(vmVariable));
    return true;
}

// Matches form at index; on success the handler and the extra operands.
bool matches(const Form& form, const vmCode& code, size_t index, uint16_t& handler, int32_t operands[2]) {
    const size_t n = form.steps.size();
    // Fewer than n instructions left from index cannot hold the form.
    if (code.size() - index < n) return false;
    const int32_t first = code[index].operand;
    size_t variant = 0, nextOperand = 0;
    for (size_t k = 0; k < n; ++k) {
        const Step& step = form.steps[k];
        const vmInstruction& i = code[index + k];
        if (step.isOperator) {
            const OperatorClass& ops = *form.row->operators;
            size_t v = 0;
            // Takes the first row with this opcode whose type, when the row reads it, also
            // matches; its position is the variant.
            while (v < ops.count && !(ops.rows[v].opcode == i.opcode && (!ops.rows[v].typeRead || ops.rows[v].type == i.type)))
                ++v;
            if (v == ops.count) return false;
            variant = v;
            continue;
        }
        if (i.opcode != step.opcode) return false;
        if (step.type == TypeRule::Word && !worksOnWord(i)) return false;
        if (step.type == TypeRule::String && i.type != VTP_STRING) return false;
        if (step.sameAsFirst && i.operand != first) return false;
        // A jump out of the code is left to the plain handler, which fails there.
        if (isJump(i.opcode) && (i.operand < 0 || size_t(i.operand) > code.size())) return false;
        if (step.carriesOperand) {
            // A form carrying more than two operands has no room in b and c and never matches.
            if (nextOperand == 2) return false;
            int32_t& operand = operands[nextOperand++];
            operand = i.operand;
            // LOAD_VAR operands are stored as byte offsets, as in decode.
            if (i.opcode == OP_LOAD_VAR && !globalOffset(i.operand, operand)) return false;
        }
    }
    // Written only on success; a failed match leaves the caller's handler as it was.
    handler = uint16_t(form.row->firstHandler + variant);
    return true;
}

}  // namespace

// Initializing this during the file's static initialization builds the forms table then.
const size_t vmRunForm::longestForm = forms().longest;

void vmRunForm::decode(const vmCode& code, size_t index) {
    vmRunEntry& entry = entries[index];
    // Starts from a zeroed entry so fields from an earlier decoding never survive.
    entry = vmRunEntry();
    // The extra entry at code.size(), after the last instruction, decodes to RH_INVALID.
    if (index >= code.size()) {
        entry.handler = entry.plain = RH_INVALID;
        return;
    }
    const vmInstruction& i = code[index];
    entry.plain = opcodeHandlers.plain[i.opcode];
    entry.handler = entry.plain;
    entry.type = i.type;
    entry.a = i.operand;
    // A LOAD_VAR whose index gives no offset is invalid and never fused.
    if (i.opcode == OP_LOAD_VAR && !globalOffset(i.operand, entry.a)) {
        entry.handler = entry.plain = RH_INVALID;
        return;
    }
    if (plainOnly) return;
    int32_t operands[2] = {0, 0};
    // Forms run longest first and the first match wins, its handler replacing the plain one;
    // entry.plain keeps the single-instruction handler.
    for (const Form* form : forms().byFirstOpcode[i.opcode]) {
        if (matches(*form, code, index, entry.handler, operands)) {
            entry.b = operands[0];
            entry.c = operands[1];
            return;
        }
    }
}

void vmRunForm::follow(vmCode& code, bool plainOnlyMode) {
    const size_t size = code.size();
    // Switching between plain and fused decoding drops every entry back to undecoded.
    if (plainOnlyMode != plainOnly) {
        plainOnly = plainOnlyMode;
        entries.assignZeroed(size + 1);
    } else if (code.changed()) {
        // Entries the resize adds are undecoded already; of the others, those whose
        // sequence may reach into the changed range go back to undecoded.
        const size_t reach = longestForm - 1;
        // Only entries present before the resize, and within the new size, need clearing.
        const size_t kept = std::min(entries.size(), size + 1);
        const size_t from = std::min(code.changedFrom > reach ? code.changedFrom - reach : 0, kept);
        const size_t to = std::min(code.changedTo, kept);
        entries.resize(size + 1);
        if (from < to) std::memset(static_cast<void*>(&entries[from]), 0, (to - from) * sizeof(vmRunEntry));
    } else if (entries.size() != size + 1) {
        entries.assignZeroed(size + 1);
    }
    // So that the next call sees only later edits.
    code.forgetChanges();
}

// Matches the forms at index whatever plainOnly is and returns the first matching handler, or
// RH_UNDECODED when none matches or index is past the code.
uint16_t vmRunForm::fusedHandlerAt(const vmCode& code, size_t index) {
    if (index >= code.size()) return RH_UNDECODED;
    uint16_t handler = RH_UNDECODED;
    int32_t operands[2];
    for (const Form* form : forms().byFirstOpcode[code[index].opcode])
        if (matches(*form, code, index, handler, operands)) return handler;
    return RH_UNDECODED;
}

// The number of instructions a handler covers: a form's step count, or 1 for plain handlers and
// unknown numbers.
size_t vmRunForm::handlerLength(uint16_t handler) { return handler < RH_COUNT ? forms().lengths[handler] : 1; }

const char* vmRunForm::handlerName(uint16_t handler) { return handler < RH_COUNT ? handlerNames[handler] : "?"; }

// The operators a fused form can carry (vm/fusedforms.def): one row each, the single source
// of the fused forms' handler names, the run form's matching and the handlers' arithmetic.
//
//   X(F, name, opcode, type, typeRead, fails, result)
//     type      the instruction's type byte the row stands for
//     typeRead  false: the plain instruction ignores its type byte, so any type matches
//     fails     operands the form leaves to the plain instruction: those it faults on, and
//               the most negative INT by -1, which it wraps where the row's result would trap
//     result    the value left in reg; l is the left operand (reg2), r the right one (reg)
// F is the fused form the rows are expanded for. The arithmetic is the plain handlers' own
// (vm/velvmrun.cpp), on the helpers asReal, asWord, wrap and truth defined there.
#pragma once

#define VM_FUSED_ADDITIVE(X, F)                                                                        \
    X(F, INT_PLUS, OP_OP_PLUS, VTP_INT, true, false, wrap(uint32_t(l) + uint32_t(r)))                 \
    X(F, INT_MINUS, OP_OP_MINUS, VTP_INT, true, false, wrap(uint32_t(l) - uint32_t(r)))               \
    X(F, REAL_PLUS, OP_OP_PLUS, VTP_REAL, true, false, asWord(asReal(l) + asReal(r)))                 \
    X(F, REAL_MINUS, OP_OP_MINUS, VTP_REAL, true, false, asWord(asReal(l) - asReal(r)))

#define VM_FUSED_OTHER_ARITHMETIC(X, F)                                                                \
    X(F, INT_TIMES, OP_OP_TIMES, VTP_INT, true, false, wrap(uint32_t(l) * uint32_t(r)))               \
    X(F, INT_DIV, OP_OP_DIV, VTP_INT, true, r == 0 || (r == -1 && l == INT32_MIN), l / r)             \
    X(F, INT_MOD, OP_OP_MOD, VTP_INT, true, r == 0 || (r == -1 && l == INT32_MIN), intMod(l, r))      \
    X(F, AND, OP_OP_AND, VTP_INT, false, false, l & r)                                                 \
    X(F, OR, OP_OP_OR, VTP_INT, false, false, l | r)                                                   \
    X(F, XOR, OP_OP_XOR, VTP_INT, false, false, l ^ r)                                                 \
    X(F, REAL_TIMES, OP_OP_TIMES, VTP_REAL, true, false, asWord(asReal(l) * asReal(r)))               \
    X(F, REAL_DIV, OP_OP_DIV, VTP_REAL, true, false, asWord(asReal(l) / asReal(r)))

#define VM_FUSED_COMPARISONS(X, F)                                                                     \
    X(F, INT_EQUAL, OP_OP_EQUAL, VTP_INT, true, false, truth(l == r))                                  \
    X(F, INT_NOT_EQUAL, OP_OP_NOT_EQUAL, VTP_INT, true, false, truth(l != r))                          \
    X(F, INT_GREATER, OP_OP_GREATER, VTP_INT, true, false, truth(l > r))                               \
    X(F, INT_GREATER_EQUAL, OP_OP_GREATER_EQUAL, VTP_INT, true, false, truth(l >= r))                  \
    X(F, INT_LESS, OP_OP_LESS, VTP_INT, true, false, truth(l < r))                                     \
    X(F, INT_LESS_EQUAL, OP_OP_LESS_EQUAL, VTP_INT, true, false, truth(l <= r))                        \
    X(F, REAL_EQUAL, OP_OP_EQUAL, VTP_REAL, true, false, truth(asReal(l) == asReal(r)))                \
    X(F, REAL_NOT_EQUAL, OP_OP_NOT_EQUAL, VTP_REAL, true, false, truth(asReal(l) != asReal(r)))        \
    X(F, REAL_GREATER, OP_OP_GREATER, VTP_REAL, true, false, truth(asReal(l) > asReal(r)))             \
    X(F, REAL_GREATER_EQUAL, OP_OP_GREATER_EQUAL, VTP_REAL, true, false, truth(asReal(l) >= asReal(r))) \
    X(F, REAL_LESS, OP_OP_LESS, VTP_REAL, true, false, truth(asReal(l) < asReal(r)))                   \
    X(F, REAL_LESS_EQUAL, OP_OP_LESS_EQUAL, VTP_REAL, true, false, truth(asReal(l) <= asReal(r)))

// The operator classes a row of vm/fusedforms.def names.
#define VM_FUSED_OPERATORS_ANY(X, F) \
    VM_FUSED_ADDITIVE(X, F) VM_FUSED_OTHER_ARITHMETIC(X, F) VM_FUSED_COMPARISONS(X, F)
#define VM_FUSED_OPERATORS_COMPARE(X, F) VM_FUSED_COMPARISONS(X, F)
#define VM_FUSED_OPERATORS_ADDITIVE(X, F) VM_FUSED_ADDITIVE(X, F)

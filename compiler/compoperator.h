// The compiler's small records: an operator of the expression parser and an open
// flow-control structure.
#pragma once

#include <cstdint>
#include <string>

enum compOperatorKind : int32_t {
    OPKIND_ARITHMETIC = 0,
    OPKIND_COMPARISON = 1,
    OPKIND_BOOLEAN = 2,      // and, or, xor bitwise; not logical
    OPKIND_LAZY = 3,         // land, lor: the right side is skipped when the left decides
    OPKIND_BRACKET = 4,      // operator-stack marker of an open "("
    OPKIND_START = 5,        // operator-stack marker of an expression's start
};

struct compOperator {
    int32_t kind = OPKIND_ARITHMETIC;
    int32_t opcode = 0;
    int32_t params = 2;   // 1 unary, 2 binary
    int32_t binding = 0;  // higher binds tighter
};

// Markers bind below every operator, so nothing is applied across them.
constexpr int32_t COMP_START_BINDING = -200000;
constexpr int32_t COMP_BRACKET_BINDING = -10000;

enum compFlowKind : int32_t {
    FLOW_IF = 0,
    FLOW_ELSE = 1,
    FLOW_FOR = 2,
    FLOW_WHILE = 3,
    FLOW_DO_TOP = 4,   // do while / do until
    FLOW_DO = 5,       // condition at the loop's end, if any
};

struct compFlowControl {
    int32_t kind = FLOW_IF;
    int32_t jumpIndex = 0;   // the instruction patched when the structure closes
    int32_t loopTop = 0;     // where a loop jumps back to
    int32_t line = 0, column = 0;  // the opening statement
    std::string text;        // a for loop's variable
    bool elseIfChain = false;
    bool multiLine = true;   // false while a single-line if or else is open on its line
    // A for loop's step (INT or REAL bits) and, for an INT loop, where its limit's
    // instructions lie (after the variable's push, from loopTop on): "next" tests a constant
    // limit itself.
    int32_t step = 0;
    bool intLoop = false;
    int32_t limitStart = 0, limitEnd = 0;
};

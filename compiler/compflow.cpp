// Flow control: if / elseif / else / endif, for / next, while / wend, do / loop. Forward
// jumps are emitted with operand 0 and patched when their structure closes.
#include <climits>
#include <cstring>
#include <utility>

#include "base/numbertext.h"
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

// ---- if ----

bool VelBasicCompiler::compileIf(bool isElseIf) {
    // if expr then ... | if expr goto label
    compFlowControl record;
    markReaderPosition(record.line, record.column);
    if (!getToken()) return false;
    if (!compileExpression() || !compileConvert(VTP_INT)) return false;
    if (tempDataUsed) {
        addInstruction(OP_FREE_TEMP, VTP_INT, 0);
        tempDataUsed = false;
    }
    if (token.text == "then") {
        if (!getToken()) return false;
    } else if (token.text != "goto") {
        return fail("Expected 'then'");
    }
    const bool singleLine = (syntax == SYNTAX_TRADITIONAL || syntax == SYNTAX_TRADITIONAL_SUFFIX) &&
                            token.kind != TOKEN_EOL && token.kind != TOKEN_EOF;
    record.kind = FLOW_IF;
    record.jumpIndex = instructionCount();
    record.elseIfChain = isElseIf;
    record.multiLine = !singleLine;
    flowStack.push_back(record);
    if (singleLine) singleLineFlows.push_back(flowStack.size() - 1);
    addInstruction(OP_JUMP_FALSE, VTP_INT, 0);
    needsSeparator = false;
    return true;
}

bool VelBasicCompiler::compileElse(bool isElseIf) {
    // else ...
    if (flowStack.empty() || flowStack.back().kind != FLOW_IF) return fail("'else' without 'if'");
    const compFlowControl ifRecord = flowStack.back();
    flowStack.pop_back();
    if (!isElseIf && !getToken()) return false;
    compFlowControl record;
    record.kind = FLOW_ELSE;
    record.jumpIndex = instructionCount();
    markReaderPosition(record.line, record.column);
    record.elseIfChain = ifRecord.elseIfChain;
    record.multiLine = ifRecord.multiLine;
    flowStack.push_back(record);
    if (!record.multiLine) singleLineFlows.push_back(flowStack.size() - 1);
    addInstruction(OP_JUMP, VTP_INT, 0);
    setOperand(ifRecord.jumpIndex, instructionCount());
    needsSeparator = false;
    return true;
}

bool VelBasicCompiler::compileEndIf(bool atEndOfLine) {
    // endif | end if | the end of a single-line if's line; closes an elseif chain back to its if
    for (;;) {
        if (flowStack.empty() || (flowStack.back().kind != FLOW_IF && flowStack.back().kind != FLOW_ELSE))
            return fail("'endif' without 'if'");
        const compFlowControl record = flowStack.back();
        flowStack.pop_back();
        if (!record.elseIfChain && !atEndOfLine && !getToken()) return false;
        setOperand(record.jumpIndex, instructionCount());
        if (!record.elseIfChain) return true;
    }
}

// ---- for ----
//
// An INT loop tests before its first pass that the variable is within the limit, and at
// "next" that the step still fits the integers: a step that would carry the variable past
// either end ends the loop after the pass at its limit. Then the step, and the for
// statement's own test, which reads the limit with the variable stepped. A limit that reads
// alike before the step and after it (a constant; for a step of 1 or -1 also globals other
// than the variable, under operators) makes the two tests one before the step, worked out so
// that nothing overflows. A REAL loop, which cannot wrap, only tests after each step.
//   INT:   var = start; top: if not (var op limit) goto done; ...
//          next: if not (var <= INT_MAX - step) goto last; var += step; goto top;
//          last: var += step; done:
//   INT, a limit read alike: var = start; if not (var op limit) goto done; body: ...
//          next: if not (var <= limit - step) goto last; var += step; goto body;
//          last: var += step; done:
//   REAL:  var = start; top: if not (var op limit) goto done; ... next: var += step; goto top; done:

bool VelBasicCompiler::compileFor() {
    // for var = expr to expr [step constexpr] ... next
    compFlowControl record;
    markReaderPosition(record.line, record.column);
    if (!getToken()) return false;
    const compToken variableToken = token;
    if (peekNextToken().is('(')) return fail("Cannot use array variable in 'for' - 'next' structure");

    const std::string name = token.text;
    vmValType type;
    bool found = false;
    if (token.kind == TOKEN_NAME && inFunction && currentFunction >= 0) {
        const vmUserFuncPrototype& prototype =
            vm.prototypes[size_t(vm.userFunctions[size_t(currentFunction)].prototypeIndex)];
        int32_t local = prototype.getLocalVar(name);
        if (local >= 0) {
            type = prototype.localTypes[size_t(local)];
            found = true;
        }
    }
    if (!found && token.kind == TOKEN_NAME) {
        int32_t index = findVariable(name);
        if (index >= 0) {
            type = vm.variables.variables[size_t(index)].type;
            found = true;
        }
    }
    if (!found) return fail("Unknown variable: " + name + ". Must be declared with DIM");
    if (type.pointerLevel != 0 || type.arrayLevel != 0 || (type.basicType != VTP_INT && type.basicType != VTP_REAL))
        return fail("Loop variable must be an Integer or Real");

    if (!compileVariable()) return false;
    if (token.is('=') && !compileAssignment()) return false;
    record.loopTop = instructionCount();
    if (token.text != "to") return fail("Expected 'to'");
    if (!getToken()) return false;

    // The loop variable is read again for the test before every pass.
    const compToken saved = token;
    const uint32_t savedLine = parser.line, savedColumn = parser.column;
    parser.line = uint32_t(variableToken.line);
    parser.column = uint32_t(variableToken.column);
    if (!getToken() || !compileVariable()) return false;
    compilePush();
    token = saved;
    parser.line = savedLine;
    parser.column = savedColumn;
    record.limitStart = instructionCount();
    if (!compileExpression() || !compileConvert(type.basicType)) return false;
    record.limitEnd = instructionCount();

    int32_t stepValue = type.basicType == VTP_INT ? 1 : 0x3F800000;  // 1 or 1.0
    if (token.text == "step") {
        if (!getToken()) return false;
        const int32_t stepLine = token.line, stepColumn = token.column;
        int32_t stepType = -1;
        std::string unused;
        const vmValType limitType = regType;  // the comparison below still needs it
        if (!evaluateConstantExpression(stepType, stepValue, unused)) return false;
        regType = limitType;
        if (stepType != VTP_INT && stepType != VTP_REAL) return fail("Incorrect data type");
        if (stepType == VTP_INT && type.basicType == VTP_REAL) {
            const float real = float(stepValue);
            std::memcpy(&stepValue, &real, sizeof real);
        } else if (stepType == VTP_REAL && type.basicType == VTP_INT) {
            float real;
            std::memcpy(&real, &stepValue, sizeof real);
            // Truncated as the machine converts; a step no integer holds (infinite, not a
            // number, beyond the integers) and a fraction that becomes 0 would never end.
            if (!(real >= -2147483648.0f && real < 2147483648.0f)) {
                moveTo(stepLine, stepColumn);
                return fail("Step " + realToString(real) + " does not fit an Integer loop variable");
            }
            stepValue = int32_t(real);
            if (stepValue == 0 && real != 0.0f) {
                moveTo(stepLine, stepColumn);
                return fail("Step truncates to 0 for an Integer loop variable");
            }
        }
    }
    int sign;
    if (type.basicType == VTP_INT) {
        sign = stepValue > 0 ? 1 : stepValue < 0 ? -1 : 0;
    } else {
        float real;
        std::memcpy(&real, &stepValue, sizeof real);
        // A NaN step counts up: the variable becomes NaN, and the first test after it ends the loop.
        sign = real < 0 ? -1 : real == 0 ? 0 : 1;
    }
    const char* comparison = sign > 0 ? "<=" : sign < 0 ? ">=" : "<>";
    operatorStack.push_back({binaryOperators[comparison], -1});
    if (!applyOperator()) return false;

    record.kind = FLOW_FOR;
    record.text = name;
    record.step = stepValue;
    record.intLoop = type.basicType == VTP_INT;
    record.jumpIndex = instructionCount();
    flowStack.push_back(record);
    addInstruction(OP_JUMP_FALSE, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compileNext() {
    // next
    if (flowStack.empty() || flowStack.back().kind != FLOW_FOR) return fail("'next' without 'for'");
    const compFlowControl record = flowStack.back();
    flowStack.pop_back();
    const int32_t line = token.line, column = token.column;
    if (!getToken()) return false;
    if (!record.intLoop) {
        if (!compileIncrement(record, line, column)) return false;
        addInstruction(OP_JUMP, VTP_INT, record.loopTop);
        setOperand(record.jumpIndex, instructionCount());
        return true;
    }
    // The test, the step and the jump back; after the exit the step once more, copied.
    int32_t exit = -1;
    const bool limitTested = compileForTest(record, line, column, exit);
    const int32_t stepStart = instructionCount();
    if (!compileIncrement(record, line, column)) return false;
    const int32_t stepEnd = instructionCount();
    // Past a test of the limit, to the body; else to the for statement's test.
    addInstruction(OP_JUMP, VTP_INT, limitTested ? record.jumpIndex + 1 : record.loopTop);
    if (exit >= 0) {
        setOperand(exit, instructionCount());
        // The loop ends as every for loop does: the variable a step past its last pass.
        const compToken saved = token;
        moveTo(line, column);
        copyInstructions(stepStart, stepEnd);
        token = saved;
    }
    setOperand(record.jumpIndex, instructionCount());
    return true;
}

// The test at an INT loop's "next", before the step. Where the limit reads the same before
// the step as after it (limitReadsAlike), whether the variable plus the step is still within
// it: true, the limit is tested here. Otherwise whether the step fits the integers: false, the for
// statement's test reads the limit after the step. exit is the jump out of the loop, -1
// where there is none (a step of 0 and the limit read again). Both sides are INT, so the
// instructions are those an INT comparison compiles to, written here: the variable pushed as
// the for statement's own test pushes it, the limit as it read it.
bool VelBasicCompiler::compileForTest(const compFlowControl& record, int32_t line, int32_t column, int32_t& exit) {
    const int64_t step = record.step;
    const vmInstruction first = std::as_const(vm.code)[size_t(record.limitStart)];
    const int32_t limitLength = record.limitEnd - record.limitStart;
    const bool constantLimit = limitLength == 1 && first.opcode == OP_LOAD_CONST;
    // If not (variable op the limit, or op a constant), to the loop's end.
    auto compare = [&](uint8_t opcode, bool againstLimit, int64_t constant) {
        const compToken saved = token;
        moveTo(line, column);
        copyInstructions(record.loopTop, record.limitStart);
        if (againstLimit)
            copyInstructions(record.limitStart, record.limitEnd);
        else
            addInstruction(OP_LOAD_CONST, VTP_INT, int32_t(constant));
        addInstruction(OP_POP, VTP_INT, 0);
        addInstruction(opcode, VTP_INT, 0);
        exit = instructionCount();
        addInstruction(OP_JUMP_FALSE, VTP_INT, 0);
        token = saved;
    };
    if (constantLimit) {
        // var + step <= limit is var <= limit - step, worked out now; beyond the integers no
        // variable passes.
        const int64_t limit = first.operand, bound = limit - step;
        if (step > 0)
            bound < INT32_MIN ? compare(OP_OP_LESS, false, INT32_MIN) : compare(OP_OP_LESS_EQUAL, false, bound);
        else if (step < 0)
            bound > INT32_MAX ? compare(OP_OP_GREATER, false, INT32_MAX) : compare(OP_OP_GREATER_EQUAL, false, bound);
        else
            compare(OP_OP_NOT_EQUAL, false, limit);
        return true;
    }
    if ((step == 1 || step == -1 || step == 0) && limitReadsAlike(record)) {
        // var + 1 <= limit is var < limit, which no variable passes at the end of the integers.
        compare(step > 0 ? OP_OP_LESS : step < 0 ? OP_OP_GREATER : OP_OP_NOT_EQUAL, true, 0);
        return true;
    }
    if (step == 0) return false;
    step > 0 ? compare(OP_OP_LESS_EQUAL, false, INT32_MAX - step) : compare(OP_OP_GREATER_EQUAL, false, INT32_MIN - step);
    return false;
}

// Whether an INT loop's limit gives the same before the step as after it, and does nothing
// else: constants, and globals other than a global loop variable (no reference can alias
// two globals), under operators and conversions. A call, an array element, a pointer or a
// local (which may be a reference to the variable) may read the variable or depend on when
// it is read. Nothing here can fail once the first test has read it: an INT division by 0
// is skipped wherever it stands.
bool VelBasicCompiler::limitReadsAlike(const compFlowControl& record) const {
    const vmInstruction counter = std::as_const(vm.code)[size_t(record.loopTop)];
    for (int32_t k = record.limitStart; k < record.limitEnd; ++k) {
        const vmInstruction i = std::as_const(vm.code)[size_t(k)];
        if (i.type == VTP_STRING) return false;
        if (i.opcode == OP_LOAD_VAR) {
            if (counter.opcode != OP_LOAD_VAR || i.operand == counter.operand || k + 1 >= record.limitEnd ||
                std::as_const(vm.code)[size_t(k + 1)].opcode != OP_DEREF)
                return false;
            ++k;  // the global's own word
            continue;
        }
        const bool plain = i.opcode == OP_LOAD_CONST || i.opcode == OP_PUSH || i.opcode == OP_POP ||
                           (i.opcode >= OP_OP_NEG && i.opcode <= OP_OP_MOD) ||
                           (i.opcode >= OP_OP_NOT && i.opcode <= OP_OP_XOR) || i.opcode == OP_CONV_INT_REAL ||
                           i.opcode == OP_CONV_REAL_INT || i.opcode == OP_CONV_INT_REAL2 ||
                           i.opcode == OP_CONV_REAL_INT2;
        if (!plain) return false;
    }
    return true;
}

// Instructions compiled before, once more at the end of the code: the loop variable pushed,
// the limit, the step.
void VelBasicCompiler::copyInstructions(int32_t from, int32_t to) {
    const int32_t shift = instructionCount() - from;
    for (int32_t k = from; k < to; ++k) {
        const vmInstruction i = std::as_const(vm.code)[size_t(k)];
        const bool jump = i.opcode == OP_JUMP || i.opcode == OP_JUMP_TRUE || i.opcode == OP_JUMP_FALSE;
        addInstruction(i.opcode, i.type, jump && i.operand >= from && i.operand <= to ? i.operand + shift : i.operand);
    }
}

// The increment, compiled from its text; the step's constant is then written in by its
// bits, as no literal spells every step (-2147483648, an infinite or NaN real).
bool VelBasicCompiler::compileIncrement(const compFlowControl& record, int32_t line, int32_t column) {
    const std::string& name = record.text;
    const int32_t start = instructionCount();
    if (!compileReplayed(name + " = " + name + " + " + (record.intLoop ? "0" : "0.0"), line, column)) return false;
    for (int32_t k = start, end = instructionCount(); k < end; ++k)
        if (std::as_const(vm.code)[size_t(k)].opcode == OP_LOAD_CONST) setOperand(k, record.step);
    return true;
}

// An assignment's text compiled at a for loop's "next", every instruction positioned there.
bool VelBasicCompiler::compileReplayed(const std::string& text, int32_t line, int32_t column) {
    const compToken saved = token;
    parser.textMode = true;
    parser.text = text;
    parser.textPosition = 0;
    parser.textLine = line;
    parser.textColumn = column;
    bool ok = getToken() && compileVariable() && compileAssignment();
    parser.textMode = false;
    token = saved;
    return ok;
}

// ---- while and do ----

bool VelBasicCompiler::compileWhile() {
    // while expr ... wend
    compFlowControl record;
    record.kind = FLOW_WHILE;
    record.loopTop = instructionCount();
    markReaderPosition(record.line, record.column);
    if (!getToken()) return false;
    if (!compileExpression() || !compileConvert(VTP_INT)) return false;
    if (tempDataUsed) {
        addInstruction(OP_FREE_TEMP, VTP_INT, 0);
        tempDataUsed = false;
    }
    record.jumpIndex = instructionCount();
    flowStack.push_back(record);
    addInstruction(OP_JUMP_FALSE, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compileWend() {
    // wend
    if (flowStack.empty() || flowStack.back().kind != FLOW_WHILE) return fail("'wend' without 'while'");
    const compFlowControl record = flowStack.back();
    flowStack.pop_back();
    if (!getToken()) return false;
    addInstruction(OP_JUMP, VTP_INT, record.loopTop);
    setOperand(record.jumpIndex, instructionCount());
    return true;
}

bool VelBasicCompiler::compileDo() {
    // do [while expr | until expr] ... loop [while expr | until expr]
    compFlowControl record;
    record.loopTop = instructionCount();
    markReaderPosition(record.line, record.column);
    if (!getToken()) return false;
    if (token.text != "while" && token.text != "until") {
        record.kind = FLOW_DO;
        record.jumpIndex = record.loopTop;
        flowStack.push_back(record);
        return true;
    }
    const bool isWhile = token.text == "while";
    if (!getToken()) return false;
    if (!compileExpression() || !compileConvert(VTP_INT)) return false;
    if (tempDataUsed) {
        addInstruction(OP_FREE_TEMP, VTP_INT, 0);
        tempDataUsed = false;
    }
    record.kind = FLOW_DO_TOP;
    record.jumpIndex = instructionCount();
    flowStack.push_back(record);
    addInstruction(isWhile ? OP_JUMP_FALSE : OP_JUMP_TRUE, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compileLoop() {
    // loop [while expr | until expr]
    if (flowStack.empty() || (flowStack.back().kind != FLOW_DO_TOP && flowStack.back().kind != FLOW_DO))
        return fail("'loop' without 'do'");
    const compFlowControl record = flowStack.back();
    flowStack.pop_back();
    if (!getToken()) return false;
    if (token.text != "while" && token.text != "until") {
        addInstruction(OP_JUMP, VTP_INT, record.loopTop);
        if (record.kind == FLOW_DO_TOP) setOperand(record.jumpIndex, instructionCount());
        return true;
    }
    if (record.kind == FLOW_DO_TOP)
        return fail("'until' or 'while' condition has already been specified for this 'do'");
    const bool isWhile = token.text == "while";
    if (!getToken()) return false;
    if (!compileExpression() || !compileConvert(VTP_INT)) return false;
    if (tempDataUsed) {
        addInstruction(OP_FREE_TEMP, VTP_INT, 0);
        tempDataUsed = false;
    }
    addInstruction(isWhile ? OP_JUMP_TRUE : OP_JUMP_FALSE, VTP_INT, record.loopTop);
    return true;
}

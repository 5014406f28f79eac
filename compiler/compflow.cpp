// Flow control: if / elseif / else / endif, for / next, while / wend, do / loop. Forward
// jumps are emitted with operand 0 and patched when their structure closes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/numbertext.h"
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

namespace {

// A REAL step as text the tokenizer reads back as exactly the same value: the fewest
// significant digits (at most 9) that do, in plain notation, as the reader has no exponents.
std::string stepText(float step) {
    if (step == 0.0f || !std::isfinite(step)) return "0.0";
    const int exponent = int(std::floor(std::log10(std::fabs(double(step)))));
    std::string text;
    for (int digits = 1; digits <= 9; ++digits) {
        const int decimals = std::max(0, digits - 1 - exponent);
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(step));
        text = buffer;
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
        if (stringToReal(text) == step) break;
    }
    // Digits alone would read as an INT, which cannot hold every large step.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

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
    if (!compileExpression() || !compileConvert(type.basicType)) return false;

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
            // Truncated as the machine converts; a fraction that becomes 0 would never end.
            stepValue = real >= -2147483648.0f && real < 2147483648.0f ? int32_t(real) : INT32_MIN;
            if (stepValue == 0 && real != 0.0f) {
                moveTo(stepLine, stepColumn);
                return fail("Step truncates to 0 for an Integer loop variable");
            }
        }
    }
    int sign;
    std::string text;
    if (type.basicType == VTP_INT) {
        sign = stepValue > 0 ? 1 : stepValue < 0 ? -1 : 0;
        text = intToString(stepValue);
    } else {
        float real;
        std::memcpy(&real, &stepValue, sizeof real);
        sign = real > 0 ? 1 : real < 0 ? -1 : 0;
        text = stepText(real);
    }
    const char* comparison = sign > 0 ? "<=" : sign < 0 ? ">=" : "<>";
    operatorStack.push_back({binaryOperators[comparison], -1});
    if (!applyOperator()) return false;

    record.kind = FLOW_FOR;
    record.text = name + " = " + name + " + " + text;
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
    if (!compileIncrement(record, line, column)) return false;
    addInstruction(OP_JUMP, VTP_INT, record.loopTop);
    setOperand(record.jumpIndex, instructionCount());
    return true;
}

// The increment statement is compiled from its text, positioned at the "next".
bool VelBasicCompiler::compileIncrement(const compFlowControl& record, int32_t line, int32_t column) {
    const compToken saved = token;
    parser.textMode = true;
    parser.text = record.text;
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

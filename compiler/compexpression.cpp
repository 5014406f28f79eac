// The expression compiler: operator precedence over the operator and operand stacks,
// operands, and operators applied by the types of the two registers.
#include <cstring>

#include "base/numbertext.h"
#include "compiler/velbasiccompiler.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

namespace {

bool isBasic(const vmValType& t) { return t.pointerLevel == 0 && t.arrayLevel == 0 && t.basicType < 0; }

bool isPlainFunctionPointer(const vmValType& t) {
    return t.basicType == VTP_FUNC_PTR && t.pointerLevel == 0 && t.arrayLevel == 0;
}

int32_t realBits(float f) {
    int32_t word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

}  // namespace

// ---- the precedence loop ----

bool VelBasicCompiler::compileExpression(bool constantsOnly) {
    // expr = operand { binop operand }, with "(" expr ")" and prefix operators in operands
    const NestingLevel level(*this);
    // A failed guard stops the compile before anything is pushed, so the operator stack stays as
    // the caller left it.
    if (!level.ok()) return false;
    // The START sentinel marks the bottom of this expression's operators, so every loop below
    // stops at it and a nested expression never applies the operators of the one around it.
    compOperator start;
    start.kind = OPKIND_START;
    start.binding = COMP_START_BINDING;
    operatorStack.push_back({start, -1});
    if (!compileOperand(constantsOnly)) return false;

    for (;;) {
        // A ")" applies pending operators down to its bracket. If START is reached first, the
        // bracket belongs to an enclosing construct, so the expression ends and leaves the ")" for
        // the caller. With START already on top, the ")" falls through to the operator lookup
        // below and ends the expression there.
        if (token.is(')') && operatorStack.back().op.kind != OPKIND_START) {
            while (operatorStack.back().op.kind != OPKIND_BRACKET) {
                if (operatorStack.back().op.kind == OPKIND_START) {
                    operatorStack.pop_back();  // the ")" is the caller's
                    return true;
                }
                if (!applyOperator()) return false;
            }
            // This pops the bracket itself; anything after the ")" is then handled by
            // compilePostfix on the bracketed value.
            operatorStack.pop_back();
            if (!getToken()) return false;
            if (!compilePostfix(false)) return false;
            continue;
        }

        // A constant is never looked up as an operator, so a constant whose text matches an
        // operator's name does not end up as one.
        auto found = token.kind == TOKEN_CONSTANT ? binaryOperators.end() : binaryOperators.find(token.text);
        // Any token that is not a binary operator ends the expression: every pending operator is
        // applied, then START is popped.
        if (found == binaryOperators.end()) {
            while (operatorStack.back().op.kind != OPKIND_START)
                if (!applyOperator()) return false;
            operatorStack.pop_back();
            return true;
        }

        const compOperator op = found->second;
        // Operators that bind at least as tightly are applied first, which makes equal bindings
        // left-associative: in a - b - c, the first "-" is applied when the second arrives.
        while (operatorStack.back().op.kind != OPKIND_START && operatorStack.back().op.binding >= op.binding)
            if (!applyOperator()) return false;

        int32_t lazyJump = -1;
        // The lazy jump goes in before the left operand is pushed. When it is taken, it skips the
        // push, the right operand, the pop and the operator, so the runtime stack stays balanced
        // and the left side's INT is the result.
        if (op.kind == OPKIND_LAZY) {
            // Both paths must see the same INT: a REAL left side is truncated before the test.
            if (isBasic(regType) && regType.basicType == VTP_REAL && !compileConvert(VTP_INT)) return false;
            lazyJump = instructionCount();
            addInstruction(op.opcode == OP_OP_AND ? OP_JUMP_FALSE : OP_JUMP_TRUE, VTP_INT, 0);
        }
        // The jump's index travels with the operator, so applyOperator can patch it once the
        // operator's instruction exists.
        operatorStack.push_back({op, lazyJump});
        // The left value is pushed and the right one compiles into the register; applyOperator
        // later pops the left one into reg2.
        compilePush();
        if (!getToken()) return false;
        if (!compileOperand(constantsOnly)) return false;
    }
}

bool VelBasicCompiler::compileOperand(bool constantsOnly) {
    // operand = { "(" | "-" | "not" } ( constant | variable | call | arraymax(expr) )
    for (;;) {
        // Each "(" pushes a BRACKET entry and each prefix operator a unary entry; the precedence
        // loop applies them later. A constant stops the scan before its text could be looked up.
        if (token.kind == TOKEN_CONSTANT) break;
        if (token.is('(')) {
            compOperator bracket;
            bracket.kind = OPKIND_BRACKET;
            bracket.binding = COMP_BRACKET_BINDING;
            operatorStack.push_back({bracket, -1});
        } else {
            auto unary = unaryOperators.find(token.text);
            if (unary == unaryOperators.end()) break;
            operatorStack.push_back({unary->second, -1});
        }
        if (!getToken()) return false;
    }

    if (constantsOnly) {
        if (token.kind != TOKEN_CONSTANT && token.text != "null") return fail("Expected constant");
        return compileConstant();
    }
    // "null" is matched by text here, but compileConstant treats it as null only when it is a
    // keyword.
    if (token.kind == TOKEN_CONSTANT || token.text == "null") return compileConstant();
    switch (token.kind) {
    case TOKEN_NAME: return compileVariable();
    case TOKEN_KEYWORD:
        if (token.text == "arraymax") return compileArrayMax();
        return fail("Expected constant, variable or function");
    case TOKEN_FUNCTION: return compileFunctionCall(true);
    case TOKEN_USER_FUNCTION: return compileUserFunctionCall(true, false, false);
    case TOKEN_RUNTIME_FUNCTION: return compileUserFunctionCall(true, true, false);
    default:
        // A leading "&" is also handed to compileVariable.
        if (token.is('&')) return compileVariable();
        return fail("Expected constant, variable or function");
    }
}

bool VelBasicCompiler::compileConstant() {
    // null compiles as the INT 0 with a NULL type at pointer level 1; applyOperator converts it to
    // the other operand's type when comparing.
    if (token.text == "null" && token.kind == TOKEN_KEYWORD) {
        addInstruction(OP_LOAD_CONST, VTP_INT, 0);
        regType = vmValType(VTP_NULL);
        regType.pointerLevel = 1;
        return getToken();
    }
    switch (token.valueType) {
    case VTP_STRING:
        // The token text's first character is not part of the stored string.
        addInstruction(OP_LOAD_CONST, VTP_STRING, vm.addStringConstant(token.text.substr(1)));
        break;
    // A REAL constant travels in the INT operand as its raw bits.
    case VTP_REAL: addInstruction(OP_LOAD_CONST, VTP_REAL, realBits(stringToReal(token.text))); break;
    case VTP_INT: addInstruction(OP_LOAD_CONST, VTP_INT, stringToInt(token.text)); break;
    default: return fail("Unknown data type");
    }
    regType = vmValType(token.valueType);
    return getToken();
}

bool VelBasicCompiler::compileArrayMax() {
    // arraymax "(" expr ")"
    if (!getToken()) return false;
    if (!token.is('(')) return fail("Expected '('");
    if (!getToken()) return false;
    if (!compileExpression()) return false;
    // The bracketed expression must have an array type.
    if (regType.arrayLevel == 0) return fail("Expected an array");
    if (!token.is(')')) return fail("Expected ')'");
    if (!getToken()) return false;
    // The array is pushed as the only argument. A paramType of -1 lets lookupFunction accept any
    // single-parameter candidate, and the argument is popped again after the call.
    compilePush();
    compExtFuncSpec function;
    if (!lookupFunction("arraymax", true, -1, function)) return false;
    if (!function.spec->hasReturnValue || !function.spec->returnType.equals(vmValType(VTP_INT)))
        return fail("'arraymax' function should return an integer.");
    emitCall(function);
    if (!compilePop()) return false;
    // The call's result is in the register, so its type becomes INT in place of the array's.
    regType = vmValType(VTP_INT);
    return true;
}

// ---- operators ----

void VelBasicCompiler::compilePush() {
    // operandStack mirrors the runtime stack: each OP_PUSH records the register's type, and
    // compilePop hands it back as reg2Type. An empty stack fails with "Expression error".
    operandStack.push_back(regType);
    addInstruction(OP_PUSH, typeByte(regType), 0);
}

bool VelBasicCompiler::compilePop() {
    if (operandStack.empty()) return fail("Expression error");
    reg2Type = operandStack.back();
    operandStack.pop_back();
    addInstruction(OP_POP, typeByte(reg2Type), 0);
    return true;
}

void VelBasicCompiler::compileSwap() {
    // The compile-time types are swapped along with the runtime registers so that both stay
    // matched.
    addInstruction(OP_SWAP, int8_t(-1), 0);
    std::swap(regType, reg2Type);
}

// Offers the operator to the libraries as "operator+" and so on; on failure everything the
// attempt changed is put back and false is returned with no error.
bool VelBasicCompiler::tryOperatorFunction(int32_t opcode, int mode) {
    // For library names, the library's flags rule out impossible matches before any code is
    // compiled. In mode 2, reg2Type is the left operand; in mode 1, the register holds the only
    // one.
    const std::string& name = operatorFunctionNames[opcode];
    if (!isStandardFunction(name)) {
        const LibraryName& library = libraryName(name);
        if (!library.isFunction) return false;
        // A scalar first operand (the left one of two) could only go to a scalar parameter,
        // and two scalars only to an overload with two.
        if (isBasic(mode == 2 ? reg2Type : regType) && !library.firstParamScalar) return false;
        if (mode == 2 && isBasic(regType) && isBasic(reg2Type) && !library.scalarPair) return false;
    }
    // Everything compileFunction may change is saved, so that a failed attempt leaves code, types,
    // stacks and position exactly as they were.
    const vmValType savedReg = regType, savedReg2 = reg2Type;
    const size_t savedOperands = operandStack.size(), savedOperators = operatorStack.size();
    const size_t savedCode = size_t(instructionCount());
    const int32_t savedLine = lastLine, savedColumn = lastColumn;
    const bool savedTemp = tempDataUsed;
    const std::vector<int32_t> savedDerefs = removableDerefs;
    if (compileFunction(name, mode, true)) return true;
    // The error is cleared so the failure stays silent, and applyOperator falls back to the
    // built-in instruction.
    error = false;
    vm.code.resize(savedCode);
    regType = savedReg;
    reg2Type = savedReg2;
    operandStack.resize(savedOperands);
    operatorStack.resize(savedOperators);
    lastLine = savedLine;
    lastColumn = savedColumn;
    tempDataUsed = savedTemp;
    removableDerefs = savedDerefs;
    return false;
}

bool VelBasicCompiler::applyOperator() {
    const PendingOperator pending = operatorStack.back();
    operatorStack.pop_back();
    const compOperator& op = pending.op;
    // Reaching a bracket while applying operators means no ")" closed it.
    if (op.kind == OPKIND_BRACKET) return fail("Expected ')'");

    if (op.params == 1) {
        if (op.kind == OPKIND_ARITHMETIC && tryOperatorFunction(op.opcode, 1)) return true;
        if (!isBasic(regType)) return fail("Operator cannot be applied to this data type");
        // A boolean operator such as "not" works on INT, so the operand is converted first; the
        // instruction is then typed by the register's basic type.
        if (op.kind == OPKIND_BOOLEAN && !compileConvert(VTP_INT)) return false;
        addInstruction(uint8_t(op.opcode), int8_t(regType.basicType), 0);
        return true;
    }

    // The left operand comes off the stack into reg2; the right one stays in the register.
    if (!compilePop()) return false;
    if (op.kind == OPKIND_ARITHMETIC && tryOperatorFunction(op.opcode, 2)) return true;

    const bool equality = op.opcode == OP_OP_EQUAL || op.opcode == OP_OP_NOT_EQUAL;
    int32_t operationType;
    // The null side is converted to the other side's type; for example, p = null converts the
    // register's null to p's type, which is in reg2.
    if (regType.basicType == VTP_NULL || reg2Type.basicType == VTP_NULL) {
        if (!equality) return fail("Operator cannot be applied to this data type");
        if (regType.basicType == VTP_NULL) {
            if (!convertTo(reg2Type)) return false;
        } else if (!convertReg2To(regType)) {
            return false;
        }
        operationType = VTP_INT;
    } else if (isPlainFunctionPointer(regType) && isPlainFunctionPointer(reg2Type)) {
        if (!equality) return fail("Operator cannot be applied to this data type");
        if (!prototypesMatch(regType.prototypeIndex, reg2Type.prototypeIndex))
            return fail("Function pointer types are not compatible");
        operationType = VTP_INT;
    } else if (regType.effectivePointerLevel() >= 1 || reg2Type.effectivePointerLevel() >= 1) {
        if (!equality) return fail("Operator cannot be applied to this data type");
        if (!regType.equalsByRef(reg2Type)) return fail("Cannot compare pointers to different types");
        operationType = VTP_INT;
    } else {
        // Scalars are converted to a common type: INT for boolean and lazy operators, otherwise
        // the larger of the two type codes.
        if (!isBasic(regType) || !isBasic(reg2Type)) return fail("Operator cannot be applied to this data type");
        if (op.kind == OPKIND_BOOLEAN || op.kind == OPKIND_LAZY)
            operationType = VTP_INT;
        else
            operationType = std::max(regType.basicType, reg2Type.basicType);
        // In the traditional syntaxes, "/" converts both operands to REAL, so the division is done
        // in REAL even for two INTs.
        if (op.opcode == OP_OP_DIV && (syntax == SYNTAX_TRADITIONAL || syntax == SYNTAX_TRADITIONAL_SUFFIX))
            operationType = VTP_REAL;
        if (!compileConvert(operationType) || !compileConvertReg2(operationType)) return false;
    }

    addInstruction(uint8_t(op.opcode), int8_t(operationType), 0);
    // A comparison yields INT whatever type it compared in.
    regType = vmValType(op.kind == OPKIND_COMPARISON ? VTP_INT : operationType);
    // The lazy jump lands just past the operator's instruction, leaving the left operand's INT in
    // the register as the result.
    if (pending.lazyJumpIndex != -1) setOperand(pending.lazyJumpIndex, instructionCount());
    return true;
}

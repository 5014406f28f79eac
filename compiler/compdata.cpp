// DATA, READ and RESET, and the input statement.
#include "base/numbertext.h"
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

#include <cstring>

namespace {

bool isPlainBuiltIn(const vmValType& t) {
    return t.pointerLevel == 0 && t.arrayLevel == 0 &&
           (t.basicType == VTP_INT || t.basicType == VTP_REAL || t.basicType == VTP_STRING);
}

}  // namespace

bool VelBasicCompiler::compileData() {
    // data [item] { "," [item] }   items are stored now, in program order
    if (!getToken(false, true)) return false;
    for (bool first = true;; first = false) {
        if (!first) {
            if (!token.is(',')) return fail("Expected ','");
            if (!getToken(false, true)) return false;
        }
        // An empty item is a comma right after the start or another comma, or the end, so "data
        // 1,,2" gives three items with an empty string in the middle.
        if ((token.is(',') && token.kind == TOKEN_SYMBOL) || atSeparatorOrEnd()) {
            // An empty item reads as an empty string, never as another literal.
            if (emptyDataConstant < 0 || size_t(emptyDataConstant) >= vm.stringConstants.size() ||
                !vm.stringConstants[size_t(emptyDataConstant)].empty())
                emptyDataConstant = vm.addStringConstant("");
            vm.programData.push_back({VTP_STRING, emptyDataConstant});
        } else {
            if (token.kind != TOKEN_CONSTANT) return fail("Expected ','");
            if (token.valueType == VTP_STRING) {
                // substr(1) drops the first character of the string token's text.
                vm.programData.push_back({VTP_STRING, vm.addStringConstant(token.text.substr(1))});
            } else if (token.valueType == VTP_REAL) {
                // A REAL item is stored as its float bits in an int.
                const float real = stringToReal(token.text);
                int32_t bits;
                std::memcpy(&bits, &real, sizeof bits);
                vm.programData.push_back({VTP_REAL, bits});
            } else {
                vm.programData.push_back({VTP_INT, stringToInt(token.text)});
            }
            if (!getToken()) return false;
        }
        if (atSeparatorOrEnd()) return true;
    }
}

bool VelBasicCompiler::compileRead() {
    // read variable { "," variable }
    if (!getToken()) return false;
    if (atSeparatorOrEnd()) return fail("Expected variable name");
    // Each pass reads one variable; the loop stops at the end of the statement.
    for (bool first = true; !atSeparatorOrEnd(); first = false) {
        if (!first) {
            if (!token.is(',')) return fail("Expected ','");
            if (!getToken()) return false;
        }
        if (!compileVariable()) return false;
        const vmValType type = regType;
        // Only plain INT, REAL or STRING variables can be read into.
        if (!isPlainBuiltIn(type)) return fail("Can only READ built in types (int, real or string)");
        if (!compileTakeAddress()) {
            // The error flag set by compileTakeAddress is cleared before this message is raised.
            error = false;
            return fail("Value cannot be READ into");
        }
        // The variable's address is pushed while OP_DATA_READ fills the register with an item of
        // the variable's type, then popped into reg2 as the save target.
        compilePush();
        addInstruction(OP_DATA_READ, int8_t(type.basicType), 0);
        regType = type;
        if (!compilePop()) return false;
        addInstruction(OP_SAVE, int8_t(type.basicType), 0);
    }
    return true;
}

bool VelBasicCompiler::compileReset() {
    // reset [label]   without a label the next READ takes the first item
    if (!getToken()) return false;
    if (atSeparatorOrEnd()) {
        addInstruction(OP_DATA_RESET, VTP_INT, 0);
        return true;
    }
    if (token.kind != TOKEN_NAME) return fail("Expected label name");
    // The label's instruction is recorded with the label name, and its operand is set later from
    // resetFixups.
    resetFixups.push_back({instructionCount(), token.text});
    addInstruction(OP_DATA_RESET, VTP_INT, 0);
    return getToken();
}

bool VelBasicCompiler::compileInput() {
    // input [string-constant (";" | ",")] variable
    if (!getToken()) return false;
    if (token.kind == TOKEN_CONSTANT && token.valueType == VTP_STRING) {
        std::string prompt = token.text.substr(1);
        if (!getToken()) return false;
        // A ';' adds "? " to the prompt, so input "Name"; x shows "Name? ", while ',' shows it
        // unchanged.
        if (token.is(';'))
            prompt += "? ";
        else if (!token.is(','))
            return fail("Expected ',' or ';'");
        if (!getToken()) return false;
        // The prompt is printed through the "print" function before the variable is compiled.
        addInstruction(OP_LOAD_CONST, VTP_STRING, vm.addStringConstant(prompt));
        regType = vmValType(VTP_STRING);
        compilePush();
        compExtFuncSpec print;
        if (!lookupFunction("print", true, VTP_STRING, print)) return false;
        emitCall(print);
        emitTimeshare(*print.spec);
        if (!compilePop()) return false;
    }

    if (!compileVariable()) return false;
    const vmValType type = regType;
    if (!isPlainBuiltIn(type)) return fail("Input variable must be a basic string, integer or real type");
    // The variable's address stays pushed during the input calls and is popped at the end as the
    // save target.
    if (!compileTakeAddress()) return false;
    compilePush();

    compExtFuncSpec input;
    if (!lookupFunction("input$", false, -1, input)) return false;
    emitCall(input);
    addInstruction(OP_TIMESHARE, VTP_INT, 0);  // the line input runs on after the slice
    regType = vmValType(VTP_STRING);
    // For a number, the input string is pushed as the argument of "val".
    if (type.basicType != VTP_STRING) {
        // An integer is read through val too, a real: val is the reader every player has.
        compilePush();
        compExtFuncSpec val;
        if (!lookupFunction("val", true, VTP_STRING, val)) return false;
        emitCall(val);
        emitTimeshare(*val.spec);
        // The result takes val's declared return type, or REAL when it has none.
        regType = val.spec->hasReturnValue ? val.spec->returnType : vmValType(VTP_REAL);
        if (!compilePop()) return false;
    }
    if (!compilePop()) return false;
    // val's result is converted to the variable's type, for example a REAL into an INT variable,
    // before the save.
    if (!compileConvert(type.basicType)) return false;
    addInstruction(OP_SAVE, int8_t(type.basicType), 0);
    return true;
}

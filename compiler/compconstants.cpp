// Named constants, the language statement, and constant expressions evaluated on the
// machine itself at compile time.
#include <cstring>

#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

namespace {

// The machine slice a constant expression runs in, as the IDE's time slices.
constexpr int32_t EVALUATION_SLICE = 1000;
// A constant expression has no loops; code that has not ended after this many slices never will.
constexpr int32_t EVALUATION_SLICES = 10000;

}  // namespace

bool VelBasicCompiler::compileConst() {
    // const name[suffix] [as type] "=" constexpr { "," ... }
    if (!getToken()) return false;
    // A bare "const" with nothing after it fails here.
    if (atSeparatorOrEnd()) return fail("Expected constant declaration");
    // Declarations are separated by commas; only the first comes without one.
    for (bool first = true;; first = false) {
        if (!first) {
            if (!token.is(',')) return fail("Expected ','");
            if (!getToken()) return false;
        }
        // A literal cannot serve as a constant's name.
        if (token.kind == TOKEN_CONSTANT) return fail("Expected constant name");
        const std::string name = token.text;
        if (!checkName(name)) return false;
        if (!getToken()) return false;

        int32_t type = VTP_UNDEFINED;
        // The name's last character sets the type: '!' and '#' give REAL, '$' STRING, '%' INT; the
        // empty check guards back().
        switch (name.empty() ? 0 : name.back()) {
        case '!':
        case '#': type = VTP_REAL; break;
        case '$': type = VTP_STRING; break;
        case '%': type = VTP_INT; break;
        default: break;
        }
        if (token.text == "as") {
            // A suffix and an 'as' clause cannot both be given, so "const x% as integer" fails.
            if (type != VTP_UNDEFINED)
                return fail("'" + name + "'s type has already been defined. Cannot use 'as' here.");
            if (!getToken()) return false;
            if (token.text == "integer")
                type = VTP_INT;
            else if (token.text == "single" || token.text == "double")
                type = VTP_REAL;
            else if (token.text == "string")
                type = VTP_STRING;
            else
                return fail("Expected 'integer', 'single', 'double', 'string'");
            if (!getToken()) return false;
        }
        // With neither a suffix nor 'as', the type is REAL under traditional_suffix syntax and INT
        // under any other.
        if (type == VTP_UNDEFINED) type = syntax == SYNTAX_TRADITIONAL_SUFFIX ? VTP_REAL : VTP_INT;

        if (!token.is('=')) return fail("Expected '='");
        if (!getToken()) return false;
        int32_t value = 0;
        std::string text;
        // The expression is converted to the chosen type, and its result comes back as 32 bits in
        // value or as text.
        if (!evaluateConstantExpression(type, value, text)) return false;

        compConstant constant;
        constant.basicType = type;
        if (type == VTP_INT)
            constant.intValue = value;
        else if (type == VTP_REAL)
            std::memcpy(&constant.realValue, &value, sizeof value);
        else
            constant.text = "S" + text;
        // A later constant of the same name replaces the earlier one.
        programConstants[name] = constant;
        if (atSeparatorOrEnd()) return true;
    }
}

bool VelBasicCompiler::compileLanguage() {
    // language traditional | vornic | traditional_print | traditional_suffix
    if (!getToken()) return false;
    static const char* const modes[] = {"traditional", "vornic", "traditional_print", "traditional_suffix"};
    int32_t mode = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (token.text == modes[i]) mode = i;
    if (mode < 0) return fail("Expected 'traditional', 'vornic', 'traditional_print' or 'traditional_suffix'");
    // syntax takes the position in modes: 'vornic' gives 1, 'traditional_suffix' gives 3.
    syntax = mode;
    return getToken();
}

// Compiles the expression at the end of the code, adds OP_END, runs it on the machine, then cuts
// the code back; a type of -1 skips the conversion.
bool VelBasicCompiler::evaluateConstantExpression(int32_t& type, int32_t& value, std::string& text) {
    const int32_t start = instructionCount();
    if (!compileExpression(true)) return false;
    if (type != -1 && !compileConvert(type)) return false;
    addInstruction(OP_END, VTP_INT, 0);
    const int32_t end = instructionCount() - 1;

    vm.error = false;
    vm.ip = start;
    bool failed = true;
    try {
        // At most 10000 slices of 1000 instructions, 10000000 in all.
        for (int32_t slice = 0; slice < EVALUATION_SLICES; ++slice) {
            vm.run(EVALUATION_SLICE);
            if (vm.error) break;
            // Finished once ip rests on the added OP_END and no function call is pending.
            if (vm.ip == end && !vm.pendingFunction) {
                failed = false;
                break;
            }
        }
    } catch (...) {
        // The machine's checked division (1 / 0) and anything else end the evaluation.
        failed = true;
    }
    vm.ip = 0;
    // The evaluated code is removed, so the dereference positions recorded in it no longer exist
    // and are dropped too.
    vm.code.resize(size_t(start));
    removableDerefs.clear();
    if (failed) {
        vm.error = false;
        // Values left by the failed run are discarded along with the error flag.
        vm.valueStack.clear();
        return fail("Error evaluating constant expression");
    }
    // The result is read from the compile-time register type and the machine's reg and regString.
    type = regType.basicType;
    value = vm.reg;
    text = vm.regString;
    return true;
}

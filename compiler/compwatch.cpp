// Services for the debugger: one expression compiled from text after the loaded program (watches
// and hover hints), and the names the call-stack view shows.
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

bool VelBasicCompiler::compileExpressionText(const std::string& text, vmValType& type, bool inFunction,
                                             int32_t functionIndex) {
    parser.lines.assign(1, text);
    parser.textMode = false;
    parser.line = parser.column = 0;
    parser.error = false;
    lastLine = lastColumn = 0;
    clearState();
    // The program's own language mode, so that "/" and the call rules mean what they meant there.
    syntax = programSyntax;
    const bool valid =
        functionIndex >= 0 && size_t(functionIndex) < vm.userFunctions.size() && vm.userFunctions[size_t(functionIndex)].prototypeIndex >= 0;
    this->inFunction = inFunction && valid;
    currentFunction = valid ? functionIndex : -1;
    currentCodeBlock = 0;
    error = false;

    const size_t start = vm.code.size();
    bool ok = getToken(true) && compileExpression();
    if (ok && token.kind != TOKEN_EOL && token.kind != TOKEN_EOF) ok = fail("Extra characters after expression");
    if (ok) {
        addInstruction(OP_END, VTP_INT, 0);
        type = regType;
    } else {
        // Nothing half-compiled is left behind the program.
        vm.code.resize(start);
    }
    removableDerefs.clear();
    this->inFunction = false;
    return ok;
}

std::string VelBasicCompiler::userFunctionName(int32_t index) const {
    auto it = functionNamesByIndex.find(index);
    return it == functionNamesByIndex.end() ? "???" : it->second;
}

std::string VelBasicCompiler::gosubLabelName(int32_t returnAddress) const {
    if (returnAddress <= 0 || size_t(returnAddress) >= vm.code.size()) return "???";
    const int32_t callIndex = returnAddress - 1;
    uint8_t opcode = vm.code[size_t(callIndex)].opcode;
    // A breakpoint may sit on the gosub itself.
    for (const vmPatchedOpcode& patched : vm.patchedOpcodes)
        if (patched.index == callIndex) opcode = patched.opcode;
    if (opcode != OP_CALL) return "???";
    auto label = labelNames.find(vm.code[size_t(callIndex)].operand);
    return label == labelNames.end() ? "???" : label->second;
}

std::string VelBasicCompiler::standardFunctionName(int32_t index) const {
    for (const auto& [name, i] : standardFunctionIndex)
        if (i == index) return name;
    return "???";
}

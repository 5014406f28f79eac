// Code blocks: "begincodeblock" ... "endcodeblock" (also what "includeblock" becomes), and
// "bindcode" and "exec", which choose a block and run its main code.
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

bool VelBasicCompiler::compileBeginCodeBlock() {
    // begincodeblock constant-string
    if (currentCodeBlock != 0) return fail("Must end previous code block with 'endcodeblock' before beginning a new one");
    if (inFunction) return fail("Cannot begin a code block inside a user function");
    if (!flowStack.empty()) return fail("Cannot begin a code block inside a flow control structure");
    if (!getToken()) return false;
    int32_t type = VTP_STRING, value = 0;
    std::string name;
    if (!evaluateConstantExpression(type, value, name)) return false;
    // The main flow jumps over the block; the block's code starts after the jump.
    addInstruction(OP_JUMP, VTP_INT, 0);
    currentCodeBlock = vm.newCodeBlock();
    vm.codeBlocks[size_t(currentCodeBlock)].setName(name);
    return true;
}

bool VelBasicCompiler::compileEndCodeBlock() {
    // endcodeblock
    if (currentCodeBlock == 0) return fail("'endcodeblock' without 'begincodeblock'");
    if (inFunction) return fail("Cannot end a code block inside a user function");
    if (!flowStack.empty()) return fail("Cannot end a code block inside a flow control structure");
    if (!getToken()) return false;
    // The block's main code returns as a gosub does (exec runs it as one).
    addInstruction(OP_RETURN, VTP_INT, 0);
    setOperand(vm.codeBlocks[size_t(currentCodeBlock)].programOffset - 1, instructionCount());
    currentCodeBlock = 0;
    return true;
}

bool VelBasicCompiler::compileBindCode() {
    // bindcode expr
    if (!getToken()) return false;
    if (!compileExpression() || !compileConvert(VTP_INT)) return false;
    addInstruction(OP_BINDCODE, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compileExec() {
    // exec [expr]
    if (!getToken()) return false;
    if (!atSeparatorOrEnd()) {
        if (!compileExpression() || !compileConvert(VTP_INT)) return false;
        addInstruction(OP_BINDCODE, VTP_INT, 0);
    }
    addInstruction(OP_EXEC, VTP_INT, 0);
    return true;
}

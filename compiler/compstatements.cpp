// The statement dispatcher, separators, labels and jumps, end and run, and print.
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

bool VelBasicCompiler::compileStatement() {
    needsSeparator = true;
    // A bad token after this one is reported when it is really read, not by the peek.
    const uint32_t line = parser.line, column = parser.column;
    const compToken next = parser.PeekToken(false, false);
    if (parser.error) {
        parser.error = false;
        parser.line = line;
        parser.column = column;
    }

    bool ok;
    if (token.newLine && token.kind == TOKEN_NAME && next.kind == TOKEN_SYMBOL && next.text == ":") {
        ok = compileLabel();
    } else {
        const std::string& t = token.text;
        if (t == "struc" || t == "type")
            ok = compileStructure();
        else if (t == "dim")
            ok = compileDim();
        else if (t == "goto")
            ok = compileJump(OP_JUMP);
        else if (t == "gosub")
            ok = compileJump(OP_CALL);
        else if (t == "return")
            ok = compileReturn();
        else if (t == "if")
            ok = compileIf(false);
        else if (t == "elseif")
            ok = compileElse(true) && compileIf(true);
        else if (t == "else")
            ok = compileElse(false);
        else if (t == "endif")
            ok = compileEndIf(false);
        else if (t == "for")
            ok = compileFor();
        else if (t == "next")
            ok = compileNext();
        else if (t == "while")
            ok = compileWhile();
        else if (t == "wend")
            ok = compileWend();
        else if (t == "do")
            ok = compileDo();
        else if (t == "loop")
            ok = compileLoop();
        else if (t == "end")
            ok = compileEnd();
        else if (t == "run") {
            ok = getToken();
            if (ok) addInstruction(OP_RUN, VTP_INT, 0);
        } else if (t == "const")
            ok = compileConst();
        else if (t == "alloc")
            ok = compileAlloc();
        else if (t == "data")
            ok = compileData();
        else if (t == "read")
            ok = compileRead();
        else if (t == "reset")
            ok = compileReset();
        else if (t == "print" || t == "printr")
            ok = compilePrint(t == "printr");
        else if (t == "input")
            ok = compileInput();
        else if (t == "language")
            ok = compileLanguage();
        else if (t == "function" || t == "sub") {
            vmValType unused;
            ok = compileUserFunctionHeader(0, unused);
        } else if (t == "endfunction" || t == "endsub")
            ok = compileEndFunction(t == "endfunction");
        else if (t == "declare" && (toLowerCase(next.text) == "struc" || toLowerCase(next.text) == "type"))
            ok = getToken() && compileStructureDeclaration();
        else if (t == "declare")
            ok = compileDeclare();
        else if (t == "runtime")
            ok = compileRuntime();
        else if (t == "bindcode")
            ok = compileBindCode();
        else if (t == "exec")
            ok = compileExec();
        else if (t == "begincodeblock")
            ok = compileBeginCodeBlock();
        else if (t == "endcodeblock")
            ok = compileEndCodeBlock();
        else
            ok = compileStatementByKind();
    }
    if (!ok) return false;
    if (tempDataUsed) {
        addInstruction(OP_FREE_TEMP, VTP_INT, 0);
        tempDataUsed = false;
    }
    return skipSeparators();
}

bool VelBasicCompiler::compileStatementByKind() {
    if (token.kind == TOKEN_FUNCTION) return compileFunctionCall(false);
    if (token.kind == TOKEN_USER_FUNCTION) return compileUserFunctionCall(false, false, false);
    if (token.kind == TOKEN_RUNTIME_FUNCTION) return compileUserFunctionCall(false, true, false);
    // A variable reference, assigned to when "=" follows.
    callAsStatement = true;
    if (!compileVariable()) return false;
    if (token.text == "=") return compileAssignment();
    return true;
}

bool VelBasicCompiler::skipSeparators() {
    if (needsSeparator && !atSeparatorOrEnd()) return fail("Expected ':'");
    for (;;) {
        if (token.kind == TOKEN_EOL || token.kind == TOKEN_EOF) {
            while (!flowStack.empty() && !flowStack.back().multiLine &&
                   (flowStack.back().kind == FLOW_IF || flowStack.back().kind == FLOW_ELSE))
                if (!compileEndIf(true)) return false;
            // What is still open at a line end spans lines; records from earlier lines already do.
            for (size_t i : singleLineFlows)
                if (i < flowStack.size()) flowStack[i].multiLine = true;
            singleLineFlows.clear();
            if (!getToken(true)) return false;
        } else if (token.text == ":" && token.kind == TOKEN_SYMBOL) {
            if (!getToken(true)) return false;
        } else {
            return true;
        }
    }
}

bool VelBasicCompiler::compileLabel() {
    // name ":"
    const std::string name = token.text;
    if (inFunction) return fail("You cannot use a label inside a function or subroutine");
    if (labels.count(name)) return fail("Duplicate label name: " + name);
    const int32_t index = instructionCount();
    labels[name] = {index, int32_t(vm.programData.size())};
    labelNames[index] = name;
    return getToken();
}

bool VelBasicCompiler::compileJump(uint8_t opcode) {
    // goto label | gosub label
    if (!getToken()) return false;
    if (opcode == OP_JUMP && inFunction) return fail("Cannot use 'goto' inside a function or subroutine");
    if (token.kind != TOKEN_NAME) return fail("Expected label name");
    gotoFixups.push_back({instructionCount(), token.text});
    addInstruction(opcode, VTP_INT, 0);
    return getToken();
}

bool VelBasicCompiler::compileReturn() {
    // return (from gosub) | return [expr] (from a function or sub)
    if (!getToken()) return false;
    if (inFunction) return compileFunctionReturn();
    addInstruction(OP_RETURN, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compileEnd() {
    // end | end if
    if (!getToken()) return false;
    if (token.text == "if") return compileEndIf(false);
    if (token.text == "function" || token.text == "sub") return compileEndFunction(token.text == "function");
    addInstruction(OP_END, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compilePrint(bool isPrintr) {
    // print [ expr { ";" expr } ] [ ";" ]
    if (!getToken()) return false;
    int items = 0;
    bool endsWithSemicolon = false;
    while (!atSeparatorOrEnd()) {
        if (token.text == ";" && token.kind == TOKEN_SYMBOL) {
            endsWithSemicolon = true;
            if (!getToken()) return false;
            continue;
        }
        endsWithSemicolon = false;
        if (items > 0) compilePush();
        if (!compileExpression()) return false;
        if (!compileConvert(VTP_STRING)) return false;
        ++items;
    }
    for (int i = 1; i < items; ++i) {
        if (!compilePop()) return false;
        addInstruction(OP_OP_PLUS, VTP_STRING, 0);
    }

    std::string name;
    if (isPrintr)
        name = "printr";
    else if (syntax == SYNTAX_VORNIC)
        name = items > 0 ? "print" : "";
    else if (!endsWithSemicolon)
        name = "printr";
    else
        name = items > 0 ? "print" : "";
    if (name.empty()) return true;

    if (items > 0) compilePush();
    compExtFuncSpec function;
    if (!lookupFunction(name, items > 0, VTP_STRING, function)) return false;
    emitCall(function);
    emitTimeshare(*function.spec);
    if (items > 0) return compilePop();
    return true;
}

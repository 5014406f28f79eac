// The statement dispatcher, separators, labels and jumps, end and run, and print.
#include <unordered_map>

#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

namespace {

// One value for each kind of statement the dispatcher switches on; several words share one value,
// such as "struc" and "type" (Structure) or "function" and "sub" (Function).
enum class StatementWord {
    Structure, Dim, Goto, Gosub, Return, If, ElseIf, Else, EndIf, For, Next, While, Wend, Do, Loop, End, Run,
    Const, Alloc, Data, Read, Reset, Print, Printr, Input, Language, Function, EndFunction, EndSub, Declare,
    Runtime, BindCode, Exec, BeginCodeBlock, EndCodeBlock,
};

// The words that open a statement of their own; every other token starts a call or a variable.
const std::unordered_map<std::string, StatementWord>& statementWords() {
    // Built once, on the first call. The lookup is by exact text, so a token whose text does not
    // match one of these lower-case keys finds no entry and goes to compileStatementByKind.
    static const std::unordered_map<std::string, StatementWord> words = {
        {"struc", StatementWord::Structure},
        {"type", StatementWord::Structure},
        {"dim", StatementWord::Dim},
        {"goto", StatementWord::Goto},
        {"gosub", StatementWord::Gosub},
        {"return", StatementWord::Return},
        {"if", StatementWord::If},
        {"elseif", StatementWord::ElseIf},
        {"else", StatementWord::Else},
        {"endif", StatementWord::EndIf},
        {"for", StatementWord::For},
        {"next", StatementWord::Next},
        {"while", StatementWord::While},
        {"wend", StatementWord::Wend},
        {"do", StatementWord::Do},
        {"loop", StatementWord::Loop},
        {"end", StatementWord::End},
        {"run", StatementWord::Run},
        {"const", StatementWord::Const},
        {"alloc", StatementWord::Alloc},
        {"data", StatementWord::Data},
        {"read", StatementWord::Read},
        {"reset", StatementWord::Reset},
        {"print", StatementWord::Print},
        {"printr", StatementWord::Printr},
        {"input", StatementWord::Input},
        {"language", StatementWord::Language},
        {"function", StatementWord::Function},
        {"sub", StatementWord::Function},
        {"endfunction", StatementWord::EndFunction},
        {"endsub", StatementWord::EndSub},
        {"declare", StatementWord::Declare},
        {"runtime", StatementWord::Runtime},
        {"bindcode", StatementWord::BindCode},
        {"exec", StatementWord::Exec},
        {"begincodeblock", StatementWord::BeginCodeBlock},
        {"endcodeblock", StatementWord::EndCodeBlock},
    };
    return words;
}

}  // namespace

// The token after this one, read ahead. A bad token there is reported when it is really
// read, not by the peek.
compToken VelBasicCompiler::peekNextToken() {
    // The position is saved because PeekToken puts it back only when there is no error. On a
    // reader error it is restored here and the error cleared, so the later getToken reads the same
    // token again and reports the error there.
    const uint32_t line = parser.line, column = parser.column;
    const compToken next = parser.PeekToken(false, false);
    if (parser.error) {
        parser.error = false;
        parser.line = line;
        parser.column = column;
    }
    return next;
}

// Every path sets needsSeparator first and ends in endStatement, which frees temporaries and then
// demands a ':', a line end or the end of input, unless needsSeparator was cleared while the
// statement compiled.
bool VelBasicCompiler::compileStatement() {
    needsSeparator = true;
    // Only a name opening a line can be a label; only "declare" looks further ahead as well.
    if (token.newLine && token.kind == TOKEN_NAME) {
        // The peek leaves the parser where it was, so compileLabel still has the name as its
        // current token.
        const compToken next = peekNextToken();
        if (next.kind == TOKEN_SYMBOL && next.is(':')) return compileLabel() && endStatement();
    }

    const auto& words = statementWords();
    const auto word = words.find(token.text);
    // Anything not in the table, such as a call, a variable or an assignment, is compiled by token
    // kind instead.
    if (word == words.end()) return compileStatementByKind() && endStatement();
    bool ok;
    switch (word->second) {
    case StatementWord::Structure: ok = compileStructure(); break;
    case StatementWord::Dim: ok = compileDim(); break;
    case StatementWord::Goto: ok = compileJump(OP_JUMP); break;
    case StatementWord::Gosub: ok = compileJump(OP_CALL); break;
    case StatementWord::Return: ok = compileReturn(); break;
    case StatementWord::If: ok = compileIf(false); break;
    // The pending branch is closed as for else, and the condition that follows is compiled as an
    // if. The true arguments tell both calls that they come from elseif.
    case StatementWord::ElseIf: ok = compileElse(true) && compileIf(true); break;
    case StatementWord::Else: ok = compileElse(false); break;
    case StatementWord::EndIf: ok = compileEndIf(false); break;
    case StatementWord::For: ok = compileFor(); break;
    case StatementWord::Next: ok = compileNext(); break;
    case StatementWord::While: ok = compileWhile(); break;
    case StatementWord::Wend: ok = compileWend(); break;
    case StatementWord::Do: ok = compileDo(); break;
    case StatementWord::Loop: ok = compileLoop(); break;
    case StatementWord::End: ok = compileEnd(); break;
    case StatementWord::Run:
        // "run" takes no operands: the word is consumed and OP_RUN is emitted with operand 0.
        ok = getToken();
        if (ok) addInstruction(OP_RUN, VTP_INT, 0);
        break;
    case StatementWord::Const: ok = compileConst(); break;
    case StatementWord::Alloc: ok = compileAlloc(); break;
    case StatementWord::Data: ok = compileData(); break;
    case StatementWord::Read: ok = compileRead(); break;
    case StatementWord::Reset: ok = compileReset(); break;
    case StatementWord::Print: ok = compilePrint(false); break;
    case StatementWord::Printr: ok = compilePrint(true); break;
    case StatementWord::Input: ok = compileInput(); break;
    case StatementWord::Language: ok = compileLanguage(); break;
    case StatementWord::Function: {
        // A statement-level header has no use for the type it reports.
        vmValType unused;
        ok = compileUserFunctionHeader(0, unused);
        break;
    }
    case StatementWord::EndFunction: ok = compileEndFunction(true); break;
    case StatementWord::EndSub: ok = compileEndFunction(false); break;
    case StatementWord::Declare: {
        // The peeked token comes straight from the reader without classification, so it is lowered
        // here. For "struc" or "type", "declare" is consumed so that compileStructureDeclaration
        // starts at that word. Any other token goes to compileDeclare with "declare" still
        // current.
        const std::string next = toLowerCase(peekNextToken().text);
        ok = next == "struc" || next == "type" ? getToken() && compileStructureDeclaration() : compileDeclare();
        break;
    }
    case StatementWord::Runtime: ok = compileRuntime(); break;
    case StatementWord::BindCode: ok = compileBindCode(); break;
    case StatementWord::Exec: ok = compileExec(); break;
    case StatementWord::BeginCodeBlock: ok = compileBeginCodeBlock(); break;
    case StatementWord::EndCodeBlock: ok = compileEndCodeBlock(); break;
    }
    return ok && endStatement();
}

// After a statement: its temporary data freed, then the separators to the next one.
bool VelBasicCompiler::endStatement() {
    // OP_FREE_TEMP is emitted only after a statement that set tempDataUsed. The flag is reset so
    // the next statement emits it only if it uses temporaries too.
    if (tempDataUsed) {
        addInstruction(OP_FREE_TEMP, VTP_INT, 0);
        tempDataUsed = false;
    }
    return skipSeparators();
}

bool VelBasicCompiler::compileStatementByKind() {
    // The classifier's token kind picks the call form. Only the runtime-function call passes true
    // as its second argument.
    if (token.kind == TOKEN_FUNCTION) return compileFunctionCall(false);
    if (token.kind == TOKEN_USER_FUNCTION) return compileUserFunctionCall(false, false, false);
    if (token.kind == TOKEN_RUNTIME_FUNCTION) return compileUserFunctionCall(false, true, false);
    // A variable reference, assigned to when "=" follows.
    callAsStatement = true;
    if (!compileVariable()) return false;
    // Without "=", the reference stands on its own, as a function-pointer call statement does.
    if (token.is('=')) return compileAssignment();
    return true;
}

bool VelBasicCompiler::skipSeparators() {
    if (needsSeparator && !atSeparatorOrEnd()) return fail("Expected ':'");
    for (;;) {
        if (token.kind == TOKEN_EOL || token.kind == TOKEN_EOF) {
            // At a line end, every if or else still open that is not multiLine is closed
            // implicitly, innermost first. So a one-line if needs no endif.
            while (!flowStack.empty() && !flowStack.back().multiLine &&
                   (flowStack.back().kind == FLOW_IF || flowStack.back().kind == FLOW_ELSE))
                if (!compileEndIf(true)) return false;
            // What is still open at a line end spans lines; records from earlier lines already do.
            for (size_t i : singleLineFlows)
                if (i < flowStack.size()) flowStack[i].multiLine = true;
            singleLineFlows.clear();
            if (!getToken(true)) return false;
        } else if (token.is(':') && token.kind == TOKEN_SYMBOL) {
            if (!getToken(true)) return false;
        } else {
            return true;
        }
    }
}

bool VelBasicCompiler::compileLabel() {
    // name ":"
    const std::string name = token.text;
    // Labels are global: none is allowed inside a function, and each name may be used only once.
    if (inFunction) return fail("You cannot use a label inside a function or subroutine");
    if (labels.count(name)) return fail("Duplicate label name: " + name);
    const int32_t index = instructionCount();
    // The label records the index of the next instruction and the current size of programData;
    // labelNames maps that index back to the name.
    labels[name] = {index, int32_t(vm.programData.size())};
    labelNames[index] = name;
    return getToken();
}

bool VelBasicCompiler::compileJump(uint8_t opcode) {
    // goto label | gosub label
    if (!getToken()) return false;
    // gosub is allowed inside a function; goto is not.
    if (opcode == OP_JUMP && inFunction) return fail("Cannot use 'goto' inside a function or subroutine");
    if (token.kind != TOKEN_NAME) return fail("Expected label name");
    // The label may appear further down, so the target is not looked up here. The jump's
    // instruction index and the name are queued in gotoFixups, and the jump is emitted with
    // operand 0.
    gotoFixups.push_back({instructionCount(), token.text});
    addInstruction(opcode, VTP_INT, 0);
    return getToken();
}

bool VelBasicCompiler::compileReturn() {
    // return (from gosub) | return [expr] (from a function or sub)
    if (!getToken()) return false;
    // Inside a function, return belongs to the function and may carry a value. Outside one, it is
    // a gosub return with no value.
    if (inFunction) return compileFunctionReturn();
    addInstruction(OP_RETURN, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compileEnd() {
    // end | end if
    if (!getToken()) return false;
    // "end if", "end function" and "end sub" are taken as two words. Any other word after "end" is
    // left for the next statement, and OP_END is emitted.
    if (token.text == "if") return compileEndIf(false);
    if (token.text == "function" || token.text == "sub") return compileEndFunction(token.text == "function");
    addInstruction(OP_END, VTP_INT, 0);
    return true;
}

bool VelBasicCompiler::compilePrint(bool isPrintr) {
    // print [ expr { ";" expr } ] [ ";" ]
    if (!getToken()) return false;
    // Every item is converted to a string. Each item after the first is preceded by a push of the
    // running value, and the pushed values are then popped and joined with OP_OP_PLUS, one pop for
    // each extra item. For example, three items give two pushes, two pops and two joins, so one
    // string is passed to a single call.
    int items = 0;
    bool endsWithSemicolon = false;
    while (!atSeparatorOrEnd()) {
        // A ';' only separates items. When it is the last token, endsWithSemicolon stays true and
        // decides which function is called.
        if (token.is(';') && token.kind == TOKEN_SYMBOL) {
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

    // printr always calls "printr". In SYNTAX_VORNIC, print calls "print" when there are items and
    // nothing otherwise. In the other syntaxes, a statement not ending in ';' calls "printr", so a
    // bare "print" calls printr with no argument; "print x;" calls "print"; and "print ;" calls
    // nothing.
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

    // The joined string is pushed as the argument, and the lookup is told whether an argument is
    // passed. The push is undone by the pop after the call and its timeshare.
    if (items > 0) compilePush();
    compExtFuncSpec function;
    if (!lookupFunction(name, items > 0, VTP_STRING, function)) return false;
    emitCall(function);
    emitTimeshare(*function.spec);
    if (items > 0) return compilePop();
    return true;
}

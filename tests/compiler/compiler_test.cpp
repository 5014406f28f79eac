// The compiler core on a real machine: call rules per language mode, overload resolution,
// operator functions with their rollback, emitted code shapes and positions, and that a
// second compilation of a program gives the same code.
#include <gtest/gtest.h>

#include "tests/compiler/compilerfixture.h"

namespace {

struct CallCase {
    int32_t syntax;
    const char* program;
    const char* expected;  // output, or "compile error: ..." with the error text
    int32_t errorColumn;   // 0-based, of the current token; -1 when not checked
};

const CallCase callCases[] = {
    // brackets as registered in vornic and traditional_print; only for functions with
    // parameters and a result in traditional and traditional_suffix
    {SYNTAX_VORNIC, "out(3)", "out(3)", -1},
    {SYNTAX_TRADITIONAL_PRINT, "out(3)", "out(3)", -1},
    {SYNTAX_TRADITIONAL, "out 3", "out(3)", -1},
    {SYNTAX_TRADITIONAL_SUFFIX, "out 3", "out(3)", -1},
    {SYNTAX_VORNIC, "out 3", "compile error: Expected '('", 4},
    {SYNTAX_VORNIC, "printr twice(4) + ticks()", "50\n", -1},
    {SYNTAX_TRADITIONAL, "printr twice(4) + ticks", "50\n", -1},
    {SYNTAX_VORNIC, "printr ticks + 1", "compile error: Expected '('", 13},
    {SYNTAX_TRADITIONAL, "printr ticks() + 1", "compile error: Unexpected '('", 12},
    {SYNTAX_TRADITIONAL, "printr twice 4", "compile error: Expected '('", 13},
    // argument counts
    {SYNTAX_VORNIC, "out(1, 2)", "compile error: Expected ')'", 5},
    {SYNTAX_TRADITIONAL, "out 1, 2", "compile error: Expected ':' or end of line", 5},
    {SYNTAX_VORNIC, "pair(1)", "compile error: Expected ','", 6},
    {SYNTAX_VORNIC, "out()", "compile error: Expected function parameter", 4},
    {SYNTAX_TRADITIONAL, "pair", "compile error: Expected function parameter", 4},
    {SYNTAX_VORNIC, "pair(1 2)", "compile error: Expected ','", 7},
    // a procedure inside an expression
    {SYNTAX_VORNIC, "printr out(1)", "compile error: out does not return a value", 10},
    // overloads: the first registered overload that takes the argument decides its type,
    // and the first library's overloads come first
    {SYNTAX_VORNIC, "printr pick(1)", "string\n", -1},
    {SYNTAX_VORNIC, "printr pick(\"x\")", "string\n", -1},
    {SYNTAX_VORNIC, "printr pickr(1)", "real\n", -1},
    {SYNTAX_VORNIC, "out(\"text\")", "second(text)", -1},
    {SYNTAX_VORNIC, "out(2.75)", "out(2)", -1},
    {SYNTAX_VORNIC, "pair(1.5, 2)", "pair(1,2.000000)", -1},
    {SYNTAX_VORNIC, "out(\"x\" + 1)", "second(x1)", -1},
    // constants registered by a library are replaced by their value; print shows 6 digits
    {SYNTAX_VORNIC, "printr answer; \" \"; m_test; \" \"; m_test - 3.1415927", "42 3.14159 0\n", -1},
};

TEST(CompilerCalls, BracketsArgumentsAndOverloadsByMode) {
    CompilerFixture f;
    for (const CallCase& c : callCases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(f.compileAndRun(c.program, c.syntax), c.expected);
        if (c.errorColumn >= 0) {
            EXPECT_EQ(f.compiler->token.line, 0);
            EXPECT_EQ(f.compiler->token.column, c.errorColumn);
        }
    }
}

std::vector<uint8_t> opcodes(const VelVM& vm) {
    std::vector<uint8_t> list;
    for (const vmInstruction& i : vm.code) list.push_back(i.opcode);
    return list;
}

TEST(CompilerCalls, CallCodePushesConvertsCallsPopsThenTimeshares) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("dim b\npair(1, b)"));
    // dim b: OP_DECLARE; then 1, push INT; b, conversion to REAL, push REAL; the call; two
    // pops; the program's end
    std::vector<uint8_t> expected = {OP_DECLARE,  OP_LOAD_CONST, OP_PUSH, OP_LOAD_VAR, OP_DEREF,
                                     OP_CONV_INT_REAL, OP_PUSH,  OP_CALL_DLL, OP_POP,  OP_POP, OP_END};
    EXPECT_EQ(opcodes(*f.vm), expected);
    const vmInstruction& call = f.vm->code[7];
    EXPECT_EQ(call.operand, (0 << 24) | 10);  // library 0, its eleventh function
    EXPECT_EQ(int8_t(f.vm->code[6].type), VTP_REAL);

    ASSERT_TRUE(f.compile("out(\"x\")"));
    EXPECT_EQ(f.vm->code[2].operand, (1 << 24) | 1);  // the second library's second function
    ASSERT_TRUE(f.compile("out(1)"));
    expected = {OP_LOAD_CONST, OP_PUSH, OP_CALL_DLL, OP_POP, OP_TIMESHARE, OP_END};
    EXPECT_EQ(opcodes(*f.vm), expected);
    ASSERT_TRUE(f.compile("printr 1; 2"));
    // print: the items joined into one string, the timeshare before the argument's pop
    expected = {OP_LOAD_CONST, OP_CONV_INT_STRING, OP_PUSH, OP_LOAD_CONST, OP_CONV_INT_STRING, OP_POP,
                OP_OP_PLUS, OP_PUSH, OP_CALL_DLL, OP_COND_TIMESHARE, OP_POP, OP_END};
    EXPECT_EQ(opcodes(*f.vm), expected);
}

TEST(CompilerOperators, ArraysBecomeOperatorCallsWhileIntPlusStaysAnOpcode) {
    CompilerFixture f;
    EXPECT_EQ(f.compileAndRun("dim a(2), b(4), x\nx = a + b\nprintr x"), "305\n");
    bool calls = false;
    for (const vmInstruction& i : f.vm->code) calls |= i.opcode == OP_CALL_DLL && i.operand == ((1 << 24) | 2);
    EXPECT_TRUE(calls);

    // The failed attempt at "operator+" leaves no trace: the code is the same as with no
    // operator functions at all.
    const char* program = "dim x, s$\nx = 1 + 2 * -x\ns$ = \"a\" + x - 1\nprintr x; s$";
    ASSERT_TRUE(f.compile(program));
    std::vector<vmInstruction> withOperators = f.vm->code;
    CompilerFixture plain(false);
    ASSERT_TRUE(plain.compile(program));
    ASSERT_EQ(withOperators.size(), plain.vm->code.size());
    for (size_t i = 0; i < withOperators.size(); ++i) {
        EXPECT_EQ(withOperators[i].opcode, plain.vm->code[i].opcode) << i;
        EXPECT_EQ(withOperators[i].operand, plain.vm->code[i].operand) << i;
    }
    EXPECT_TRUE(f.compiler->operandStack.empty());

    // An operator no function accepts falls back to the opcode, which fails when run.
    EXPECT_EQ(f.compileAndRun("dim a(2), b(4)\nprintr a - b"), "compile error: Operator cannot be applied to this data type");
}

TEST(CompilerCalls, ArraymaxNeedsTheLibraryFunctionAndAnIntResult) {
    CompilerFixture plain(false);
    EXPECT_EQ(plain.compileAndRun("dim a(3)\nprintr arraymax(a)"), "compile error: 'arraymax' function not found");
    EXPECT_EQ(plain.compiler->token.column, 18);  // the end of the line, after the ")"
    CompilerFixture f;
    EXPECT_EQ(f.compileAndRun("dim a(3)\nprintr arraymax(a)"),
              "compile error: 'arraymax' function should return an integer.");
}

void noOp(IDLL_Vornic_Runtime&) {}

// (INT, INT) overloads, then one for STRING at the given position.
bool compilesWithStringOverloadAt(int position) {
    TestPlugin plugin("many", nullptr, [position](IDLL_Vornic_FunctionRegistry& reg) {
        for (int i = 1; i < position; ++i) {
            reg.registerVoidFunction("many", noOp);
            reg.addParam(DLL_BASIC_INT);
            reg.addParam(DLL_BASIC_INT);
        }
        reg.registerVoidFunction("many", noOp);
        reg.addParam(DLL_BASIC_STRING);
    });
    PluginManager manager(false);
    manager.addLibrary(&plugin);
    VelVM vm(&manager, nullptr, 100000, 1000);
    VelBasicCompiler compiler(vm, manager, false);
    compiler.parser.lines = {"many(\"x\")"};
    bool ok = compiler.compile();
    if (!ok) {
        EXPECT_EQ(compiler.errorText, "Incorrect data type");
    }
    return ok;
}

TEST(CompilerCalls, AtMost256CandidatesAreConsidered) {
    EXPECT_TRUE(compilesWithStringOverloadAt(COMP_MAX_CANDIDATES));
    EXPECT_FALSE(compilesWithStringOverloadAt(COMP_MAX_CANDIDATES + 1));
}

TEST(CompilerProgram, SecondCompileGivesIdenticalCode) {
    CompilerFixture f;
    const char* program =
        "language traditional\nconst n = 3, s$ = \"t\"\ndim i, r#, t$\nfor i = 1 to n step 2\n r# = r# + i / 2\n"
        "if r# > 1 then t$ = t$ + s$ else t$ = t$ + \"-\"\nnext\nlanguage vornic\nprintr t$; r#; 7 / 2\nend";
    ASSERT_TRUE(f.compile(program, SYNTAX_VORNIC));
    const std::vector<vmInstruction> first = f.vm->code;
    const std::vector<std::string> strings = f.vm->stringConstants;
    const size_t variables = f.vm->variables.variables.size();
    EXPECT_EQ(f.run(), "");
    EXPECT_EQ(CompilerFixture::output, "-t23\n");
    ASSERT_TRUE(f.compile(program, SYNTAX_VORNIC));
    ASSERT_EQ(first.size(), f.vm->code.size());
    for (size_t i = 0; i < first.size(); ++i) {
        const vmInstruction &a = first[i], &b = f.vm->code[i];
        EXPECT_TRUE(a.opcode == b.opcode && a.type == b.type && a.operand == b.operand &&
                    a.sourceLine == b.sourceLine && a.sourceColumn == b.sourceColumn)
            << "instruction " << i;
    }
    EXPECT_EQ(strings, f.vm->stringConstants);
    EXPECT_EQ(variables, f.vm->variables.variables.size());
}

TEST(CompilerProgram, PositionsNeverGoBackwardsAndFollowTheCurrentToken) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("dim i\nfor i = 1 to 2\n  printr i\nnext"));
    int32_t line = 0, column = 0;
    for (const vmInstruction& i : f.vm->code) {
        EXPECT_TRUE(i.sourceLine > line || (i.sourceLine == line && i.sourceColumn >= column));
        line = i.sourceLine;
        column = i.sourceColumn;
    }
    // The test before the next pass and the increment, compiled again at the "next", belong
    // to it; the jump back to the body to the token after it, and so does the increment
    // after the last pass, which follows the jump.
    size_t jump = f.vm->code.size() - 1, print;
    while (f.vm->code[jump].opcode != OP_JUMP) --jump;
    for (print = jump; f.vm->code[print].opcode != OP_POP; --print) {}
    ASSERT_LT(print + 1, jump);
    for (size_t i = print + 1; i < jump; ++i) {
        EXPECT_EQ(f.vm->code[i].sourceLine, 3);
        EXPECT_EQ(f.vm->code[i].sourceColumn, 0);
    }
    for (size_t i = jump; i + 1 < f.vm->code.size(); ++i) {
        EXPECT_EQ(f.vm->code[i].sourceLine, 3);
        EXPECT_EQ(f.vm->code[i].sourceColumn, 4);
    }
}

TEST(CompilerProgram, PatchedBreakpointsArePutBackBeforeCodeIsAdded) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("dim a\na = 1"));
    f.vm->patchedOpcodes.push_back({1, f.vm->code[1].opcode});
    f.vm->code[1].opcode = OP_BREAKPT;
    f.vm->breakpointsPatched = true;
    f.compiler->addInstruction(OP_NOP, VTP_INT, 0);
    EXPECT_EQ(f.vm->code[1].opcode, OP_LOAD_VAR);
    EXPECT_FALSE(f.vm->breakpointsPatched);
    EXPECT_TRUE(f.vm->patchedOpcodes.empty());
}

TEST(CompilerProgram, TablesForTheHighlighter) {
    CompilerFixture f;
    EXPECT_EQ(f.compiler->reservedWords.size(), 52u);
    EXPECT_TRUE(f.compiler->isReservedWord("EndCodeBlock"));
    EXPECT_FALSE(f.compiler->isReservedWord("print"));
    EXPECT_FALSE(f.compiler->isReservedWord("and"));
    for (const char* op : {"and", "lor", "not", "<>", "=", "-", "%"})
        EXPECT_TRUE(f.compiler->isOperator(op)) << op;
    for (const char* op : {"!", "&", "dim", "("}) EXPECT_FALSE(f.compiler->isOperator(op)) << op;
    EXPECT_TRUE(f.compiler->isFunctionName("pickr"));
    EXPECT_FALSE(f.compiler->isFunctionName("dim"));
    EXPECT_TRUE(f.compiler->isConstant("Answer"));
    ASSERT_TRUE(f.compile("const mine = 1"));
    EXPECT_FALSE(f.compiler->isConstant("mine"));  // the program's own are not offered
}

TEST(CompilerConstants, EvaluationLeavesNoCodeAndSurvivesAFault) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("const a = 6 * 7\nprintr a"));
    // only the print statement's code remains
    EXPECT_EQ(f.vm->code.front().opcode, OP_LOAD_CONST);
    EXPECT_EQ(f.vm->code.front().operand, 42);
    EXPECT_EQ(f.vm->ip, 0);
    EXPECT_FALSE(f.compile("const c = 7 % 0"));
    EXPECT_EQ(f.compiler->errorText, "Error evaluating constant expression");
    EXPECT_EQ(f.compileAndRun("const c = 7 % 3\nprintr c"), "1\n");
}

}  // namespace

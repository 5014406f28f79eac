// User functions, code blocks and watches in the compiler: every compile error with its
// position, the shapes of calls and ends that scripts cannot see, prototypes shared by equal
// signatures, and watch expressions compiled and run on a paused program.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/compiler/compilerfixture.h"

namespace {

// One program that must fail to compile, with its exact error text and where the compiler's
// current token stood when it stopped. For example, in "declare foo" the text "declare " is 8
// characters long, so column 8 is the start of "foo", the token that was rejected.
struct ErrorCase {
    const char* program;
    const char* error;
    int32_t line, column;  // 0-based, of the current token
};

const ErrorCase errorCases[] = {
    // headers
    {"declare foo", "Expected 'function', 'sub', 'struc' or 'type'", 0, 8},
    {"runtime foo", "Expected 'sub' or 'function'", 0, 8},
    {"function f()\nsub g()", "Cannot define a function or subroutine inside another function or subroutine", 1, 0},
    {"dim i\nfor i = 1 to 2\nsub s()", "'for' without 'next'", 1, 3},
    {"dim v\nfunction v()", "'v' has already been used as a variable name", 1, 10},
    {"function dim()", "Expected name", 0, 9},
    {"sub out()", "Expected name", 0, 4},
    {"sub s$()", "Subroutine names cannot end with: $", 0, 4},
    {"function f\nendfunction", "Expected '('", 0, 10},
    {"function f(a\nendfunction", "Expected ')'", 0, 12},
    {"function f(a b)", "Expected ','", 0, 13},
    {"function f(a, a)", "There is already a function parameter called 'a'", 0, 15},
    {"function f(&a(1))", "Use '()' to declare a pointer to an array", 0, 14},
    {"function f()()()()()()()()()()()()", "Arrays cannot have more than 10 dimensions.", 0, 32},
    {"function f()(1)", "')' expected", 0, 13},
    {"function f$() as string", "'f$'s type has already been defined. Cannot use 'as' here.", 0, 14},
    {"function f() as thing", "Expected 'single', 'double', 'integer', 'string' or type name", 0, 16},
    {"sub s()\nendsub\nsub s()", "'s' has already been used as a function/subroutine name", 2, 7},
    {"declare sub s()\ndeclare sub s()", "'s' has already been used as a function/subroutine name", 1, 15},
    {"runtime sub r()\ndeclare sub r()", "'r' has already been used as a runtime function/subroutine name", 1, 15},
    {"runtime sub r()\nruntime sub r()", "'r' has already been used as a runtime function/subroutine name", 1, 15},
    {"runtime sub r()\nsub r()\nendsub\nsub r()", "Runtime function/sub 'r' has already been implemented", 3, 7},
    {"runtime sub r(a)\nsub r(b)", "Function/sub does not match its RUNTIME declaration", 1, 8},
    {"declare function f(a)\nfunction f(b)", "Function/subroutine does not match how it was DECLAREd", 1, 13},
    {"declare function f(a)\nsub f(a)", "Function/subroutine does not match how it was DECLAREd", 1, 8},
    {"struc pt\ndim x\nendstruc\nsub pt()", "'pt' has already been used as a structure name", 3, 6},
    {"declare struc pt\nsub s(p as pt)", "Structure type 'pt' has not been defined yet", 1, 13},
    {"declare struc pt\nfunction pt f()", "Structure type 'pt' has not been defined yet", 1, 15},
    {"struc pt\ndim x\nendstruc\nfunction pt f$()", "\"f$\" is a structure variable, and cannot end with #, $, % or !", 3, 12},
    {"struc pt\ndim x\nendstruc\nstruc other\ndim x\nendstruc\nsub s(p as pt)\nendsub\ndim o as other\ns(o)",
     "Types do not match", 9, 3},
    // ends and returns
    {"endfunction", "'endfunction' without 'function'", 0, 0},
    {"sub s()\nendfunction", "'endfunction' without 'function'", 1, 0},
    {"end sub", "'endsub' without 'sub'", 0, 4},
    {"function f()\nendsub", "'endsub' without 'sub'", 1, 0},
    {"sub s()\ndim i\nfor i = 1 to 2\nendsub", "'for' without 'next'", 2, 3},
    {"function f()\nreturn \"text\"\nendfunction", "Incorrect data type", 1, 13},
    {"dim a(2)\nfunction f()()\nreturn 5\nendfunction", "Cannot convert to INT()", 2, 8},
    {"function f()", "'function' without 'endfunction'", 0, 8},
    {"sub s()", "'sub' without 'endsub'", 0, 3},
    {"declare sub s()", "Function/sub 's' was DECLAREd, but not implemented", 1, 0},
    // calls
    {"sub s()\nendsub\ndim x = s()", "'s' does not return a value", 2, 9},
    {"sub s(a, b)\nendsub\ns(1 2)", "Expected ','", 2, 4},
    {"sub s(a, b)\nendsub\ns(1)", "Expected ','", 2, 3},
    {"sub s(a)\nendsub\ns(1, 2)", "Expected ')'", 2, 3},
    {"sub s(a)\nendsub\ns 1", "Expected '('", 2, 2},
    {"sub s(a)\nendsub\ns(\"x\")", "Types do not match", 2, 5},
    {"sub s(&a)\nendsub\ndim r#\ns(r#)", "Types do not match", 3, 4},
    {"sub s(&a)\nendsub\ns(5)", "Cannot take address of this data", 2, 3},
    {"sub s(a())\nendsub\ndim x\ns(x)", "Types do not match", 3, 3},
    {"sub s(a())\nendsub\ndim x#(3)\ns(x#)", "Types do not match", 3, 4},
    // function pointers
    {"function f(a)\nreturn a\nendfunction\ndim p as function(a, b) as integer\np = &f",
     "Types do not match", 4, 6},
    {"function f(a)\nreturn a\nendfunction\ndim p as sub(a)\np = &f", "Types do not match", 4, 6},
    {"function f(a)\nreturn a\nendfunction\ndim p as function(a, b)\nprintr p = &f",
     "Function pointer types are not compatible", 4, 13},
    {"sub s()\nendsub\ndim p as sub()\np = &s\nprintr p()", "'[Function pointer]' does not return a value", 4, 8},
    {"function f(a)\nreturn a\nendfunction\nprintr &f < &f", "Operator cannot be applied to this data type", 3, 14},
    {"function f(a)\nreturn a\nendfunction\ndim p as function(a)\np(1, 2)", "Expected ')'", 4, 3},
    {"function apply(g as function(x), v)\nreturn g(v)\nendfunction\nsub s(x)\nendsub\nprintr apply(&s, 1)",
     "Types do not match", 5, 15},
    // code blocks
    {"begincodeblock \"a\"\nbegincodeblock \"b\"", "Must end previous code block with 'endcodeblock' before beginning a new one", 1, 0},
    {"sub s()\nbegincodeblock \"a\"", "Cannot begin a code block inside a user function", 1, 0},
    {"dim i\nfor i = 1 to 2\nbegincodeblock \"a\"", "Cannot begin a code block inside a flow control structure", 2, 0},
    {"dim n$\nbegincodeblock n$", "Expected constant", 1, 15},
    {"endcodeblock", "'endcodeblock' without 'begincodeblock'", 0, 0},
    {"begincodeblock \"a\"\nsub s()\nendcodeblock", "Cannot end a code block inside a user function", 2, 0},
    {"begincodeblock \"a\"\ndim i\nfor i = 1 to 2\nendcodeblock", "Cannot end a code block inside a flow control structure", 3, 0},
    {"begincodeblock \"a\"", "'begincodeblock' without 'endcodeblock'", 1, 0},
    {"bindcode \"x\"", "Incorrect data type", 0, 12},
    {"exec \"x\"", "Incorrect data type", 0, 8},
};

// One fixture compiles every case in turn, so each compile has to start from nothing that the
// previous failed compile left behind. A leftover would show up as a wrong error text or position
// in a later case.
TEST(CompilerFunctions, EveryErrorWithItsPosition) {
    CompilerFixture f;
    for (const ErrorCase& c : errorCases) {
        // Labels any failed expectation with the program text, because the loop gives no other
        // sign of which case failed.
        SCOPED_TRACE(c.program);
        EXPECT_FALSE(f.compile(c.program));
        EXPECT_EQ(f.compiler->errorText, c.error);
        // The token's line and column are checked along with the text, so an error that is raised
        // at a later token fails here even when its message is right.
        EXPECT_EQ(f.compiler->token.line, c.line);
        EXPECT_EQ(f.compiler->token.column, c.column);
    }
}

struct RunCase {
    int32_t syntax;
    const char* program;
    const char* expected;  // output, or "run error: ..."
};

const RunCase runCases[] = {
    // declared functions defined later, in any order, and names that are already user functions
    {SYNTAX_VORNIC, "declare function f(a)\nprintr f(2)\nfunction f(a)\nreturn a * 10\nendfunction", "20\n"},
    {SYNTAX_VORNIC, "declare sub s(a$)\ns(\"x\")\nsub s(a$)\nprintr a$ + a$\nendsub", "xx\n"},
    // the default result type is REAL in traditional_suffix, INT elsewhere
    {SYNTAX_TRADITIONAL_SUFFIX, "function f(a)\nreturn a / 4\nendfunction\nprintr f(3)", "0.75\n"},
    {SYNTAX_VORNIC, "function f(a)\nreturn 3.75\nendfunction\nprintr f(3)", "3\n"},
    // a runtime implementation keeps its own name in block 0
    {SYNTAX_VORNIC, "runtime function r(a)\nfunction r(a)\nreturn a + 1\nendfunction\nprintr r(1)", "2\n"},
    {SYNTAX_VORNIC, "runtime function r(a)\nprintr r(1)", "run error: Runtime function not implemented"},
    // a sub through a pointer inside an expression's brackets still needs a value
    {SYNTAX_VORNIC, "function f(x)\nreturn x + 1\nendfunction\ndim p as function(x)\np = &f\np(p(1))\nprintr p(p(1))", "3\n"},
    // null for pointer and function-pointer parameters
    // a pointer parameter may name a structure that is only declared so far
    {SYNTAX_VORNIC, "declare struc pt\nsub s(&p as pt)\nprintr &p = null\nendsub\ns(null)\nstruc pt\ndim x\nendstruc", "-1\n"},
    {SYNTAX_VORNIC, "sub s(&a, g as sub())\nprintr &a = null; g = null\nendsub\ns(null, null)", "-1-1\n"},
    // traditional: a sub with arguments, and a function through a pointer keeps its brackets
    {SYNTAX_TRADITIONAL, "function f(x)\nreturn x * 3\nendfunction\ndim p as function(x)\np = &f\nprintr p(2)", "6\n"},
};

// Each case is compiled and run in the same fixture with its own syntax. A run that stops on an
// error gives "run error: " and the VM's text instead of its output.
TEST(CompilerFunctions, ProgramsThatRun) {
    CompilerFixture f;
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(f.compileAndRun(c.program, c.syntax), c.expected);
    }
}

// A stand-in for a library that looks functions up by name: it answers its argument as an
// untyped function reference (user-function index + 1, 0 for none).
void functionReference(IDLL_Vornic_Runtime& r) { r.setIntResult(r.getIntParam(1)); }

// The library function's result is an untyped function reference, so the compiler accepts it both
// in assignments to p and as an argument to call. Whether the reference fits the target signature
// is checked only at run time. reference(1) is "one", which has one parameter, so p(5) gives 6 and
// h(10) gives 11. reference(2) is "two", which has two parameters, so it is rejected as
// incompatible. reference(0) is null: it compares equal to null, printed as -1, and calling it
// fails with "Unset pointer".
TEST(CompilerFunctions, UntypedReferencesAreCheckedWhenStored) {
    CompilerFixture f;
    // The plugin is named "lookup". Its registration callback adds "reference", which returns
    // DLL_BASIC_FUNC_REF and takes one INT parameter.
    f.plugins.push_back(std::make_unique<TestPlugin>("lookup", nullptr, [](IDLL_Vornic_FunctionRegistry& reg) {
        reg.registerFunction("reference", functionReference, DLL_BASIC_FUNC_REF);
        reg.addParam(DLL_BASIC_INT);
    }));
    // The library is added to the manager before any compile so that the compiler knows
    // "reference".
    f.manager->addLibrary(f.plugins.back().get());
    // A shared prefix for every case: it defines "one" as user function 0 and "two" as user
    // function 1, a sub taking a one-parameter function, and a pointer p of that same type.
    const std::string functions =
        "function one(a)\nreturn a + 1\nendfunction\nfunction two(a, b)\nreturn a + b\nendfunction\n"
        "sub call(h as function(x))\nprintr h(10)\nendsub\ndim p as function(x)\n";
    const struct {
        const char* statements;
        const char* expected;
    } cases[] = {
        {"p = reference(1)\nprintr p(5)", "6\n"},
        {"call(reference(1))", "11\n"},
        {"p = reference(0)\nprintr p = null", "-1\n"},
        {"p = reference(2)", "run error: Function/sub pointer is incompatible"},
        {"call(reference(2))", "run error: Function/sub pointer is incompatible"},
        {"p = reference(0)\nprintr p(1)", "run error: Unset pointer"},
    };
    // Each case appends its statements to the prefix and is compiled and run as a whole program.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        EXPECT_EQ(f.compileAndRun(functions + c.statements), c.expected);
    }
}

// Gives only the opcodes of instructions from..to-1, clipped to the code's length. A range past
// the end gives a shorter list rather than reading out of bounds: asking for 0..9 of 8
// instructions gives 8 opcodes.
std::vector<uint8_t> opcodes(const VelVM& vm, size_t from, size_t to) {
    std::vector<uint8_t> list;
    for (size_t i = from; i < to && i < vm.code.size(); ++i) list.push_back(vm.code[i].opcode);
    return list;
}

// Each body sits behind a jump that skips it. f is the jump at 0, its body at 1–4, and then
// OP_NO_VALUE_RETURNED for reaching endfunction without a return. s is the jump at 5, its body at
// 6, and then OP_END at 7.
TEST(CompilerFunctions, BodiesAreJumpedOverAndEndsReturnByKind) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("function f(a)\nreturn a\nendfunction\nsub s()\nendsub"));
    const VelVM& vm = *f.vm;
    // jump, load a, deref, return 1, no value; jump, sub's return (temporaries freed)
    EXPECT_EQ(opcodes(vm, 0, 9), (std::vector<uint8_t>{OP_JUMP, OP_LOAD_LOCAL_VAR, OP_DEREF, OP_RETURN_USER_FUNC,
                                                        OP_NO_VALUE_RETURNED, OP_JUMP, OP_RETURN_USER_FUNC, OP_END}));
    // Jump operands are absolute instruction indexes. The first jump lands on s's jump at 5, and
    // the second on the OP_END at 7.
    EXPECT_EQ(vm.code[0].operand, 5);
    EXPECT_EQ(vm.code[3].operand, 1);
    EXPECT_EQ(vm.code[5].operand, 7);
    EXPECT_EQ(vm.code[6].operand, 1);
    // User functions are numbered in definition order. Each programOffset is the first instruction
    // of the body, just after the jump that skips it.
    ASSERT_EQ(vm.userFunctions.size(), 2u);
    EXPECT_EQ(vm.userFunctions[0].programOffset, 1);
    EXPECT_EQ(vm.userFunctions[1].programOffset, 6);
    EXPECT_EQ(f.compiler->userFunctionName(0), "f");
    EXPECT_EQ(f.compiler->userFunctionName(1), "s");
    EXPECT_EQ(f.compiler->userFunctionName(2), "???");
}

// f$ returns a whole string array. Its result is copied into temporaries by OP_MOVE_TEMP just
// before the return, whose operand is 0 here, against 1 for the sub in the previous test.
TEST(CompilerFunctions, StructuredResultsMoveIntoTheCallersTemporaries) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("dim a$(2)\nfunction f$()()\nreturn a$\nendfunction\nprintr f$()(1)"));
    const std::vector<uint8_t> code = opcodes(*f.vm, 0, f.vm->code.size());
    auto at = std::find(code.begin(), code.end(), OP_MOVE_TEMP);
    ASSERT_NE(at, code.end());
    EXPECT_EQ(*(at + 1), OP_RETURN_USER_FUNC);
    // The opcode list covers the whole code from 0, so its positions are also indexes into
    // f.vm->code.
    EXPECT_EQ(f.vm->code[size_t(at - code.begin()) + 1].operand, 0);
    // the call registers the copy's strings and the statement frees its temporaries
    auto call = std::find(code.begin(), code.end(), OP_CALL_USER_FUNC);
    ASSERT_NE(call, code.end());
    // OP_REG_DESTRUCTOR must come right after the call, and an OP_FREE_TEMP somewhere after it.
    EXPECT_EQ(*(call + 1), OP_REG_DESTRUCTOR);
    EXPECT_NE(std::find(call, code.end(), OP_FREE_TEMP), code.end());
}

// p and q have the same parameter types (INT, then string) and both return INT, p explicitly and q
// by default in vornic. Their parameter names differ, yet they share one prototype. r differs only
// in its string result, so it gets another prototype.
TEST(CompilerFunctions, EqualSignaturesShareOnePrototype) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("dim p as function(x, y$) as integer, q as function(a, b$)\n"
                          "dim r as function(x, y$) as string\n"
                          "function g(m, n$)\nreturn m\nendfunction\np = &g\nprintr p = q"));
    const VelVM& vm = *f.vm;
    // Variables are numbered in the order they are declared, so 0, 1 and 2 are p, q and r.
    const vmValType& p = vm.variables.variables[0].type;
    const vmValType& q = vm.variables.variables[1].type;
    const vmValType& r = vm.variables.variables[2].type;
    EXPECT_EQ(p.basicType, VTP_FUNC_PTR);
    EXPECT_EQ(p.prototypeIndex, q.prototypeIndex);
    EXPECT_NE(p.prototypeIndex, r.prototypeIndex);
    // a defined function has a prototype of its own, for its locals
    EXPECT_NE(vm.userFunctions[0].prototypeIndex, p.prototypeIndex);
    // run gives "" when there is no error. The printed text is collected separately in output. p
    // holds &g while q is unset, so "p = q" prints 0.
    EXPECT_EQ(f.run(), "");
    EXPECT_EQ(f.output, "0\n");
}

// r is declared runtime and implemented once in block 0 and once more inside the code block. This
// is accepted because each block keeps its own implementations, while a second implementation in
// the same block is an error in the table above. The block name "Lib\One.inc" is stored with a
// forward slash and in lower case.
TEST(CompilerFunctions, FunctionsOfABlockAreRegisteredInIt) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("runtime sub r()\nsub r()\nendsub\nbegincodeblock \"Lib\\One.inc\"\n"
                          "sub r()\nendsub\nfunction own()\nreturn 1\nendfunction\nendcodeblock\nprintr own()"));
    const VelVM& vm = *f.vm;
    ASSERT_EQ(vm.codeBlocks.size(), 2u);
    EXPECT_EQ(vm.codeBlocks[1].name, "lib/one.inc");
    // runtimeFunctions holds user-function indexes: index 0 is the main program's r and index 1 is
    // the block's r.
    EXPECT_EQ(vm.codeBlocks[0].runtimeFunctions, (std::vector<int32_t>{0}));
    EXPECT_EQ(vm.codeBlocks[1].runtimeFunctions, (std::vector<int32_t>{1}));
    // A plain function is named in the block that defines it. The block's runtime r appears only
    // in runtimeFunctions, not in functionNames. The main program still calls own() after
    // endcodeblock and gets 1.
    EXPECT_EQ(vm.codeBlocks[1].functionNames.count("own"), 1u);
    EXPECT_EQ(vm.codeBlocks[0].functionNames.count("own"), 0u);
    EXPECT_EQ(vm.codeBlocks[1].functionNames.count("r"), 0u);
    EXPECT_EQ(f.compiler->userFunctionName(1), "r");
    // the jump over the block lands after its return
    const int32_t start = vm.codeBlocks[1].programOffset;
    EXPECT_EQ(vm.code[size_t(start) - 1].opcode, OP_JUMP);
    EXPECT_EQ(vm.code[size_t(vm.code[size_t(start) - 1].operand) - 1].opcode, OP_RETURN);
    EXPECT_EQ(f.run(), "");
    EXPECT_EQ(f.output, "1\n");
}

// ---- a paused program ----

class PausedProgram : public ::testing::Test {
protected:
    // Each test pauses this fixture's program, then compiles watches against it.
    CompilerFixture f;

    // Compiles and runs the program until it reaches the first instruction of line.
    void pauseAt(const std::string& program, int32_t line, int32_t syntax = SYNTAX_VORNIC) {
        ASSERT_TRUE(f.compile(program, syntax)) << f.compiler->errorText;
        f.output.clear();
        f.vm->restart();
        // Source lines are 0-based. The breakpoint goes on the first instruction of that line; if
        // no instruction has that line, none is set, the program runs to its end, and the stopped
        // assertion fails.
        for (size_t k = 0; k < f.vm->code.size(); ++k)
            if (f.vm->code[k].sourceLine == line) {
                f.vm->tempBreakpoints.push_back(int32_t(k));
                break;
            }
        f.vm->patchBreakpoints();
        // The run is done in slices of 1000 steps, at most 1000 of them, so a program that never
        // stops cannot hang the test.
        for (int slice = 0; slice < 1000 && !f.vm->stopped && !f.vm->error; ++slice) f.vm->run(1000);
        ASSERT_TRUE(f.vm->stopped);
        // The temporary breakpoint is removed so that continuing, or pausing again, does not stop
        // at it a second time.
        f.vm->clearTempBreakpoints();
    }

    // The caller must first check that currentFrame is not negative, since it is used as an index
    // into frames.
    int32_t frameFunction() const { return f.vm->frames[size_t(f.vm->currentFrame)].userFuncIndex; }

    // Compiles text as a watch, runs it on the saved state and gives its value's text, or
    // "compile error: ...".
    std::string watch(const std::string& text, bool inFunction = false, int32_t function = -1) {
        VelVM& vm = *f.vm;
        // Everything the watch changes is put back from this snapshot before returning, even after
        // a compile or run error.
        vmState saved = vm.saveState();
        // Watch code is appended after the program, so it starts at the old code size.
        const int32_t start = int32_t(vm.code.size());
        vmValType type;
        std::string result;
        if (!f.compiler->compileExpressionText(text, type, inFunction, function)) {
            result = "compile error: " + f.compiler->errorText;
        } else {
            EXPECT_EQ(vm.code.back().opcode, OP_END);
            vm.ip = start;
            // Runs from the watch's first instruction until ip reaches the final OP_END, an error
            // occurs, or 100 slices pass.
            for (int slice = 0; slice < 100 && !vm.error && vm.ip != int32_t(vm.code.size()) - 1; ++slice) vm.run(1000);
            if (vm.error)
                result = "run error: " + vm.errorText;
            else
                result = type.basicType == VTP_STRING ? vm.regString : vm.valueToString(vm.reg, type, 200);
        }
        vm.restoreState(saved);
        return result;
    }
};

TEST_F(PausedProgram, WatchesReadGlobalsLocalsAndCallFunctions) {
    pauseAt("dim total = 40, name$ = \"vornic\"\n"
            "function addto(n)\n"
            "dim dbl = n * 2\n"
            "total = total + n\n"
            "return total\n"
            "endfunction\n"
            "printr addto(2)",
            3);
    // These counts are taken before any watch, to check later that the watches leave none of their
    // code, blocks, string slots or frames behind.
    ASSERT_GE(f.vm->currentFrame, 0);
    const int32_t function = frameFunction();
    const size_t codeSize = f.vm->code.size();
    const size_t blocks = f.vm->codeBlocks.size();
    const int32_t slots = f.vm->strings.inUseCount();
    const int32_t frames = int32_t(f.vm->frames.size());

    EXPECT_EQ(watch("total + 1"), "41");
    EXPECT_EQ(watch("n * 10", true, function), "20");
    EXPECT_EQ(watch("total + n", true, function), "42");
    EXPECT_EQ(watch("dbl + 1", true, function), "5");
    EXPECT_EQ(watch("dbl"), "compile error: Unknown variable: dbl. Variables must be declared first with DIM");
    // the literal's constant stays, as a constant expression's does; its string slot does not
    const size_t constants = f.vm->stringConstants.size();
    EXPECT_EQ(watch("name$ + \"!\""), "vornic!");
    EXPECT_EQ(f.vm->stringConstants.size(), constants + 1);
    // a call from a watch runs the function on top of the paused one
    EXPECT_EQ(watch("addto(100)"), "140");
    EXPECT_EQ(watch("n"), "compile error: Unknown variable: n. Variables must be declared first with DIM");
    EXPECT_EQ(watch("missing"), "compile error: Unknown variable: missing. Variables must be declared first with DIM");
    EXPECT_EQ(watch("total + 1 )"), "compile error: Extra characters after expression");
    EXPECT_EQ(watch(""), "compile error: Expected constant, variable or function");
    EXPECT_EQ(watch("total +"), "compile error: Expected constant, variable or function");

    EXPECT_EQ(f.vm->code.size(), codeSize);
    EXPECT_EQ(f.vm->codeBlocks.size(), blocks);
    EXPECT_EQ(f.vm->strings.inUseCount(), slots);
    EXPECT_EQ(int32_t(f.vm->frames.size()), frames);

    // the program goes on as if nothing had been watched (the watch's call changed total)
    for (int slice = 0; slice < 100 && !f.vm->programEnded() && !f.vm->error; ++slice) f.vm->run(1000);
    EXPECT_FALSE(f.vm->error) << f.vm->errorText;
    EXPECT_EQ(f.output, "142\n");
}

// compileExpressionText appends code ending in OP_END and reports the expression's type: INT for
// "a + 1" and REAL for "r# * 2". With no watch run and no state restore here, the test cuts the
// code back to its old size itself before each compile.
TEST_F(PausedProgram, WatchCodeEndsInEndAndGivesTheExpressionsType) {
    pauseAt("dim a, r#\nprintr a", 1);
    const size_t codeSize = f.vm->code.size();
    vmValType type;
    ASSERT_TRUE(f.compiler->compileExpressionText("a + 1", type, false, -1));
    EXPECT_TRUE(type.equals(vmValType(VTP_INT)));
    EXPECT_EQ(f.vm->code.back().opcode, OP_END);
    EXPECT_GT(f.vm->code.size(), codeSize);
    f.vm->code.resize(codeSize);
    ASSERT_TRUE(f.compiler->compileExpressionText("r# * 2", type, false, -1));
    EXPECT_TRUE(type.equals(vmValType(VTP_REAL)));
    f.vm->code.resize(codeSize);
    // a failed watch leaves no code behind the program
    EXPECT_FALSE(f.compiler->compileExpressionText("a +", type, false, -1));
    EXPECT_EQ(f.vm->code.size(), codeSize);
}

// Both programs are compiled as SYNTAX_VORNIC. The first switches to traditional, so the watch of
// 7 / 2 gives 3.5 there. The second stays in vornic and gives 3.
TEST_F(PausedProgram, WatchesUseTheProgramsLanguage) {
    // The program switched to traditional, where "/" divides reals; the IDE's default is vornic.
    pauseAt("language traditional\ndim a, b\na = 7: b = 2\nprintr a / b", 3, SYNTAX_VORNIC);
    EXPECT_EQ(watch("a / b"), "3.5");
    pauseAt("dim a, b\na = 7: b = 2\nprintr a / b", 2, SYNTAX_VORNIC);
    EXPECT_EQ(watch("a / b"), "3");
}

TEST_F(PausedProgram, CallStackNames) {
    pauseAt("function inner(x)\nreturn x\nendfunction\n"
            "gosub first\nend\nfirst:\nprintr inner(1)\nreturn",
            1);
    const VelVM& vm = *f.vm;
    ASSERT_EQ(vm.frames.size(), 2u);
    EXPECT_EQ(f.compiler->gosubLabelName(vm.frames[0].returnAddress), "first");
    EXPECT_EQ(f.compiler->gosubLabelName(vm.frames[1].returnAddress), "???");
    EXPECT_EQ(f.compiler->userFunctionName(vm.frames[1].userFuncIndex), "inner");
    EXPECT_EQ(f.compiler->gosubLabelName(0), "???");
    EXPECT_EQ(f.compiler->gosubLabelName(int32_t(vm.code.size())), "???");
    EXPECT_EQ(f.compiler->standardFunctionName(0), "???");
}

// The pause is inside the routine at "printr 1". The breakpoint then patched onto instruction 0,
// the gosub itself, must not stop the return address from naming "first".
TEST_F(PausedProgram, AGosubUnderABreakpointStillNamesItsLabel) {
    pauseAt("gosub first\nend\nfirst:\nprintr 1\nreturn", 3);
    f.vm->tempBreakpoints.push_back(0);  // on the gosub itself
    f.vm->patchBreakpoints();
    EXPECT_EQ(f.compiler->gosubLabelName(f.vm->frames[0].returnAddress), "first");
    // Removes the breakpoint so that the program's code is no longer patched.
    f.vm->clearTempBreakpoints();
}

}  // namespace

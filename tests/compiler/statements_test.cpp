// Declarations and statements: every compile error with its text and position, the code
// that DATA stores, and input into numbers through stand-ins for the line input and "val".
#include <gtest/gtest.h>

#include <cstring>

#include "base/numbertext.h"
#include "compiler/sourcetext.h"
#include "tests/compiler/compilerfixture.h"

namespace {

// One row of an error table: a program that must fail to compile, the exact error text, and where
// the compiler's current token stood when it stopped.
struct ErrorCase {
    const char* program;
    const char* error;
    int32_t line, column;  // 0-based, of the current token when compilation stopped
};

// Each program compiles on its own, and the position is that of the token that broke the rule. For
// example, in "dim a b" the name b at column 6 is where a ',' was expected.
const ErrorCase declarationErrors[] = {
    {"dim", "Expected variable declaration", 0, 3},
    {"dim a b", "Expected ','", 0, 6},
    {"dim 5", "Expected name", 0, 4},
    {"sub f()\nend sub\ndim f", "Expected variable name", 2, 4},
    {"struc s: dim a, a: endstruc", "Field 'a' has already been DIMmed in structure 's'", 0, 17},
    {"struc s: s inner: endstruc", "Cannot include not yet implemented structure 's'", 0, 16},
    {"declare struc t\nstruc s: dim x, t inner: endstruc", "Cannot include not yet implemented structure 't'", 1, 23},
    {"function f()\ndim a\ndim a as string\nreturn 0\nend function",
     "Local variable 'a' has already been allocated as a different type.", 2, 15},
    {"dim a\ndim a(2)", "Variable 'a' has already been allocated as a different type.", 1, 8},
    {"struc s: dim x: endstruc\ndim s v$", "\"v$\" is a structure variable, and cannot end with #, $, % or !", 1, 8},
    {"dim a(1,2,3,4,5,6,7,8,9,10,11)", "Arrays cannot have more than 10 dimensions.", 0, 26},
    {"dim a(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)(11)", "Arrays cannot have more than 10 dimensions.", 0, 36},
    {"dim &p(3)", "Use '()' to declare a pointer to an array", 0, 7},
    {"dim a(3 4)", "Expected ')' or ','", 0, 8},
    {"dim s$ as string", "'s$'s type has already been defined. Cannot use 'as' here.", 0, 7},
    {"struc s: dim x: endstruc\ndim s v as integer", "'v's type has already been defined. Cannot use 'as' here.", 1, 8},
    {"dim a as 5", "Expected 'single', 'double', 'integer', 'string' or type name", 0, 9},
    {"dim a as nothing", "Expected 'single', 'double', 'integer', 'string' or type name", 0, 9},
    {"sub f()\nstruc s: dim x: endstruc\nend sub", "Cannot define a structure inside a function or subroutine", 1, 6},
    {"sub f()\ndeclare struc s\nend sub", "Cannot declare a structure inside a function or subroutine", 1, 14},
    {"dim i\nfor i = 1 to 2\nstruc s: dim x: endstruc\nnext", "'for' without 'next'", 1, 3},
    {"struc 5", "Expected structure name", 0, 6},
    {"declare type 5", "Expected structure name", 0, 13},
    {"struc dim", "Expected structure name", 0, 6},
    {"struc and", "'and' is a reserved word, and cannot be used here", 0, 6},
    {"struc s: dim x: endstruc\nstruc s: dim y: endstruc", "'s' has already been used as a structure name", 1, 6},
    {"struc s: dim x: endstruc\ndeclare struc s", "'s' has already been used as a structure name", 1, 14},
    {"struc s\nendstruc", "Expected DIM or field name", 1, 0},
    {"type s: end type", "Expected DIM or field name", 0, 8},
    {"struc s: dim x: end type", "Expected 'struc'", 0, 20},
    {"type s: dim x: endstruc", "Expected 'END type'", 0, 15},
    {"struc s: dim x", "Expected 'END struc'", 1, 0},
    {"type s\n  x", "Expected 'END type'", 2, 0},
    {"declare struc s\ndim s v", "Structure type 's' has not been defined yet", 1, 7},
    {"declare struc s\ndim s &v", "Structure type 's' has not been defined yet", 1, 8},
    {"declare struc s", "Structure 's' was DECLAREd, but not implemented", 1, 0},
    {"&5 = 1", "Expected variable name or user function name", 0, 1},
    {"b = 1", "Unknown variable: b. Variables must be declared first with DIM", 0, 0},
    {"dim a\na.x = 1", "Unexpected '.'", 1, 1},
    {"struc s: dim x: endstruc\ndim s v\nv. = 1", "Expected field name", 2, 3},
    {"struc s: dim x: endstruc\ndim s v\nv.y = 1", "'y' is not a field of structure 's'", 2, 4},
    {"dim a\na(1) = 2", "Unexpected '('", 1, 1},
    {"dim a(2)\na(1, 2) = 3", "Unexpected ','", 1, 3},
    {"dim a(2)\na(\"x\") = 1", "Array index must be a number. STRING is not a number", 1, 5},
    {"dim a(2)\na(1 2) = 3", "Expected ')'", 1, 4},
    {"dim a\nalloc a", "First argument must be a pointer", 1, 7},
    {"dim a(2)\nalloc a, 3", "First argument must be a pointer", 1, 7},
    {"dim &p\nalloc &p", "First argument must be a pointer", 1, 6},
    {"dim &a()\nalloc a", "Expected ','", 1, 7},
    {"dim &a()\nalloc a, \"x\"", "Array index must be a number. STRING is not a number", 1, 12},
    // field bounds are checked so the structure's layout stays sound
    {"struc s: dim a(-1): endstruc", "Array size must be 0 or greater", 0, 15},
    {"const n = -2\nstruc s: dim x, a(3, n): endstruc", "Array size must be 0 or greater", 1, 21},
    {"struc s: dim a(999999): endstruc", "Variable is too big", 0, 15},
    {"struc s: dim a(2147483647): endstruc", "Variable is too big", 0, 15},
    {"struc s: dim a(1000, 1000): endstruc", "Variable is too big", 0, 15},
    {"struc s: dim x, b(499999), c(499999): endstruc", "Variable is too big", 0, 29},
};

// Statement errors in the same form. The step rows trace how a constant real step meets an Integer
// loop variable: 0.5 truncates to 0, while inf, -inf, nan and values past the int32 range are
// named with their printed value.
const ErrorCase statementErrors[] = {
    {"dim a\na = 1 2", "Expected ':'", 1, 6},
    {"dim i\nfor i = 1 to 2\nnext i", "Expected ':'", 2, 5},
    {"sub f()\nhere:\nend sub", "You cannot use a label inside a function or subroutine", 1, 0},
    {"here:\nhere:", "Duplicate label name: here", 1, 0},
    {"if 1 printr", "Expected 'then'", 0, 5},
    {"else", "'else' without 'if'", 0, 0},
    {"if 1 then\nelse\nelse\nendif", "'else' without 'if'", 2, 0},
    {"endif", "'endif' without 'if'", 0, 0},
    {"end if", "'endif' without 'if'", 0, 4},
    {"dim a(2)\nfor a(1) = 1 to 2\nnext", "Cannot use array variable in 'for' - 'next' structure", 1, 4},
    {"for q = 1 to 2\nnext", "Unknown variable: q. Must be declared with DIM", 0, 4},
    {"dim s$\nfor s$ = 1 to 2\nnext", "Loop variable must be an Integer or Real", 1, 4},
    {"dim &p\nfor p = 1 to 2\nnext", "Loop variable must be an Integer or Real", 1, 4},
    {"dim i\nfor i = 1 2\nnext", "Expected 'to'", 1, 10},
    {"dim i, n\nfor i = 1 to 2 step n\nnext", "Expected constant", 1, 20},
    {"dim i\nfor i = 1 to 10 step 0.5\nnext", "Step truncates to 0 for an Integer loop variable", 1, 21},
    {"dim i\nfor i = 1 to 10 step -1 / 4.0\nnext", "Step truncates to 0 for an Integer loop variable", 1, 21},
    // A real step no integer holds would never end an Integer loop: it is named.
    {"dim i\nfor i = 1 to 10 step 1.0 / 0\nnext", "Step inf does not fit an Integer loop variable", 1, 21},
    {"dim i\nfor i = 10 to 1 step -1 / 0.0\nnext", "Step -inf does not fit an Integer loop variable", 1, 21},
    {"dim i\nfor i = 1 to 10 step 3000000000.0\nnext", "Step 3e+09 does not fit an Integer loop variable", 1, 21},
    {"dim i\nfor i = 1 to 10 step 2147483648.0\nnext", "Step 2.14748e+09 does not fit an Integer loop variable",
     1, 21},
    {"dim i\nconst nothing# = 0.0 / 0\nfor i = 1 to 10 step nothing#\nnext",
     "Step -nan does not fit an Integer loop variable", 2, 21},
    {"dim i\nfor i = 1 to 10 step \"x\"\nnext", "Incorrect data type", 1, 24},
    {"next", "'next' without 'for'", 0, 0},
    {"wend", "'wend' without 'while'", 0, 0},
    {"loop", "'loop' without 'do'", 0, 0},
    {"do while 1\nloop until 1", "'until' or 'while' condition has already been specified for this 'do'", 1, 5},
    {"sub f()\ngoto x\nend sub", "Cannot use 'goto' inside a function or subroutine", 1, 5},
    {"goto 5", "Expected label name", 0, 5},
    {"gosub", "Expected label name", 0, 5},
    {"goto nowhere", "Label: nowhere does not exist", 0, 5},
    {"reset nowhere", "Label: nowhere does not exist", 0, 6},
    {"reset 5", "Expected label name", 0, 6},
    {"data \"a\" 5", "Expected ','", 0, 9},
    {"read", "Expected variable name", 0, 4},
    {"dim a\nread a b", "Expected ','", 1, 7},
    {"dim a(2)\nread a", "Can only READ built in types (int, real or string)", 1, 6},
    {"struc s: dim x: endstruc\ndim s v\nread v", "Can only READ built in types (int, real or string)", 2, 6},
    {"dim a$\ninput \"x\" a$", "Expected ',' or ';'", 1, 10},
    {"dim a(2)\ninput a", "Input variable must be a basic string, integer or real type", 1, 7},
    {"dim a$\ninput a$", "'input$' function not found", 1, 8},
    {"printr 1, 2", "Expected constant, variable or function", 0, 8},
};

// One fixture compiles every case in turn. SCOPED_TRACE attaches the program text to any failed
// expectation, so a mismatch names its row.
void checkErrors(const ErrorCase* cases, size_t count) {
    CompilerFixture f;
    for (size_t i = 0; i < count; ++i) {
        const ErrorCase& c = cases[i];
        SCOPED_TRACE(c.program);
        // The case must fail before its text and position are compared; a program that compiles
        // would leave them meaningless.
        EXPECT_FALSE(f.compile(c.program));
        EXPECT_EQ(f.compiler->errorText, c.error);
        // The position is read from the compiler's current token, so it is 0-based, like the
        // table's values.
        EXPECT_EQ(f.compiler->token.line, c.line);
        EXPECT_EQ(f.compiler->token.column, c.column);
    }
}

TEST(CompilerDeclarations, ErrorsWithTheirPositions) {
    // The count comes from the array's size, so adding a row needs no other change.
    checkErrors(declarationErrors, sizeof declarationErrors / sizeof declarationErrors[0]);
}

TEST(CompilerStatements, ErrorsWithTheirPositions) {
    checkErrors(statementErrors, sizeof statementErrors / sizeof statementErrors[0]);
}

// Copies the float's bytes into an int32 with memcpy, which keeps the bit pattern exactly. A real
// data item's value is compared in that form.
int32_t realBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Trace of the nine items: the first DATA line gives 12, 31, -1.5, an empty item and the free text
// "12 13". The third gives "hello world", the quoted "q, r" and an empty item after the trailing
// comma. A bare DATA gives one more empty item.
TEST(CompilerStatements, DataItemsAreStoredAsWritten) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("data 12, 0x1F, -1.5, , 12 13\nstart:\ndata hello world, \"q, r\",\ndata"));
    const auto& d = f.vm->programData;
    ASSERT_EQ(d.size(), 9u);
    EXPECT_EQ(d[0].basicType, VTP_INT);
    EXPECT_EQ(d[0].value, 12);
    EXPECT_EQ(d[1].value, 31);
    EXPECT_EQ(d[2].basicType, VTP_REAL);
    // A real item's value holds the bits of the single, so -1.5 is compared through realBits.
    EXPECT_EQ(d[2].value, realBits(-1.5f));
    const std::vector<std::pair<size_t, std::string>> texts = {
        {3, ""}, {4, "12 13"}, {5, "hello world"}, {6, "q, r"}, {7, ""}, {8, ""}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.first);
        ASSERT_EQ(d[t.first].basicType, VTP_STRING);
        // A string item's value indexes the string constants; at() throws instead of reading past
        // the table if the index is wrong.
        EXPECT_EQ(f.vm->stringConstants.at(size_t(d[t.first].value)), t.second);
    }
    // Every empty item shares one empty constant.
    EXPECT_EQ(d[3].value, d[7].value);
    // Items 3, 7 and 8 are all empty, so all three values must be equal.
    EXPECT_EQ(d[7].value, d[8].value);
    // The label records the items written before it: the five on the first line.
    EXPECT_EQ(f.compiler->labels.at("start").dataCount, 5);
}

// The loop runs r# through 0, s, 2s and 3s, so n ends at 4. The closing comparison r# = s# * 4
// prints -1, the true value, only when every addition was exact.
TEST(CompilerStatements, ForStepsAreAddedExactly) {
    // Each step is added as the value written, whatever its digits.
    const char* steps[] = {"0.1234567", "0.00001", "1234567.5", "0.000123456789", "-2.5", "16777216", "3e+09"};
    CompilerFixture f;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // The tokenizer reads no exponent ("1e5" is the integer 1 and then a name), so the 3e+09
        // step is written out as 3000000000.0 while the trace still shows its short name.
        const std::string program = std::string("dim r#, n\nconst s# = ") + (std::string(step) == "3e+09" ? "3000000000.0" : step) +
                                    "\nfor r# = 0 to s# * 3 step s#\nn = n + 1\nnext\nprintr n; \" \"; r# = s# * 4";
        EXPECT_EQ(f.compileAndRun(program), "4 -1\n");
    }
}

// Struct p uses the TYPE form without DIM, and q the STRUC form; both must lay out alike. In s,
// a(2, 3) has bounds 2 and 3, which give counts 3 and 4.
TEST(CompilerDeclarations, BoundsGiveCountsOutermostFirst) {
    CompilerFixture f;
    ASSERT_TRUE(f.compile("type p: x, y$: end type\n"
                          "struc q: dim x, y$: endstruc\n"
                          "struc s: dim a(2, 3), b#, p &link: endstruc\n"
                          "dim g(2, 3), h(2)(3)"))
        << f.compiler->errorText;
    const vmTypeLibrary& types = f.vm->typeLibrary;
    const vmStructure& p = types.structures[size_t(types.findStructure("p"))];
    const vmStructure& q = types.structures[size_t(types.findStructure("q"))];
    EXPECT_EQ(p.dataSize, q.dataSize);
    EXPECT_TRUE(p.containsString && q.containsString);
    // x takes one unit, so y$ starts at offset 1.
    EXPECT_EQ(types.fields[size_t(types.findField(types.findStructure("q"), "y$"))].dataOffset, 1);

    const int32_t s = types.findStructure("s");
    const vmValType& a = types.fields[size_t(types.findField(s, "a"))].type;
    EXPECT_EQ(a.arrayLevel, 2);
    EXPECT_EQ(a.dims[1], 3);  // the first bound written is the outermost dimension
    EXPECT_EQ(a.dims[0], 4);
    // The expression reads as four one-unit elements plus 2 per inner row, and three such rows
    // plus 2 more, giving 20.
    EXPECT_EQ(types.fields[size_t(types.findField(s, "b#"))].dataOffset, (4 * 1 + 2) * 3 + 2);
    // The size is a's 20 units, plus 1 for b# and 1 for the pointer link.
    EXPECT_EQ(types.structures[size_t(s)].dataSize, 20 + 1 + 1);

    // Variables only take their types in the machine, so the program is run, with no output
    // expected, before g and h are inspected.
    EXPECT_EQ(f.run(), "");
    for (const char* name : {"g", "h"}) {
        SCOPED_TRACE(name);
        // g(2, 3) and h(2)(3) must produce the same counts in the same order.
        const vmValType& t = f.vm->variables.variables[size_t(f.compiler->findVariable(name))].type;
        EXPECT_EQ(t.dims[1], 3);
        EXPECT_EQ(t.dims[0], 4);
    }
}

// Two hundred calls each make several strings: s$, item.name$ and one list$ entry; n % 4 always
// lands in list$'s four slots 0 to 3. Fewer than 20 strings left in use shows that each frame's
// strings were released on return.
TEST(CompilerDeclarations, LocalStringsAreFreedWhenTheirFrameEnds) {
    // Strings of locals, directly or inside a structure or array, go when the call returns.
    CompilerFixture f;
    ASSERT_TRUE(f.compile("struc named: dim id, name$: endstruc\n"
                          "function make(n)\n"
                          "  dim s$ = \"text\" + n, named item, list$(3)\n"
                          "  item.name$ = s$ + \"!\" : list$(n % 4) = s$\n"
                          "  return 1\n"
                          "end function\n"
                          "dim i, total\n"
                          "for i = 1 to 200 : total = total + make(i) : next\n"
                          "printr total"))
        << f.compiler->errorText;
    EXPECT_EQ(f.run(), "");
    // The program's printr output is gathered in the fixture's static output, not returned by run.
    EXPECT_EQ(CompilerFixture::output, "200\n");
    EXPECT_LT(f.vm->strings.inUseCount(), 20);
}

// ---- input into numbers, with stand-ins for the line input and "val" ----

std::string inputLine;
// The registered callbacks capture nothing, so they reach inputLine and printed as globals.
// inputLine is what input$ returns, and printed collects everything print writes.
std::string printed;

// Each addParam and the setTimeshare call follow the registration they apply to. So print and val
// each take one string, and input$ takes none and returns a string. Without input$, an input
// statement fails with "'input$' function not found".
void loadInput(IDLL_Vornic_FunctionRegistry& reg) {
    reg.registerVoidFunction("print", [](IDLL_Vornic_Runtime& r) { printed += r.getStringParam(1); });
    reg.addParam(DLL_BASIC_STRING);
    reg.registerFunction("input$", [](IDLL_Vornic_Runtime& r) { r.setStringResult(inputLine.c_str()); },
                         DLL_BASIC_STRING);
    reg.setTimeshare();
    // val returns leadingReal of its argument as a real. Input into an Integer passes through it,
    // which is why large inputs lose digits.
    reg.registerFunction("val", [](IDLL_Vornic_Runtime& r) { r.setRealResult(leadingReal(r.getStringParam(1))); },
                         DLL_BASIC_REAL);
    reg.addParam(DLL_BASIC_STRING);
}

TEST(CompilerStatements, InputIntoEveryBasicType) {
    // One plugin manager, machine and compiler serve every case; the machine's sizes are 100000
    // and 1000.
    TestPlugin plugin("input", nullptr, loadInput);
    PluginManager manager(false);
    manager.addLibrary(&plugin);
    VelVM vm(&manager, nullptr, 100000, 1000);
    VelBasicCompiler compiler(vm, manager, false);
    struct Case {
        const char* program;
        const char* line;
        const char* expected;  // the prompt, then what the variable holds
    };
    // A ';' after the prompt adds "? ", as in "Count? =42"; a ',' adds nothing, as in "R=2.25".
    // Input "42.9" into the Integer a truncates to 42. The pointer case writes through p into x.
    const Case cases[] = {
        {"dim a\ninput \"Count\"; a\nprint \"=\" + a", "42.9", "Count? =42"},
        {"dim a\ninput a\nprint \"=\" + a", "123", "=123"},
        // Through val, a single: digits beyond its 24 bits may change, beyond the integers -2147483648.
        {"dim a\ninput a\nprint \"=\" + a", "123456789", "=123456792"},
        {"dim a\ninput a\nprint \"=\" + a", "99999999999", "=-2147483648"},
        {"dim r#\ninput \"R\", r#\nprint \"=\" + r#", "2.25", "R=2.25"},
        {"dim s$\ninput s$\nprint \"=\" + s$", "free text", "=free text"},
        {"dim &p, x\n&p = &x\ninput p\nprint \"=\" + x", "7", "=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The compiler is reused, so each case replaces the parser's lines and resets the error
        // flag before compiling.
        compiler.parser.lines = splitSourceLines(c.program);
        compiler.error = false;
        ASSERT_TRUE(compiler.compile()) << compiler.errorText;
        // inputLine is set before the run because input$ reads it only when the program reaches
        // input.
        inputLine = c.line;
        printed.clear();
        // The program runs in slices of 1000 instructions, at most 100 of them. The loop stops
        // early at the program's end or an error, so a program that never ends cannot hang the
        // test.
        vm.restart();
        for (int i = 0; i < 100 && !vm.programEnded() && !vm.error; ++i) vm.run(1000);
        EXPECT_FALSE(vm.error) << vm.errorText;
        EXPECT_EQ(printed, c.expected);
    }
}

}  // namespace

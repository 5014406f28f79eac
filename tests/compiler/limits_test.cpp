// Hostile shapes of programs: expressions and signatures nested to the compiler's depth limit
// and one past it, and blocks nested a hundred thousand deep, compiled in bounded time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/compiler/compilerfixture.h"
#include "tests/threadtime.h"

namespace {

std::string repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * size_t(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// One recursive shape: `depth` levels of `open`, the innermost text, then `close` as often.
// The statement around it takes `outerLevels` of the limit itself.
struct NestingShape {
    const char* name;
    const char* before;  // lines before the statement, and the statement's start
    const char* open;
    const char* inner;
    const char* close;
    const char* after;
    int outerLevels;
    const char* passes;  // where the level that passes the limit starts: the last one before inner
    const char* output;  // what the deepest program that compiles prints, if it runs
};

const NestingShape shapes[] = {
    {"user function calls", "function f(x)\nreturn x\nendfunction\nprintr ", "f(", "1", ")", "", 1, "1", "1\n"},
    {"library function calls", "printr ", "twice(", "1", ")", "", 1, "1", nullptr},
    {"array indexes", "dim a(3)\nprintr ", "a(", "0", ")", "", 1, "0", "0\n"},
    {"function-pointer parameter types", "function g(", "f as function(", "x", ")", ")\nendfunction\nprintr 1", 1,
     "function", "1\n"},
    {"function-pointer return types", "function g() as ", "function() as ", "integer", "", "\nendfunction\nprintr 1",
     1, "function", "1\n"},
    {"function-pointer variable types", "dim q as ", "function(f as ", "integer", ")", "\nprintr 1", 0, "function",
     "1\n"},
};

std::string nested(const NestingShape& s, int depth) {
    return std::string(s.before) + repeat(s.open, depth) + s.inner + repeat(s.close, depth) + s.after;
}

TEST(CompilerLimits, NestingUpToTheLimitCompilesAndOnePastStopsWhereItPasses) {
    for (const NestingShape& s : shapes) {
        SCOPED_TRACE(s.name);
        const int deepest = COMP_MAX_NESTING - s.outerLevels;
        CompilerFixture f;
        if (s.output)
            EXPECT_EQ(f.compileAndRun(nested(s, deepest)), s.output);
        else
            EXPECT_TRUE(f.compile(nested(s, deepest))) << f.compiler->errorText;

        const std::string program = nested(s, deepest + 1);
        ASSERT_FALSE(f.compile(program));
        EXPECT_EQ(f.compiler->errorText, "Expression or declaration nested too deeply");
        const size_t inner = std::string(s.before).size() + size_t(deepest + 1) * std::string(s.open).size();
        const size_t at = program.rfind(s.passes, inner);
        const size_t lineStart = program.rfind('\n', at) + 1;  // npos + 1 = 0 on the first line
        EXPECT_EQ(f.compiler->token.line, int32_t(std::count(program.begin(), program.begin() + long(at), '\n')));
        EXPECT_EQ(f.compiler->token.column, int32_t(at - lineStart));
    }
}

TEST(CompilerLimits, TheDepthIsGivenBackAfterEachLevelAndEachError) {
    // Many shallow expressions add up to nothing; a failed deep one leaves no depth behind.
    CompilerFixture f;
    const std::string wide = repeat("printr twice(twice(1))\n", 5000);
    EXPECT_TRUE(f.compile(wide)) << f.compiler->errorText;
    EXPECT_FALSE(f.compile(nested(shapes[1], COMP_MAX_NESTING)));
    EXPECT_EQ(f.compileAndRun(nested(shapes[0], COMP_MAX_NESTING - 1)), "1\n");
}

// Block nesting costs the same on every line however deep it is.
struct BlockShape {
    const char* name;
    const char* before;
    const char* open;
    const char* close;
    const char* after;
};

const BlockShape blocks[] = {
    {"if", "", "if 1 then\n", "endif\n", ""},
    {"while", "", "while 0\n", "wend\n", ""},
    {"do", "", "do\n", "loop until 1\n", ""},
    {"for", "dim i\n", "for i = 1 to 1\n", "next\n", ""},
    {"elseif chain", "if 0 then\n", "elseif 0 then\n", "", "endif\n"},
    {"single-line if chain", "language traditional\n", "if 1 then ", "", "printr 1\n"},
};

TEST(CompilerLimits, AHundredThousandNestedBlocksCompileInBoundedTime) {
    // Linear work takes well under a second of this thread's time (a few in the sanitizer
    // build); work that grows with the depth on every line took minutes.
    constexpr int DEPTH = 100000;
    constexpr double BOUND_SECONDS = 20.0;
    for (const BlockShape& b : blocks) {
        SCOPED_TRACE(b.name);
        const std::string program = std::string(b.before) + repeat(b.open, DEPTH) + repeat(b.close, DEPTH) + b.after;
        CompilerFixture f;
        const double start = threadSeconds();
        EXPECT_TRUE(f.compile(program)) << f.compiler->errorText;
        EXPECT_LT(threadSeconds() - start, BOUND_SECONDS);
    }
}

TEST(CompilerLimits, TheInnermostOpenBlockIsReportedAtAnyDepth) {
    CompilerFixture f;
    EXPECT_FALSE(f.compile(repeat("while 1\n", 50000) + repeat("if 1 then\n", 50000)));
    EXPECT_EQ(f.compiler->errorText, "'if' without 'endif'");
    EXPECT_EQ(f.compiler->token.line, 99999);
    EXPECT_EQ(f.compiler->token.column, 2);  // just after the "if", as at any depth
}

}  // namespace

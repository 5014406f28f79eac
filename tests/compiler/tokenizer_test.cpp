// The raw tokenizer: tables of source text and the tokens, positions and errors it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compparser.h"

namespace {

// "^" marks a token flagged as first on its line; "END" is the symbol " " at the end.
std::string describe(const compToken& t) {
    if (t.kind == TOKEN_SYMBOL && t.text == " ") return "END";
    static const char* const kinds[] = {"CONST", "NAME", "KEYWORD", "FUNCTION", "USERFN",
                                        "RUNTIMEFN", "SYM", "EOL", "EOF"};
    std::string s;
    if (t.newLine && t.kind != TOKEN_EOL && t.kind != TOKEN_EOF) s += "^";
    if (t.kind == TOKEN_CONSTANT)
        s += t.valueType == VTP_INT ? "INT" : t.valueType == VTP_REAL ? "REAL" : "STR";
    else
        s += kinds[t.kind];
    if (!t.text.empty()) s += " " + t.text;
    return s + " " + std::to_string(t.line) + ":" + std::to_string(t.column);
}

// Every token up to the end of the input (or the first error).
std::vector<std::string> scan(compParser& parser, bool skipEndOfLine, bool dataMode) {
    std::vector<std::string> out;
    for (int guard = 0; guard < 100; ++guard) {
        compToken t = parser.NextToken(skipEndOfLine, dataMode);
        if (parser.error) {
            out.push_back("ERROR " + parser.errorText + " " + std::to_string(t.line) + ":" +
                          std::to_string(t.column));
            return out;
        }
        out.push_back(describe(t));
        if (out.back() == "END") return out;
    }
    out.push_back("no end");
    return out;
}

std::vector<std::string> scanLines(const std::vector<std::string>& lines, bool skipEndOfLine = false,
                                   bool dataMode = false) {
    compParser parser;
    parser.lines = lines;
    return scan(parser, skipEndOfLine, dataMode);
}

struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> tokens;
};

void runTable(const std::vector<Case>& cases, bool skipEndOfLine, bool dataMode) {
    for (const auto& c : cases) {
        std::string shown = c.lines.empty() ? "(no lines)" : c.lines[0];
        EXPECT_EQ(scanLines(c.lines, skipEndOfLine, dataMode), c.tokens) << "source: " << shown;
    }
}

}  // namespace

TEST(Tokenizer, ScansLines) {
    runTable({
        {{"a$=b"}, {"^NAME a$ 0:0", "SYM = 0:2", "NAME b 0:3", "EOL 0:4", "END"}},
        {{"x>=<y"}, {"^NAME x 0:0", "SYM >=< 0:1", "NAME y 0:4", "EOL 0:5", "END"}},
        {{"a<>b<=c==d"},
         {"^NAME a 0:0", "SYM <> 0:1", "NAME b 0:3", "SYM <= 0:4", "NAME c 0:6", "SYM == 0:7", "NAME d 0:9",
          "EOL 0:10", "END"}},
        {{"a+-b*(c)"},
         {"^NAME a 0:0", "SYM + 0:1", "SYM - 0:2", "NAME b 0:3", "SYM * 0:4", "SYM ( 0:5", "NAME c 0:6",
          "SYM ) 0:7", "EOL 0:8", "END"}},
        // numbers: hexadecimal, one point, no exponent
        {{"0x1fZ"}, {"^INT 0x1f 0:0", "NAME Z 0:4", "EOL 0:5", "END"}},
        {{"0X1F 007 12345678901"}, {"^INT 0X1F 0:0", "INT 007 0:5", "INT 12345678901 0:9", "EOL 0:20", "END"}},
        {{"1.2.3"}, {"^REAL 1.2 0:0", "REAL .3 0:3", "EOL 0:5", "END"}},
        {{".5 1."}, {"^REAL .5 0:0", "REAL 1. 0:3", "EOL 0:5", "END"}},
        {{"1e5"}, {"^INT 1 0:0", "NAME e5 0:1", "EOL 0:3", "END"}},
        {{"0x1f.5"}, {"^INT 0x1f 0:0", "REAL .5 0:4", "EOL 0:6", "END"}},
        // the lone point is the field operator
        {{"a.b"}, {"^NAME a 0:0", "REAL . 0:1", "NAME b 0:2", "EOL 0:3", "END"}},
        // names and their suffixes
        {{"_x1% n# f! a$b"},
         {"^NAME _x1% 0:0", "NAME n# 0:5", "NAME f! 0:8", "NAME a$ 0:11", "NAME b 0:13", "EOL 0:14", "END"}},
        // strings keep apostrophes; a comment after them is dropped
        {{"print \"it's\" ' comment"}, {"^NAME print 0:0", "STR it's 0:6", "EOL 0:13", "END"}},
        {{"x = \"\""}, {"^NAME x 0:0", "SYM = 0:2", "STR 0:4", "EOL 0:6", "END"}},
        {{"a 'comment"}, {"^NAME a 0:0", "EOL 0:2", "END"}},
        {{"'only a comment"}, {"EOL 0:0", "END"}},
        // white space is every byte up to 0x20; other bytes are one-character symbols
        {{"a\tb\x01" "c"}, {"^NAME a 0:0", "NAME b 0:2", "NAME c 0:4", "EOL 0:5", "END"}},
        {{"\xE9?"}, {"^SYM \xE9 0:0", "SYM ? 0:1", "EOL 0:2", "END"}},
        // line ends and the first token of each line
        {{"  a b  ", "c"}, {"^NAME a 0:2", "NAME b 0:4", "EOL 0:7", "^NAME c 1:0", "EOL 1:1", "END"}},
        {{""}, {"EOL 0:0", "END"}},
        {{}, {"END"}},
    }, false, false);
}

TEST(Tokenizer, SkippingLineEnds) {
    // Skipped line ends still flag the next token as first on its line; the last line's
    // end is reported even so.
    runTable({
        {{"a", "", "  b"}, {"^NAME a 0:0", "^NAME b 2:2", "EOL 2:3", "END"}},
        {{"a ' note", "b"}, {"^NAME a 0:0", "^NAME b 1:0", "EOL 1:1", "END"}},
    }, true, false);
}

TEST(Tokenizer, ReaderErrorsAtTheTokenStart) {
    runTable({
        {{"0x"}, {"ERROR '0x' is not a valid number 0:0"}},
        {{"a = 0X+1"}, {"^NAME a 0:0", "SYM = 0:2", "ERROR '0X' is not a valid number 0:4"}},
        {{"0x.5"}, {"ERROR '0x' is not a valid number 0:0"}},
        {{"\"abc"}, {"ERROR Unterminated string 0:0"}},
        {{"x = \"a'b", "\"next\""}, {"^NAME x 0:0", "SYM = 0:2", "ERROR Unterminated string 0:4"}},
    }, false, false);
}

TEST(Tokenizer, DataItems) {
    runTable({
        {{"1, -2.5, abc, \"x,y\", 3 4"},
         {"^INT 1 0:0", "SYM , 0:1", "REAL -2.5 0:3", "SYM , 0:7", "STR abc 0:9", "SYM , 0:12", "STR x,y 0:14",
          "SYM , 0:19", "STR 3 4 0:21", "EOL 0:24", "END"}},
        {{"0x1F:12  ,-0x10"}, {"^INT 0x1F 0:0", "SYM : 0:4", "INT 12 0:5", "SYM , 0:9", "INT -0x10 0:10", "EOL 0:15", "END"}},
        {{"hello world ,1.2.3,1e5,.5"},
         {"^STR hello world 0:0", "SYM , 0:12", "STR 1.2.3 0:13", "SYM , 0:18", "STR 1e5 0:19", "SYM , 0:22",
          "REAL .5 0:23", "EOL 0:25", "END"}},
        // a string ends a free item; an apostrophe ends the line, as everywhere outside strings
        {{"a\"b\"", "it's"}, {"^STR a 0:0", "STR b 0:1", "EOL 0:4", "^STR it 1:0", "EOL 1:2", "END"}},
        {{"1-2, -"}, {"^STR 1-2 0:0", "SYM , 0:3", "INT - 0:5", "EOL 0:6", "END"}},
        {{"0x"}, {"ERROR '0x' is not a valid number 0:0"}},
    }, false, true);
}

TEST(Tokenizer, EndOfInputRepeatsWithoutError) {
    compParser parser;
    parser.lines = {"a"};
    parser.NextToken(false, false);
    parser.NextToken(false, false);  // the line end
    for (int i = 0; i < 3; ++i) {
        compToken t = parser.NextToken(i % 2 == 0, i == 2);
        EXPECT_FALSE(parser.error);
        EXPECT_EQ(t.kind, TOKEN_SYMBOL);
        EXPECT_EQ(t.text, " ");
    }
}

TEST(Tokenizer, TextModeReportsOnePosition) {
    compParser parser;
    parser.textMode = true;
    parser.text = "i = i + 1";
    parser.textLine = 5;
    parser.textColumn = 7;
    EXPECT_EQ(scan(parser, false, false),
              (std::vector<std::string>{"^NAME i 5:7", "^SYM = 5:7", "^NAME i 5:7", "^SYM + 5:7", "^INT 1 5:7", "END"}));

    // A line end inside the text ends a line but cannot stall the reader.
    compParser broken;
    broken.textMode = true;
    broken.text = "a\rb";
    EXPECT_EQ(scan(broken, false, false), (std::vector<std::string>{"^NAME a 0:0", "EOL 0:0", "^NAME b 0:0", "END"}));

    // A NUL ends the text as the end of the file.
    compParser nul;
    nul.textMode = true;
    nul.text = std::string("x\0", 2);
    EXPECT_EQ(scan(nul, true, false), (std::vector<std::string>{"^NAME x 0:0", "EOF 0:0", "END"}));
}

TEST(Tokenizer, PeekLeavesTheTokenToRead) {
    compParser parser;
    parser.lines = {"for i = 1", "next"};
    parser.NextToken(false, false);
    compToken peeked = parser.PeekToken(false, false);
    compToken read = parser.NextToken(false, false);
    EXPECT_EQ(describe(peeked), "NAME i 0:4");
    EXPECT_EQ(describe(read), describe(peeked));

    // Peeking across a skipped line end comes back to this line.
    parser.NextToken(false, false);
    parser.NextToken(false, false);
    EXPECT_EQ(describe(parser.PeekToken(true, false)), "^NAME next 1:0");
    EXPECT_EQ(parser.line, 0u);
    EXPECT_EQ(parser.currentLineText(), "for i = 1");

    // A failed peek leaves the reader where the error stopped it.
    compParser bad;
    bad.lines = {"\"open"};
    bad.PeekToken(false, false);
    EXPECT_TRUE(bad.error);
    EXPECT_EQ(bad.column, 5u);
    EXPECT_EQ(bad.currentLineText(), "\"open");
}

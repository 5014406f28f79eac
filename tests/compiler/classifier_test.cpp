// The compiler's view of tokens: names classified in their fixed order, constants replaced
// by their values at the name's position, string literals marked, reader errors wrapped.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "compiler/comptokenclassifier.h"

namespace {

// Answers every vocabulary question from plain sets and maps, so each test can set up exactly the
// names and constants the classifier should find.
class Vocabulary : public ITokenVocabulary {
public:
    // Entries are lower case because the case-insensitive classifier looks names up lowered, as
    // the expected texts show. The overlaps test the lookup order: "print2" is both reserved and
    // library, "libuser" is both library and user, and "both" is both user and runtime.
    std::set<std::string> reserved{"dim", "print2", "for"}, standard{"stdfn"}, library{"print2", "rnd", "libuser"},
        user{"libuser", "myfn", "both"}, runtime{"both", "later"};
    // "shared" goes into both maps so the test can show that a library constant is looked up
    // before a program constant.
    std::map<std::string, compConstant> libraryConstants, programConstants;

    bool isReservedWord(const std::string& n) const override { return reserved.count(n) > 0; }
    bool isStandardFunction(const std::string& n) const override { return standard.count(n) > 0; }
    bool isLibraryFunction(const std::string& n) const override { return library.count(n) > 0; }
    bool isUserFunction(const std::string& n) const override { return user.count(n) > 0; }
    bool isRuntimeFunction(const std::string& n) const override { return runtime.count(n) > 0; }
    bool findLibraryConstant(const std::string& n, compConstant& c) const override {
        return find(libraryConstants, n, c);
    }
    bool findProgramConstant(const std::string& n, compConstant& c) const override {
        return find(programConstants, n, c);
    }

private:
    // Copies the stored constant into c only on a hit. On a miss, c is left untouched and false is
    // returned.
    static bool find(const std::map<std::string, compConstant>& m, const std::string& n, compConstant& c) {
        auto it = m.find(n);
        if (it == m.end()) return false;
        c = it->second;
        return true;
    }
};

// An INT constant with v as its integer part, and an empty real and string part.
compConstant intConstant(int32_t v) { return {VTP_INT, v, 0, ""}; }

// Gives the classifier a concrete object whose error and errorText it can fill in.
struct Owner : HasErrorState {};

}  // namespace

TEST(TokenClassifier, NamesInOrderAndConstantsReplaced) {
    Vocabulary words;
    words.libraryConstants["true"] = intConstant(-1);
    words.libraryConstants["shared"] = intConstant(1);
    words.programConstants["shared"] = intConstant(2);
    words.programConstants["max"] = intConstant(10);
    words.programConstants["pi"] = {VTP_REAL, 0, 3.1415927f, ""};
    // The stored text already carries the leading "S" that marks a string. The token text shows it
    // unchanged, just as string literals get it added.
    words.programConstants["greeting"] = {VTP_STRING, 0, 0, "Shello"};
    words.programConstants["myfn"] = intConstant(99);  // a function name wins over a constant
    // false makes names case-insensitive. The test below uses true and keeps "Dim" as written.
    compTokenClassifier classifier(words, false);

    // For each source text, the expected kind, value type and text. Tokens that are not constants
    // keep VTP_INT.
    struct Case {
        std::string source;
        int32_t kind;
        int32_t valueType;
        std::string text;
    } cases[] = {
        {"DIM", TOKEN_KEYWORD, VTP_INT, "dim"},
        {"Print2", TOKEN_KEYWORD, VTP_INT, "print2"},     // reserved before library
        {"stdFn", TOKEN_FUNCTION, VTP_INT, "stdfn"},
        {"RND", TOKEN_FUNCTION, VTP_INT, "rnd"},
        {"libUser", TOKEN_FUNCTION, VTP_INT, "libuser"},  // library before user
        {"myFn", TOKEN_USER_FUNCTION, VTP_INT, "myfn"},
        {"both", TOKEN_USER_FUNCTION, VTP_INT, "both"},   // user before runtime
        {"later", TOKEN_RUNTIME_FUNCTION, VTP_INT, "later"},
        {"TRUE", TOKEN_CONSTANT, VTP_INT, "-1"},
        {"shared", TOKEN_CONSTANT, VTP_INT, "1"},         // library before program
        {"Max", TOKEN_CONSTANT, VTP_INT, "10"},
        {"pi", TOKEN_CONSTANT, VTP_REAL, "3.1415927"},  // every digit the value needs
        {"greeting", TOKEN_CONSTANT, VTP_STRING, "Shello"},
        {"Total$", TOKEN_NAME, VTP_INT, "total$"},
        {"\"Hi 'there\"", TOKEN_CONSTANT, VTP_STRING, "SHi 'there"},
        {"\"\"", TOKEN_CONSTANT, VTP_STRING, "S"},
        {"0X1F", TOKEN_CONSTANT, VTP_INT, "0X1F"},       // numbers keep their case
        {">=", TOKEN_SYMBOL, VTP_INT, ">="},
    };
    // Each case gets a fresh parser and owner, so no position or error carries over. The two
    // leading spaces make column 2 the name's position, and it must survive even when a constant's
    // value replaces the text.
    for (const auto& c : cases) {
        compParser parser;
        parser.lines = {"  " + c.source};
        compToken token;
        Owner owner;
        ASSERT_TRUE(classifier.getToken(parser, token, owner)) << c.source;
        EXPECT_EQ(token.kind, c.kind) << c.source;
        EXPECT_EQ(token.valueType, c.valueType) << c.source;
        EXPECT_EQ(token.text, c.text) << c.source;
        EXPECT_EQ(token.line, 0) << c.source;
        EXPECT_EQ(token.column, 2) << c.source;  // where the name stood
        EXPECT_TRUE(token.newLine) << c.source;
    }
}

// With true, "Dim" is not lowered, so it misses "dim" in the reserved set and comes back as a
// plain name.
TEST(TokenClassifier, CaseSensitiveCompilerKeepsNames) {
    Vocabulary words;
    compTokenClassifier classifier(words, true);
    compParser parser;
    parser.lines = {"Dim"};
    compToken token;
    Owner owner;
    ASSERT_TRUE(classifier.getToken(parser, token, owner));
    EXPECT_EQ(token.kind, TOKEN_NAME);
    EXPECT_EQ(token.text, "Dim");
}

TEST(TokenClassifier, DataStringsAreMarkedToo) {
    Vocabulary words;
    compTokenClassifier classifier(words, false);
    compParser parser;
    parser.lines = {"data abc, 12"};
    compToken token;
    Owner owner;
    ASSERT_TRUE(classifier.getToken(parser, token, owner));
    EXPECT_EQ(token.text, "data");
    // With the last argument set, the unquoted abc comes back as a string carrying the "S" marker.
    ASSERT_TRUE(classifier.getToken(parser, token, owner, false, true));
    EXPECT_EQ(token.text, "Sabc");
    ASSERT_TRUE(classifier.getToken(parser, token, owner, false, true));
    // The call before this one reads the comma. In this mode, 12 stays an INT constant.
    ASSERT_TRUE(classifier.getToken(parser, token, owner, false, true));
    EXPECT_EQ(token.text, "12");
    EXPECT_EQ(token.valueType, VTP_INT);
}

TEST(TokenClassifier, ReaderErrorsBecomeParseErrors) {
    Vocabulary words;
    compTokenClassifier classifier(words, false);
    struct Case {
        std::string source, error;
        int32_t column;
    } cases[] = {
        {"x = \"open", "Parse error: Unterminated string", 4},
        {"0x", "Parse error: '0x' is not a valid number", 0},
    };
    for (const auto& c : cases) {
        compParser parser;
        parser.lines = {c.source};
        compToken token;
        Owner owner;
        bool ok = true;
        // At most five calls, so a source that never fails ends the loop with ok still true, and
        // the check below reports it. "x", "=" and then the open string at column 4 fail on the
        // third call.
        for (int i = 0; i < 5 && ok; ++i) ok = classifier.getToken(parser, token, owner);
        EXPECT_FALSE(ok) << c.source;
        EXPECT_TRUE(owner.error) << c.source;
        EXPECT_EQ(owner.errorText, c.error);
        // The reader's error is moved to the owner with a "Parse error: " prefix, and the parser's
        // flag is cleared.
        EXPECT_FALSE(parser.error) << c.source;  // handed over, not kept
        EXPECT_EQ(token.column, c.column) << c.source;
    }
}

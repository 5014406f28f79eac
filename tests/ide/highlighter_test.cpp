// The highlighter over a real compiler and test libraries: each line of BASIC and the runs
// of formats it gets, as a user sees their colours.
#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

#include "ide/vornicsyntaxhighlighter.h"
#include "tests/compiler/compilerfixture.h"

namespace {

struct FormatRun {
    int start, length;
    std::string format;
    bool operator==(const FormatRun& other) const {
        return start == other.start && length == other.length && format == other.format;
    }
};

std::ostream& operator<<(std::ostream& out, const FormatRun& run) {
    return out << "(" << run.start << ", " << run.length << ", " << run.format << ")";
}

struct Look {
    const char* name;
    QColor foreground;
    bool bold = false, italic = false, underline = false;
    QColor background = QColor();
};

// The nine formats as a user sees them.
const Look looks[] = {
    {"plain", QColor(0x00, 0x00, 0x80)},
    {"keyword", QColor(0x00, 0x00, 0xFF)},
    {"function", QColor(0xFF, 0x00, 0x00)},
    {"constant", QColor(0x00, 0x00, 0x80), true},
    {"number", QColor(0x00, 0x00, 0x80), true},
    {"string", QColor(0x00, 0x80, 0x00)},
    {"comment", QColor(0x65, 0x7C, 0xA7), false, true},
    {"include", QColor(0x00, 0x00, 0x80), false, false, false, QColor(0xFF, 0xFF, 0xD0)},
    {"include file", QColor(0x00, 0x00, 0xFF), false, false, true, QColor(0xFF, 0xFF, 0xD0)},
};

// Constants and numbers look alike: the caller says which one a bold navy run is.
std::string lookOf(const QTextCharFormat& f, bool boldIsNumber) {
    for (const Look& look : looks) {
        const bool bold = f.fontWeight() == 75;
        QColor background = f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor();
        if (f.foreground().color() == look.foreground && bold == look.bold &&
            f.fontItalic() == look.italic && f.fontUnderline() == look.underline &&
            background == look.background) {
            if (bold) return boldIsNumber ? "number" : "constant";
            return look.name;
        }
    }
    return "?";
}

class HighlighterTest : public testing::Test {
protected:
    CompilerFixture fixture;
    QTextDocument document;
    std::unique_ptr<VornicSyntaxHighlighter> highlighter;

    // As in an editor: a document without a layout tells no one of its changes.
    void SetUp() override {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        highlighter = std::make_unique<VornicSyntaxHighlighter>(&document, *fixture.compiler);
    }

    std::vector<FormatRun> runs(const QString& line) {
        document.setPlainText(line);
        std::vector<FormatRun> out;
        const QString text = document.firstBlock().text();
        for (const QTextLayout::FormatRange& r : document.firstBlock().layout()->formats()) {
            const bool digitFirst = text[r.start].isNumber() || text[r.start] == '.';
            out.push_back({r.start, r.length, lookOf(r.format, digitFirst)});
        }
        return out;
    }
};

TEST_F(HighlighterTest, EachLineIsColouredAsTheCompilerSeesItsWords) {
    const struct {
        const char* line;
        std::vector<FormatRun> expected;
    } cases[] = {
        // include lines: the keyword in any case at the very start, then the file
        {"INCLUDE lib\\util.inc", {{0, 8, "include"}, {8, 12, "include file"}}},
        {"includeblock b.inc", {{0, 13, "include"}, {13, 5, "include file"}}},
        {" include x", {{1, 7, "keyword"}, {9, 1, "plain"}}},
        // reserved words, operator words, library functions and constants, plain names;
        // neighbours of one format are one run
        {"Dim a$, b%", {{0, 3, "keyword"}, {4, 3, "plain"}, {8, 2, "plain"}}},
        {"if not x and y", {{0, 2, "keyword"}, {3, 3, "keyword"}, {7, 1, "plain"}, {9, 3, "keyword"}, {13, 1, "plain"}}},
        {"PRINT answer", {{0, 5, "function"}, {6, 6, "constant"}}},
        {"x = M_Test", {{0, 1, "plain"}, {2, 1, "keyword"}, {4, 6, "constant"}}},
        // "$" ends a word; "!" is a character of its own
        {"a$print", {{0, 2, "plain"}, {2, 5, "function"}}},
        {"print!print", {{0, 5, "function"}, {5, 1, "plain"}, {6, 5, "function"}}},
        // numbers: digits and points only, so an exponent is a word of its own
        {"1e5", {{0, 1, "number"}, {1, 2, "plain"}}},
        {"x=.5+3.25", {{0, 1, "plain"}, {1, 1, "keyword"}, {2, 2, "number"}, {4, 1, "keyword"}, {5, 4, "number"}}},
        {"x = \xD9\xA3\xD9\xA4", {{0, 1, "plain"}, {2, 1, "keyword"}, {4, 2, "number"}}},  // Arabic-Indic digits
        // strings and comments
        {"print \"it's\" ' done", {{0, 5, "function"}, {6, 6, "string"}, {13, 6, "comment"}}},
        {"print \"open ' not a comment", {{0, 5, "function"}, {6, 21, "string"}}},
        {"'all comment \"x\"", {{0, 16, "comment"}}},
        // each character of "<>" is an operator; brackets and ";" are not
        {"a<>b", {{0, 1, "plain"}, {1, 2, "keyword"}, {3, 1, "plain"}}},
        {"f(x) ; y", {{0, 4, "plain"}, {5, 1, "plain"}, {7, 1, "plain"}}},
        {"_tmp2 % 3", {{0, 5, "plain"}, {6, 1, "keyword"}, {8, 1, "number"}}},
        {"\t\t", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runs(QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST_F(HighlighterTest, ALibraryFunctionIsRedOnceItsLibraryIsRegistered) {
    EXPECT_EQ(runs("beep"), (std::vector<FormatRun>{{0, 4, "plain"}}));
    TestPlugin extra("extra", nullptr, [](IDLL_Vornic_FunctionRegistry& registry) {
        registry.registerVoidFunction("Beep", [](IDLL_Vornic_Runtime&) {});
        registry.registerIntConstant("LOUD", 1);
    });
    ASSERT_TRUE(fixture.manager->addLibrary(&extra));
    EXPECT_EQ(runs("beep LOUD"), (std::vector<FormatRun>{{0, 4, "function"}, {5, 4, "constant"}}));
    fixture.manager->unloadAll();
}

TEST_F(HighlighterTest, EditingALineColoursThatLineAgain) {
    document.setPlainText("x = 1\ny = 2");
    QTextCursor cursor(document.findBlockByNumber(1));
    cursor.insertText("' ");
    QTextBlock second = document.findBlockByNumber(1);
    ASSERT_EQ(second.layout()->formats().size(), 1);
    EXPECT_EQ(lookOf(second.layout()->formats()[0].format, false), "comment");
    EXPECT_EQ(document.firstBlock().layout()->formats().size(), 3);
}

}  // namespace

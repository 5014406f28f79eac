// Tab text as the preprocessor reads it: line ends, Latin-1 bytes, and tabs found by file key.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "base/pathhelpers.h"
#include "ide/editorsourcefile.h"
#include "ide/isourcefilehost.h"

namespace {

// Reads lines until eof, checks that one more read past the end gives "", then calls release, so
// the file must not be used after this returns.
std::vector<std::string> readAll(ISourceFile* file) {
    std::vector<std::string> lines;
    while (!file->eof()) lines.push_back(file->getNextLine());
    EXPECT_EQ(file->getNextLine(), "");  // past the end
    file->release();
    return lines;
}

// Stands in for the editor's tabs: index i pairs names[i] with texts[i], read through
// QStringList::at, so the two lists must be the same length.
class FakeTabs : public ISourceFileHost {
public:
    QStringList names, texts;
    int fileCount() override { return names.size(); }
    QString fileName(int index) override { return names.at(index); }
    QString fileText(int index) override { return texts.at(index); }
};

}  // namespace

TEST(EditorSourceFileTest, EveryLineEndGivesTheSameLines) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\nb\nc", {"a", "b", "c"}},
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"a\r\rb", {"a", "", "b"}},      // two CRs are two line ends
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},              // a final line end leaves an empty last line
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Allocated with new and freed by the release inside readAll; lineNumber is 0 before any
        // line is read.
        auto* file = new EditorSourceFile("main.vrnm", QString::fromLatin1(c.text));
        EXPECT_EQ(file->lineNumber(), 0);
        EXPECT_EQ(file->filename(), "main.vrnm");
        EXPECT_EQ(readAll(file), c.lines);
    }
}

TEST(EditorSourceFileTest, LinesAreLatin1WithQuestionMarksOutsideIt) {
    // é (U+00E9) is in Latin-1 and becomes byte 0xE9; € (U+20AC) is not and becomes '?'.
    auto* file = new EditorSourceFile("x", QString::fromUtf8("print \"caf\u00e9 \u20ac\""));
    EXPECT_EQ(file->getNextLine(), "print \"caf\xe9 ?\"");
    EXPECT_EQ(file->lineNumber(), 1);
    file->release();
}

TEST(EditorSourceFileTest, TheFirstTabWithTheKeyAnswersAndOthersAreLeftToTheDisk) {
    QTemporaryDir folder;
    // Keys are taken relative to the current folder, so the test moves into the temporary folder
    // and restores the previous one at the end.
    QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    FakeTabs tabs;
    // The absolute path and "lib/util.inc" share the key "lib/util.inc", so the earlier tab's text
    // "first" is served, not "second".
    tabs.names = QStringList{QString(), folder.path() + "/Lib/Util.INC", "lib/util.inc", "Main.vrnm"};
    tabs.texts = QStringList{"main", "first", "second", "other"};
    EditorSourceFileServer server(tabs);

    struct Case {
        std::string key;
        std::vector<std::string> lines;  // empty: not served
    };
    const Case cases[] = {
        {"lib/util.inc", {"first"}},
        {"main.vrnm", {"other"}},
        {relativeToCurrentDirectory(""), {"main"}},  // the unnamed main program
        {"Lib/Util.INC", {}},                          // keys are lower-case
        {"missing.inc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ISourceFile* file = server.openSourceFile(c.key);
        // An empty lines vector marks a key the server must not answer, so null is expected.
        if (c.lines.empty()) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->filename(), c.key);
        EXPECT_EQ(readAll(file), c.lines);
    }
    QDir::setCurrent(previous);
}

// Big programs in the main window: placing the cursor at a line and colouring the text cost
// what is shown, not the document's length.
#include <QTextBlock>
#include <QTextLayout>

#include "tests/ide/ideharness.h"
#include "tests/threadtime.h"

namespace {

using BigProgramTest = IdeFixture;

TEST_F(BigProgramTest, GotoLineInALargeDocumentTakesWhatIsShownNotItsLength) {
    constexpr int lines = 200000;
    QString text;
    for (int i = 0; i < lines; ++i) text += "a = a + " + QString::number(i) + "\n";
    setProgram(text);
    editor->show();
    ASSERT_TRUE(waitFor([&] { return form(0)->editor()->isVisible(); }));
    const QTextDocument* document = form(0)->editor()->document();

    struct Case {
        int line, column;
        int block, inBlock;  // where the cursor lands
    };
    const int last = document->blockCount() - 1;  // the empty line after the final line end
    const Case cases[] = {
        {lines - 1, 4, lines - 1, 4},
        {0, 0, 0, 0},
        {lines / 2, 8, lines / 2, 8},
        {lines * 3, 0, last, 0},         // past the end: the last line
        {3, 12, 4, 2},                   // past the line's end ("a = a + 3" and its line end)
        {last, 50, last, 0},             // never past the document's end
        {-5, -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ", " + std::to_string(c.column));
        const double start = threadSeconds();
        form(0)->gotoLine(c.line, c.column);
        // Laying out every line passed takes seconds here; what is shown, milliseconds.
        EXPECT_LT(threadSeconds() - start, 0.5);
        const QTextCursor cursor = form(0)->editor()->textCursor();
        EXPECT_EQ(cursor.blockNumber(), c.block);
        EXPECT_EQ(cursor.positionInBlock(), c.inBlock);
        EXPECT_FALSE(cursor.hasSelection());
    }
}

// The colour a user sees at a character: its format's foreground, or none.
QColor colourAt(const QTextDocument* document, int line, int column) {
    const QTextBlock block = document->findBlockByNumber(line);
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
    return QColor();
}

TEST_F(BigProgramTest, ALongProgramIsColouredAsItComesIntoView) {
    constexpr int lines = 100000;
    QString text;
    for (int i = 0; i < lines; ++i) text += "printr " + QString::number(i) + "\n";
    editor->show();
    setProgram(text);
    ASSERT_TRUE(waitFor([&] { return form(0)->editor()->isVisible(); }));
    QCoreApplication::processEvents();
    const QTextDocument* document = form(0)->editor()->document();
    const QColor function(0xFF, 0, 0);
    EXPECT_EQ(colourAt(document, 0, 0), function);
    EXPECT_EQ(colourAt(document, 10, 0), function);
    // Far below, nothing is coloured yet...
    EXPECT_EQ(colourAt(document, lines - 10, 0), QColor());

    // ...until it is shown.
    form(0)->gotoLine(lines - 10, 0);
    ASSERT_TRUE(waitFor([&] { return colourAt(document, lines - 10, 0) == function; }, 3000));
    EXPECT_EQ(colourAt(document, lines - 1, 0), function);

    // A line changed out of sight after it was coloured is coloured again at once.
    form(0)->gotoLine(0, 0);
    QCoreApplication::processEvents();
    QTextCursor cursor(document->findBlockByNumber(lines - 10));
    cursor.insertText("'");
    EXPECT_EQ(colourAt(document, lines - 10, 0), QColor(0x65, 0x7C, 0xA7));  // a comment now
}

}  // namespace

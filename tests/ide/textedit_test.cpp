// The source editor on its own, with a host of the test's: the margin's width, marks and
// clicks, the line backgrounds, completion, signature tips, include lines and the text
// functions behind them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <functional>
#include <set>

#include "ide/itextedithost.h"
#include "ide/vornictextedit.h"

namespace {

// A host that answers from its own fields and records what the editor asks of it, so each test can
// set breakpoints, the execution line, the running state and the two switches directly, then read
// back which files were opened and which signatures were asked for.
class FakeHost : public ITextEditHost {
public:
    // A set keeps each line once and yields them in ascending order, which is the order
    // breakpointLines returns and the order the breakpoint backgrounds are expected in.
    std::set<int> breakpoints;
    // Lines here are zero-based block numbers, so -1 matches no line and no hand is drawn until a
    // test sets it.
    int executionLine = -1;
    bool running = false;
    bool autocomplete = true, signatures = true;
    QStringList opened;
    // Each request is kept as name and argument index, so a test can check the last one asked for,
    // or that none was made while signatures were off.
    std::vector<std::pair<QString, int>> signatureRequests;

    void openOrSelectFile(QString path) override { opened << path; }
    bool isBreakpoint(int line) override { return breakpoints.count(line) != 0; }
    std::vector<int> breakpointLines() override { return {breakpoints.begin(), breakpoints.end()}; }
    void toggleBreakpoint(int line) override {
        if (!breakpoints.erase(line)) breakpoints.insert(line);
    }
    bool isCurrentExecutionLine(int line) override { return line == executionLine; }
    // The answer carries the expression the editor chose, so the hint test can see exactly which
    // text was picked and how it was escaped.
    QString evaluateMouseHint(QString expression, bool) override { return "value of " + expression; }
    bool isRunning() override { return running; }
    QString functionSignatureHtml(QString name, int index) override {
        signatureRequests.emplace_back(name, index);
        // Only "left$" has a signature; any other name gets an empty string. For example ("left$",
        // 1) answers "left$ argument 1".
        return name == "left$" ? QString("left$ argument %1").arg(index) : QString();
    }
    bool isAutocompleteEnabled() override { return autocomplete; }
    bool isFunctionSignatureEnabled() override { return signatures; }
};

// Polls done, letting events run between checks, until it holds or timeoutMs passes; it answers
// false only on expiry, so callers wrap it in EXPECT_TRUE.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 3000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // Runs pending events for at most 5 ms per pass, so a tooltip's hide can take effect
        // between two checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Each test gets a fresh editor with the fake host and a completer, shown, active and focused, so
// that key clicks, the completion list and tooltips act as they would for a user.
class TextEditTest : public testing::Test {
protected:
    FakeHost host;
    // "print" and "printr" share a prefix, so "pri" yields two matches; "PI" is upper case to show
    // that matching ignores case.
    QCompleter completer{QStringList{"cls", "len", "left$", "print", "printr", "PI", "true"}};
    std::unique_ptr<VornicTextEdit> edit;

    void SetUp() override {
        edit = std::make_unique<VornicTextEdit>();
        edit->host = &host;
        edit->setCompleter(&completer);
        // The window sits 300 pixels down, which leaves room for a signature tip above the cursor;
        // one test later moves it to the top of the screen to get the tip below.
        edit->setGeometry(100, 300, 500, 300);
        edit->show();
        QApplication::setActiveWindow(edit.get());
        edit->setFocus();
        // Key clicks, the list and tooltips depend on an active window, so the test stops here if
        // it never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(edit.get()));
        // Tooltips belong to the whole application, so one left over from the previous test is
        // hidden first.
        hideTip();
    }

    void TearDown() override {
        // The list is hidden before its editor is destroyed, so no popup is left showing for a
        // widget that is gone.
        completer.popup()->hide();
        edit.reset();
    }

    static void hideTip() {
        QToolTip::hideText();
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
    }

    QAbstractItemView* list() { return completer.popup(); }

    // The margin is found as the editor's child of type LineNumberArea rather than through any
    // accessor.
    LineNumberArea* margin() { return edit->findChild<LineNumberArea*>(); }

    // The text, with the cursor where "|" stands.
    void setText(const QString& marked) {
        QString text = marked;
        int at = text.indexOf('|');
        // The marker is removed, and its index becomes the cursor position: "pr|" gives the text
        // "pr" with the cursor at 2.
        text.remove(at, 1);
        edit->setPlainText(text);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        edit->setTextCursor(cursor);
    }

    // The centre of a line's block in the margin's coordinates (the same height as the text's).
    int lineMiddle(int line) {
        QTextBlock block = edit->document()->findBlockByNumber(line);
        return edit->cursorRect(QTextCursor(block)).center().y();
    }

    void clickMargin(int line) {
        // x 5 lies in the margin's left part, inside the number column, at the height of the given
        // line.
        QTest::mouseClick(margin(), Qt::LeftButton, Qt::NoModifier, QPoint(5, lineMiddle(line)));
    }

    // The background colours of the extra selections, in order, with their lines.
    std::vector<std::pair<int, QColor>> lineBackgrounds() {
        std::vector<std::pair<int, QColor>> out;
        for (const QTextEdit::ExtraSelection& s : edit->extraSelections())
            out.emplace_back(s.cursor.blockNumber(), s.format.background().color());
        return out;
    }

    QPoint characterPoint(int line, int column) {
        QTextCursor cursor(edit->document()->findBlockByNumber(line));
        // The cursor moves column characters from the line's start; the extra 2 pixels put the
        // point on that character rather than on the gap before it.
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        return edit->cursorRect(cursor).center() + QPoint(2, 0);
    }
};

// The expected line backgrounds: light red for breakpoint lines and light yellow for the cursor
// line.
const QColor breakpointLine(255, 215, 215), cursorLine(255, 255, 215);

// ---- the margin ----

TEST_F(TextEditTest, TheMarginHasRoomForThreeDigitsOrMore) {
    auto nines = [&](int digits) { return edit->fontMetrics().horizontalAdvance(QString(digits, '9')); };
    const struct {
        int lines, digits;
    } cases[] = {{1, 3}, {5, 3}, {99, 3}, {999, 3}, {1000, 4}, {1200, 4}};
    for (const auto& c : cases) {
        QStringList lines;
        for (int i = 0; i < c.lines; ++i) lines << "x";
        edit->setPlainText(lines.join('\n'));
        EXPECT_EQ(edit->lineNumberAreaWidth(), nines(c.digits) + 23) << c.lines << " lines";
        EXPECT_EQ(margin()->sizeHint().width(), edit->lineNumberAreaWidth());
        // The viewport starts exactly one margin width to the right of the contents' left edge, so
        // the margin and the text never overlap.
        EXPECT_EQ(edit->viewport()->x() - edit->contentsRect().left(), edit->lineNumberAreaWidth());
    }
    // The margin follows the contents' height at the width of its numbers.
    EXPECT_EQ(margin()->width(), edit->lineNumberAreaWidth());
}

TEST_F(TextEditTest, TheMarginGrowsWithTheLargestLineNumber) {
    // Six digits and more: every number the margin shows fits in its number column, in the
    // tab's own font, whose digits need not be a whole number of pixels wide.
    QFont font("Consolas", 10);
    // The TypeWriter hint lets Qt fall back to another fixed-pitch font where Consolas is not
    // installed.
    font.setStyleHint(QFont::TypeWriter);
    edit->setFont(font);
    for (int lines : {99999, 100000, 199980}) {
        // lines - 1 copies of "x\n" and a last "x" make exactly lines blocks, so the largest
        // number shown is lines itself; 100000 gives six digits.
        edit->setPlainText(QString("x\n").repeated(lines - 1) + "x");
        // Lets any pending events run before the widths are read.
        QCoreApplication::processEvents();
        const QString largest = QString::number(lines);
        EXPECT_EQ(margin()->width(), edit->lineNumberAreaWidth()) << lines << " lines";
        EXPECT_EQ(edit->viewport()->x() - edit->contentsRect().left(), margin()->width());
        // The 23 pixels are the same surplus as in the width formula above, so what is left is the
        // number column.
        EXPECT_LE(margin()->fontMetrics().horizontalAdvance(largest), margin()->width() - 23)
            << lines << " lines";
    }
}

TEST_F(TextEditTest, AMarginClickTogglesTheBreakpointAndItsLineBackground) {
    edit->setPlainText("a\nb\nc\nd");
    EXPECT_EQ(lineBackgrounds(), (std::vector<std::pair<int, QColor>>{{0, cursorLine}}));
    clickMargin(2);
    EXPECT_EQ(host.breakpoints, std::set<int>{2});
    clickMargin(0);
    // Breakpoint lines first, in order, then the cursor line.
    EXPECT_EQ(lineBackgrounds(), (std::vector<std::pair<int, QColor>>{
                                     {0, breakpointLine}, {2, breakpointLine}, {0, cursorLine}}));
    // Every selection spans the full width, so its colour fills the whole line and not just its
    // text.
    for (const QTextEdit::ExtraSelection& s : edit->extraSelections())
        EXPECT_TRUE(s.format.property(QTextFormat::FullWidthSelection).toBool());
    clickMargin(2);
    EXPECT_EQ(host.breakpoints, std::set<int>{0});
    EXPECT_EQ(lineBackgrounds(), (std::vector<std::pair<int, QColor>>{{0, breakpointLine}, {0, cursorLine}}));

    // The cursor line follows the cursor.
    edit->moveCursor(QTextCursor::End);
    EXPECT_EQ(lineBackgrounds(), (std::vector<std::pair<int, QColor>>{{0, breakpointLine}, {3, cursorLine}}));
}

TEST_F(TextEditTest, TheMarginShowsEveryFifthNumberAndTheMarks) {
    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << "line";
    edit->setPlainText(lines.join('\n'));
    host.breakpoints = {1, 3};
    host.executionLine = 3;
    // The breakpoints and the execution line were set on the host directly rather than by a margin
    // click, so the marks are repainted before the margin is grabbed.
    edit->repaintMarks();
    QImage image = margin()->grab().toImage();
    // 8 pixels into the column that starts 19 pixels from the margin's right edge; for a margin 60
    // pixels wide that is x 49.
    const int markX = margin()->width() - 19 + 8;

    auto isBackground = [&](QPoint at) { return image.pixelColor(at) == QColor(0xF0, 0xF0, 0xF0); };
    auto reddish = [&](QPoint at) {
        QColor c = image.pixelColor(at);
        // A loose test for the breakpoint's red: strong red with little green and blue, which does
        // not depend on the exact shade or its antialiasing.
        return c.red() > 150 && c.green() < 100 && c.blue() < 100;
    };
    EXPECT_TRUE(isBackground({markX, lineMiddle(0)}));
    EXPECT_TRUE(reddish({markX, lineMiddle(1)}));  // the breakpoint
    // The execution line's hand covers the breakpoint beneath it.
    EXPECT_FALSE(isBackground({markX, lineMiddle(3)}));
    EXPECT_FALSE(reddish({markX, lineMiddle(3)}));
    EXPECT_EQ(image.pixelColor(margin()->width() - 2, 10), QColor(0x80, 0x80, 0x80));  // the separator

    // Numbers: ink in the number column on lines 5 and 10 only.
    auto hasInk = [&](int line) {
        QTextBlock block = edit->document()->findBlockByNumber(line);
        QRect row = edit->cursorRect(QTextCursor(block));
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 2; x < margin()->width() - 21; ++x)
                if (!isBackground({x, y})) return true;
        return false;
    };
    for (int line = 0; line < 12; ++line)
        EXPECT_EQ(hasInk(line), line == 4 || line == 9) << "line " << line + 1;
}

// ---- include lines ----

TEST_F(TextEditTest, IncludeLinesPointAtTheirFileAndOpenItOnAClick) {
    // The lines try an upper-case keyword, includeblock with trailing spaces, a space before the
    // keyword, and a line with no keyword at all.
    edit->setPlainText("INCLUDE util.inc\nincludeblock blocks.inc  \n include not.inc\nprint 1");
    auto shapeAt = [&](int line, int column) {
        QTest::mouseMove(edit->viewport(), characterPoint(line, column));
        // The viewport's cursor shape tells whether the point is over a file name: a pointing hand
        // there, an I-beam elsewhere.
        return edit->viewport()->cursor().shape();
    };
    EXPECT_EQ(shapeAt(0, 10), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(0, 3), Qt::IBeamCursor);  // on the keyword
    EXPECT_EQ(shapeAt(1, 15), Qt::PointingHandCursor);
    // A space before the keyword means the line does not count as an include line.
    EXPECT_EQ(shapeAt(2, 10), Qt::IBeamCursor);  // a space before the keyword
    EXPECT_EQ(shapeAt(3, 2), Qt::IBeamCursor);

    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, characterPoint(0, 10));
    QTest::mouseClick(edit->viewport(), Qt::RightButton, Qt::NoModifier, characterPoint(1, 15));
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, characterPoint(0, 2));
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, characterPoint(1, 15));
    // The right click and the click on the keyword open nothing, and the trailing spaces after
    // "blocks.inc" are not part of the name.
    EXPECT_EQ(host.opened, (QStringList{"util.inc", "blocks.inc"}));
}

// ---- completion ----

TEST_F(TextEditTest, ThreeTypedCharactersOpenTheListAndCtrlSpaceForcesIt) {
    QTest::keyClicks(edit.get(), "pr");
    // Two characters are not enough for the list to open while typing.
    EXPECT_FALSE(list()->isVisible());
    QTest::keyClicks(edit.get(), "i");
    ASSERT_TRUE(list()->isVisible());
    EXPECT_EQ(completer.completionPrefix(), "pri");
    EXPECT_EQ(list()->currentIndex().data().toString(), "print");
    // "pri" matches both "print" and "printr", and the list selects the first of them.
    EXPECT_EQ(completer.completionCount(), 2);
    // Escape closes the list, and a second one does not bring it back.
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_FALSE(list()->isVisible());
    QTest::keyClick(edit.get(), Qt::Key_Escape);
    EXPECT_FALSE(list()->isVisible());
    // Neither Escape typed anything into the text.
    EXPECT_EQ(edit->toPlainText(), "pri");

    // An end-of-word character closes it; a new word starts short again.
    QTest::keyClick(edit.get(), Qt::Key_Space);
    QTest::keyClicks(edit.get(), "p");
    EXPECT_FALSE(list()->isVisible());
    // Ctrl+Space opens the list for a one-character word that typing alone would not.
    QTest::keyClick(edit.get(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(list()->isVisible());
    EXPECT_EQ(completer.completionPrefix(), "p");
    EXPECT_EQ(edit->toPlainText(), "pri p");  // the key itself is not typed

    // Return in the list takes the current word.
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_FALSE(list()->isVisible());
    // Return replaces the prefix "p" with the chosen word, so the first word is left as it was.
    EXPECT_EQ(edit->toPlainText(), "pri print");
}

// Keys as a user types them: while the list shows it has them first.
void typeKeys(VornicTextEdit* edit, QAbstractItemView* list, const QString& keys) {
    for (QChar c : keys) {
        // Sending keys to the list while it is visible is what lets Return and Tab reach the
        // completion instead of being typed into the text.
        QWidget* to = list->isVisible() ? static_cast<QWidget*>(list) : edit;
        if (c == '\n')
            QTest::keyClick(to, Qt::Key_Return);
        else if (c == '\r')
            QTest::keyClick(to, Qt::Key_Enter, Qt::KeypadModifier);
        else if (c == '\t')
            QTest::keyClick(to, Qt::Key_Tab);
        else
            QTest::keyClick(to, c.toLatin1());
    }
}

TEST_F(TextEditTest, ReturnAfterACompleteWordStartsANewLine) {
    const struct {
        const char* keys;
        const char* text;
    } cases[] = {
        {"cls\nprintr", "cls\nprintr"},
        {"while true\nk = 1", "while true\nk = 1"},
        {"CLS\n", "CLS\n"},                 // the word matches the entry in another case
        {"print\n", "print\n"},             // complete, though "printr" is listed too
        {"cls\r", "cls\n"},                 // Enter on the keypad
        {"pri\n", "print"},                  // unfinished: Return completes
        {"prin\r", "print"},
        {"cls\t", "cls"},                    // Tab completes, and types no tab
        {"pri\t", "print"},
    };
    for (const auto& c : cases) {
        edit->clear();
        typeKeys(edit.get(), list(), c.keys);
        EXPECT_EQ(edit->toPlainText().toStdString(), c.text) << QString(c.keys).toStdString();
        // After a final Return the list must not still be open, whether the word was complete or
        // was completed.
        EXPECT_FALSE(list()->isVisible() && QString(c.keys).endsWith('\n')) << c.keys;
        // The list is shared by every case, so it is hidden before the next one starts from an
        // empty text.
        list()->hide();
    }
}

TEST_F(TextEditTest, WithAutoCompleteOffOnlyCtrlSpaceOpensTheList) {
    host.autocomplete = false;
    QTest::keyClicks(edit.get(), "prin");
    EXPECT_FALSE(list()->isVisible());
    QTest::keyClick(edit.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(list()->isVisible());
}

TEST_F(TextEditTest, ACompletionReplacesTheRestOfTheWord) {
    const struct {
        const char* before;
        const char* prefix;
        const char* chosen;
        const char* after;
    } cases[] = {
        {"a = pr|x + 1", "pr", "print", "a = print| + 1"},
        {"pr|", "pr", "print", "print|"},
        {"x = le|(a$)", "le", "left$", "x = left$|(a$)"},      // the bracket stays
        {"x = lef|$(a$, 2)", "lef", "left$", "x = left$|(a$, 2)"},  // the suffix is the word's
        {"P|", "p", "PI", "PI|"},
    };
    for (const auto& c : cases) {
        setText(c.before);
        // insertCompletion reads the completer's prefix, so it is set here directly instead of
        // being typed.
        completer.setCompletionPrefix(c.prefix);
        edit->insertCompletion(c.chosen);
        QString text = edit->toPlainText();
        // The cursor position is marked with "|" so the result reads like the expected text: "a =
        // pr|x + 1" with "print" gives "a = print| + 1", the rest of the word "x" replaced and " +
        // 1" kept.
        text.insert(edit->textCursor().position(), '|');
        EXPECT_EQ(text.toStdString(), c.after) << c.before;
    }
}

TEST_F(TextEditTest, TheSharedCompleterServesTheEditorWithTheFocus) {
    VornicTextEdit other;
    other.host = &host;
    other.setCompleter(&completer);
    // setCompleter hands the shared completer to the editor that called it last.
    EXPECT_EQ(completer.widget(), &other);
    edit->setPlainText("pr");
    edit->moveCursor(QTextCursor::End);
    other.setPlainText("pr");
    other.moveCursor(QTextCursor::End);
    completer.setCompletionPrefix("pr");

    // Both are connected; only the completer's current widget takes the word.
    Q_EMIT completer.activated(QString("print"));
    EXPECT_EQ(other.toPlainText(), "print");
    EXPECT_EQ(edit->toPlainText(), "pr");

    // Focus gives the completer back, and the first editor's connection is still there.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(edit.get(), &focusIn);
    // A focus-in event alone takes the completer back to the first editor.
    EXPECT_EQ(completer.widget(), edit.get());
    Q_EMIT completer.activated(QString("printr"));
    EXPECT_EQ(edit->toPlainText(), "printr");
    EXPECT_EQ(other.toPlainText(), "print");
    EXPECT_EQ(completer.completionMode(), QCompleter::PopupCompletion);
    // QCompleter matches case-sensitively by default, so this setting comes from the editor.
    EXPECT_EQ(completer.caseSensitivity(), Qt::CaseInsensitive);
}

// ---- signature tips ----

TEST_F(TextEditTest, TypingInACallShowsItsSignatureAndEscapeHidesIt) {
    QTest::keyClicks(edit.get(), "x = left$(a$");
    ASSERT_TRUE(QToolTip::isVisible());
    // After "left$(a$" the cursor is in the first argument, whose index is 0.
    EXPECT_EQ(QToolTip::text(), "left$ argument 0");
    QTest::keyClicks(edit.get(), ", ");
    // A comma at the call's own level moves the tip to argument 1.
    EXPECT_EQ(QToolTip::text(), "left$ argument 1");
    // Above the cursor, or below it where there is no room above.
    auto tipGeometry = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) return w->geometry();
        return QRect();
    };
    auto cursorOnScreen = [&] {
        QRect r = edit->cursorRect();
        // The cursor's rectangle is mapped from the viewport to the screen, so it can be compared
        // with the tip's global geometry.
        return QRect(edit->viewport()->mapToGlobal(r.topLeft()), r.size());
    };
    ASSERT_FALSE(tipGeometry().isNull());
    EXPECT_LT(tipGeometry().bottom(), cursorOnScreen().top());
    edit->move(100, 0);
    // The key redraws the tip at the window's new place, where there is no room above the cursor.
    QTest::keyClick(edit.get(), Qt::Key_B);
    EXPECT_GE(tipGeometry().top(), cursorOnScreen().bottom()) << "at the top of the screen";
    QTest::keyClick(edit.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
    QTest::keyClicks(edit.get(), ")");
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));  // outside the call
    // The last request is still ("left$", 1), so typing the closing bracket asked for no other
    // signature.
    EXPECT_EQ(host.signatureRequests.back(), std::make_pair(QString("left$"), 1));
}

TEST_F(TextEditTest, WithSignaturesOffOnlyCtrlShiftSpaceShowsThem) {
    host.signatures = false;
    QTest::keyClicks(edit.get(), "left$(a$, ");
    EXPECT_FALSE(QToolTip::isVisible());
    // With signatures off, typing asks the host for nothing at all.
    EXPECT_TRUE(host.signatureRequests.empty());
    QTest::keyClick(edit.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "left$ argument 1");
    // The shortcut shows the tip for the current argument and types no space.
    EXPECT_EQ(edit->toPlainText(), "left$(a$, ");
}

// ---- hints ----

TEST_F(TextEditTest, HintsShowTheExpressionUnderTheMouseEscapedAndNoneWhileRunning) {
    // The "<" checks that the hint's text is escaped as HTML.
    edit->setPlainText("x = a(i<j).c");
    auto hover = [&](int column) {
        hideTip();
        QPoint at = characterPoint(0, column);
        // The tooltip event that Qt would send on hovering is sent straight to the viewport, so no
        // hover delay is waited for.
        QHelpEvent event(QEvent::ToolTip, at, edit->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(edit->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Column 11 is the final "c", yet the whole expression "a(i<j).c" is taken and its "<" is
    // escaped in both places it appears.
    EXPECT_EQ(hover(11), "<p>a(i&lt;j).c: value of a(i&lt;j).c</p>");
    EXPECT_EQ(hover(1), "");
    host.running = true;
    // While the host reports a run, the same point shows no hint.
    EXPECT_EQ(hover(11), "");
}

// ---- text functions ----

TEST(TextFunctions, WordBeforeCursor) {
    const struct {
        const char* line;
        int column;
        const char* word;
    } cases[] = {
        {"print", 5, "print"},  {"  PrInT", 7, "print"},  {"x = Left$", 9, "left$"},
        {"a# + b%", 2, "a#"},   {"a# + b%", 7, "b%"},     {"vec_2", 5, "vec_2"},
        {"print", 3, "pri"},    {"f(x", 2, ""},           {"", 0, ""},
        {"a.b", 3, "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VornicTextEdit::wordBeforeCursor(c.line, c.column).toStdString(), c.word)
            << c.line << " at " << c.column;
}

TEST(TextFunctions, FunctionCallAtCursor) {
    const struct {
        const char* line;
        int column;
        const char* name;  // nullptr: nothing found
        int argument;
    } cases[] = {
        {"x = Left$(a$, ", 14, "left$", 1},
        {"x = left$(", 10, "left$", 0},
        {"x = left$ (a", 12, "left$", 0},            // spaces before the bracket
        {"f(g(1, 2), h(3), ", 17, "f", 2},           // inner calls' commas are theirs
        {"f(g(1, 2", 8, "g", 1},
        {"f(a, b)", 6, "f", 1},                      // still before the closing bracket
        {"f(a, b)", 7, nullptr, 0},
        {"x = (1 + 2", 10, nullptr, 0},              // no name before the bracket
        {"vec4#(1, 2, 3, ", 15, "vec4#", 3},
        {"print", 5, nullptr, 0},
    };
    for (const auto& c : cases) {
        auto found = VornicTextEdit::functionCallAtCursor(c.line, c.column);
        // A null name means the search must come back empty; for the other cases, first is the
        // name and second the argument index.
        if (!c.name) {
            EXPECT_FALSE(found) << c.line;
            continue;
        }
        ASSERT_TRUE(found) << c.line;
        EXPECT_EQ(found->first.toStdString(), c.name) << c.line;
        EXPECT_EQ(found->second, c.argument) << c.line;
    }
}

TEST(TextFunctions, IncludeFileAt) {
    const struct {
        const char* line;
        const char* keyword;
        int column;
        const char* file;
    } cases[] = {
        {"include util.inc", "include", 8, "util.inc"},
        {"InClUdE util.inc", "include", 15, "util.inc"},
        {"include util.inc", "include", 7, ""},       // on the space after the keyword
        {"include util.inc", "include", 16, ""},      // past the end
        {"include lib\\my file.inc  ", "include", 10, "lib\\my file.inc"},
        {" include util.inc", "include", 10, ""},
        {"includeblock b.inc", "include", 14, ""},
        {"includeblock b.inc", "includeblock", 14, "b.inc"},
        {"include", "include", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VornicTextEdit::includeFileAt(c.line, c.keyword, c.column).toStdString(), c.file)
            << c.line << " at " << c.column;
}

}  // namespace

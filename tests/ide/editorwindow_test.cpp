// The editor, its highlighter and the dialogs inside the real main window: margin clicks
// that stop the next run, the marks of a run, include lines that open their tab, find
// and replace through the actions, the runtime settings and the about box, the keyboard
// focus after New and Open, and include files whose name on disk differs in case from their
// key.
#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include "ide/aboutdialog.h"
#include "ide/finddialog.h"
#include "ide/mobileoptionsdialog.h"
#include "base/qt/screenresolutions.h"
#include "tests/ide/ideharness.h"
#include "tests/ide/modaldialog.h"

namespace {

class EditorWindowTest : public IdeFixture {
protected:
    void SetUp() override {
        IdeFixture::SetUp();
        editor->resize(900, 700);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    VornicTextEdit* edit(size_t tab = 0) { return form(tab)->editor(); }

    QPoint characterPoint(VornicTextEdit* e, int line, int column) {
        QTextCursor cursor(e->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        return e->cursorRect(cursor).center() + QPoint(2, 0);
    }

    void clickMargin(int line) {
        VornicTextEdit* e = edit();
        QPoint at(4, characterPoint(e, line, 0).y());
        QTest::mouseClick(e->findChild<LineNumberArea*>(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The line the margin's hand is on, as the tab answers it; -1 for none.
    int executionLine() {
        for (int line = 0; line < edit()->document()->blockCount(); ++line)
            if (form(0)->isCurrentExecutionLine(line)) return line;
        return -1;
    }

    // The action's dialog, answered by the user while it shows.
    template <typename Dialog = FindDialog, typename User>
    void withDialog(const char* actionName, User user) {
        auto* dialog = editor->findChild<Dialog*>();
        ASSERT_NE(dialog, nullptr);
        whileShown(*dialog, [&] { user(*dialog); }, [&] {
            trigger(actionName);
            return true;
        });
    }

    static void press(FindDialog& dialog, const QString& buttonText) {
        for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>("buttonBox")->buttons())
            if (b->text() == buttonText) return QTest::mouseClick(b, Qt::LeftButton);
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }

    static void fill(FindDialog& dialog, const char* name, const QString& text) {
        QLineEdit* line = dialog.findChild<QLineEdit*>(name);
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    QString selection() { return edit()->textCursor().selectedText(); }
    int cursorLine() { return edit()->textCursor().blockNumber(); }
};

// ---- marks ----

TEST_F(EditorWindowTest, AMarginClickSetsABreakpointThatStopsTheNextRun) {
    setProgram("language vornic\n"
               "dim i\n"
               "for i = 1 to 3\n"
               "    printr i\n"
               "next\n");
    clickMargin(3);
    EXPECT_TRUE(form(0)->isBreakpoint(3));
    trigger("actionRun");
    ASSERT_TRUE(waitFor([&] { return access->runState() != running; }));
    EXPECT_EQ(access->runState(), paused) << status().toStdString();
    EXPECT_EQ(executionLine(), 3);
    EXPECT_EQ(row(0), "");
    // A second click takes it out: the program runs to its end.
    clickMargin(3);
    EXPECT_FALSE(form(0)->isBreakpoint(3));
    trigger("actionPause");  // Continue
    ASSERT_TRUE(waitForStatus("Program completed"));
    EXPECT_EQ(row(2), "3");
}

TEST_F(EditorWindowTest, TheHandMarksWhereTheProgramStoppedOnlyOnceItHasRun) {
    setProgram("' the program\n"
               "language vornic\n"
               "\n"
               "printr 1\n"
               "do\n"
               "loop\n");
    EXPECT_EQ(executionLine(), -1);
    // Compiled only, as Compile for Mobile and the app builders compile: nothing ran.
    ASSERT_TRUE(access->compileProgram());
    EXPECT_EQ(executionLine(), -1);

    trigger("actionRun");
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000; }));
    trigger("actionPause");
    ASSERT_EQ(access->runState(), paused) << status().toStdString();
    const int line = executionLine();
    ASSERT_TRUE(line == 4 || line == 5) << line;
    editor->updateUi();
    auto* margin = edit()->findChild<LineNumberArea*>();
    QImage image = margin->grab().toImage();
    const int markX = margin->width() - 11;
    EXPECT_NE(image.pixelColor(markX, characterPoint(edit(), line, 0).y()), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(image.pixelColor(markX, characterPoint(edit(), 3, 0).y()), QColor(0xF0, 0xF0, 0xF0));
    trigger("actionRun");  // Stop
}

// What the margin shows on the screen, not a fresh painting of it.
QImage shownPixels(QWidget* widget) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return top->windowHandle()->screen()->grabWindow(top->winId(), at.x(), at.y(), widget->width(),
                                                     widget->height()).toImage();
}

TEST_F(EditorWindowTest, NoHandShowsOnceACompileHasReplacedTheCodeItMarked) {
    setProgram("language vornic\n"
               "dim a\n"
               "a = 1\n"
               "printr a\n"
               "printr a + 1\n");
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    const int line = executionLine();
    ASSERT_GE(line, 4);
    auto* margin = edit()->findChild<LineNumberArea*>();
    const QPoint mark(margin->width() - 11, characterPoint(edit(), line, 0).y());
    const QColor background(0xF0, 0xF0, 0xF0);
    ASSERT_TRUE(waitFor([&] { return shownPixels(margin).pixelColor(mark) != background; }, 3000))
        << "no hand shows where the run ended";

    // One line typed into far from the hand, as a user does, and a compile error there.
    QTextCursor cursor(edit()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit()->setTextCursor(cursor);
    edit()->setFocus();
    QTest::keyClicks(edit(), " = missing");
    QCoreApplication::processEvents();
    trigger("actionRun");
    ASSERT_EQ(access->runState(), stopped);
    ASSERT_EQ(cursorLine(), 1);
    EXPECT_TRUE(waitFor([&] { return shownPixels(margin).pixelColor(mark) == background; }, 3000))
        << "the hand of the run before still shows at line " << line + 1;
}

TEST_F(EditorWindowTest, TheBreakpointBackgroundFollowsTheToggleActionAtOnce) {
    setProgram("a\nb\nc\n");
    QTextCursor cursor(edit()->document()->findBlockByNumber(1));
    edit()->setTextCursor(cursor);
    trigger("actionToggle_Breakpoint");
    std::vector<int> lines;
    for (const QTextEdit::ExtraSelection& s : edit()->extraSelections())
        if (s.format.background().color() == QColor(255, 215, 215)) lines.push_back(s.cursor.blockNumber());
    EXPECT_EQ(lines, std::vector<int>{1});
}

TEST_F(EditorWindowTest, CtrlF5AddsTheExpressionAtTheCursorToTheWatches) {
    setProgram("dim total\ntotal = total + 1\n");
    QTextCursor cursor(edit()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
    edit()->setTextCursor(cursor);
    edit()->setFocus();
    QTest::keyClick(edit(), Qt::Key_F5, Qt::ControlModifier);
    auto* watches = editor->findChild<QListWidget*>("watchList");
    ASSERT_EQ(watches->count(), 2);
    EXPECT_TRUE(watches->item(0)->text().startsWith("total: ")) << watches->item(0)->text().toStdString();
    EXPECT_EQ(edit()->toPlainText(), "dim total\ntotal = total + 1\n");
}

// ---- include lines and highlighting ----

TEST_F(EditorWindowTest, ClickingAnIncludeLineOpensItsTabOrSelectsIt) {
    writeFile("main.vrnm", "include lib.inc\nprintr twice(2)\n");
    writeFile("lib.inc", "function twice(x)\n    return x * 2\nendfunction\n");
    access->openFile(path("main.vrnm"));
    QTest::mouseClick(edit()->viewport(), Qt::LeftButton, Qt::NoModifier, characterPoint(edit(), 0, 10));
    ASSERT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(tabs()->tabText(1), "lib.inc");
    EXPECT_EQ(form(1)->text(), "function twice(x)\n    return x * 2\nendfunction\n");

    tabs()->setCurrentIndex(0);
    QTest::mouseClick(edit()->viewport(), Qt::LeftButton, Qt::NoModifier, characterPoint(edit(), 0, 12));
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->currentIndex(), 1);

    // Every tab is coloured: the include line, and a library function in each tab.
    QCoreApplication::processEvents();
    auto colourAt = [](VornicTextEdit* e, int line, int column) {
        QTextBlock block = e->document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
        return QColor();
    };
    EXPECT_EQ(colourAt(edit(0), 0, 10), QColor(0, 0, 0xFF));    // the include file
    EXPECT_EQ(colourAt(edit(0), 1, 0), QColor(0xFF, 0, 0));     // printr
    EXPECT_EQ(colourAt(edit(1), 0, 0), QColor(0, 0, 0xFF));     // function
    EXPECT_EQ(colourAt(edit(1), 0, 9), QColor(0, 0, 0x80));     // twice: the program's own
}

// ---- find and replace ----

TEST_F(EditorWindowTest, FindFindNextAndReplaceThroughTheActions) {
    setProgram("dim count\ncount = Count + 1\nprintr count\n");
    edit()->moveCursor(QTextCursor::Start);
    withDialog("actionFind", [this](FindDialog& d) {
        fill(d, "findEdit", "count");
        press(d, "Find");
    });
    EXPECT_EQ(selection(), "count");
    EXPECT_EQ(cursorLine(), 0);
    trigger("actionFind_next");
    EXPECT_EQ(cursorLine(), 1);
    trigger("actionFind_next");
    trigger("actionFind_next");
    trigger("actionFind_next");  // past the last match: round to the first
    EXPECT_EQ(cursorLine(), 0);

    // Cancel does nothing; the values are there next time.
    withDialog("actionReplace", [this](FindDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("findEdit")->text(), "count");
        fill(d, "replaceEdit", "n");
        press(d, "Cancel");
    });
    EXPECT_EQ(form(0)->text(), "dim count\ncount = Count + 1\nprintr count\n");

    // Replace takes the match Find selected and selects the next; Replace all the rest, match
    // case and whole words honoured.
    withDialog("actionReplace", [this](FindDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("replaceEdit")->text(), "n");
        QTest::keyClick(d.findChild<QLineEdit*>("replaceEdit"), Qt::Key_Return);
    });
    EXPECT_EQ(form(0)->text(), "dim n\ncount = Count + 1\nprintr count\n");
    EXPECT_EQ(selection(), "count");
    EXPECT_EQ(cursorLine(), 1);
    withDialog("actionReplace", [this](FindDialog& d) {
        QTest::mouseClick(d.findChild<QCheckBox*>("matchCaseCheckbox"), Qt::LeftButton);
        fill(d, "replaceEdit", "counter");
        press(d, "Replace all");
    });
    EXPECT_EQ(form(0)->text(), "dim n\ncounter = Count + 1\nprintr counter\n");
    edit()->undo();
    EXPECT_EQ(form(0)->text(), "dim n\ncount = Count + 1\nprintr count\n");
}

TEST_F(EditorWindowTest, ReplaceAfterFindChangesTheMatchFindSelected) {
    const QString program = "cat = 1\ncatalog = Cat + cat\nprintr cat\n";
    auto replaceWithDog = [this] {
        withDialog("actionReplace", [this](FindDialog& d) {
            fill(d, "replaceEdit", "dog");
            press(d, "Replace");
        });
    };
    setProgram(program);
    edit()->moveCursor(QTextCursor::Start);
    withDialog("actionFind", [this](FindDialog& d) {
        fill(d, "findEdit", "cat");
        QTest::mouseClick(d.findChild<QCheckBox*>("matchCaseCheckbox"), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QCheckBox*>("wholeWordsCheckbox"), Qt::LeftButton);
        press(d, "Find");
    });
    ASSERT_EQ(selection(), "cat");
    ASSERT_EQ(cursorLine(), 0);
    // Each Replace changes the selected match and selects the next, round to the first.
    replaceWithDog();
    EXPECT_EQ(form(0)->text(), "dog = 1\ncatalog = Cat + cat\nprintr cat\n");
    EXPECT_EQ(selection(), "cat");
    EXPECT_EQ(edit()->textCursor().selectionStart(), QString("dog = 1\ncatalog = Cat + ").size());
    replaceWithDog();
    EXPECT_EQ(form(0)->text(), "dog = 1\ncatalog = Cat + dog\nprintr cat\n");
    EXPECT_EQ(cursorLine(), 2);
    replaceWithDog();
    EXPECT_EQ(form(0)->text(), "dog = 1\ncatalog = Cat + dog\nprintr dog\n");
    EXPECT_FALSE(edit()->textCursor().hasSelection());  // no match is left

    // A selection that is no match under the options: Replace changes the next match.
    const struct {
        int start, length;  // the selection
        const char* after;
    } cases[] = {
        {18, 3, "cat = 1\ncatalog = Cat + dog\nprintr cat\n"},  // "Cat": the case differs
        {8, 3, "cat = 1\ncatalog = Cat + dog\nprintr cat\n"},   // "cat" in "catalog"
        {19, 2, "cat = 1\ncatalog = Cat + dog\nprintr cat\n"},  // part of a word
        {0, 0, "dog = 1\ncatalog = Cat + cat\nprintr cat\n"},   // no selection
    };
    for (const auto& c : cases) {
        setProgram(program);
        QTextCursor cursor = edit()->textCursor();
        cursor.setPosition(c.start);
        cursor.setPosition(c.start + c.length, QTextCursor::KeepAnchor);
        edit()->setTextCursor(cursor);
        replaceWithDog();
        EXPECT_EQ(form(0)->text().toStdString(), c.after) << c.start;
    }
}

TEST_F(EditorWindowTest, ReplaceLeavesTheTextOfARunningProgramAlone) {
    const QString program = "language vornic\ndim i\ndo\n    i = i + 1\nloop\n";
    setProgram(program);
    trigger("actionRun");
    ASSERT_TRUE(waitFor([&] { return access->runState() == running; }));
    withDialog("actionReplace", [this](FindDialog& d) {
        fill(d, "findEdit", "i");
        fill(d, "replaceEdit", "j");
        press(d, "Replace all");
    });
    withDialog("actionReplace", [this](FindDialog& d) { press(d, "Replace"); });
    EXPECT_EQ(form(0)->text(), program);
    trigger("actionRun");  // Stop
    EXPECT_EQ(access->runState(), stopped);
}

// ---- the runtime settings and the about box ----

TEST_F(EditorWindowTest, TheSettingsActionEditsTheWindowsRecordAndTheAboutBoxCloses) {
    ASSERT_TRUE(access->settings().editor.isAutocompleteEnabled);
    withDialog<MobileOptionsDialog>("actionBASIC_runtime_settings", [](MobileOptionsDialog& d) {
        d.findChild<QCheckBox*>("autoCompleteCheck")->setChecked(false);
        d.findChild<QComboBox*>("resCombo")->setCurrentIndex(1);
        QTest::mouseClick(d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    EXPECT_FALSE(access->settings().editor.isAutocompleteEnabled);
    EXPECT_EQ(access->settings().window.width(), 800);
    // The editor asks the record as it types: the list stays closed.
    edit()->setFocus();
    QTest::keyClicks(edit(), "prin");
    EXPECT_FALSE(editor->completer()->popup()->isVisible());

    bool shown = false;
    withDialog<AboutDialog>("actionAbout", [&](AboutDialog& d) {
        shown = true;
        QTest::mouseClick(d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close),
                          Qt::LeftButton);
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(editor->findChild<AboutDialog*>()->isVisible());

    // The record is stored when the window goes: later tests start from the defaults.
    access->settings().editor.isAutocompleteEnabled = true;
    access->settings().window.screenMode = defaultScreenMode;
}

// ---- focus and files ----

TEST_F(EditorWindowTest, NewAndOpenPutTheKeyboardInTheNewTab) {
    QWidget* elsewhere = editor->findChild<QListWidget*>("watchList");
    elsewhere->setFocus();
    trigger("actionNew_Program");
    EXPECT_EQ(QApplication::focusWidget(), edit());
    QTest::keyClicks(QApplication::focusWidget(), "printr 1");
    EXPECT_EQ(form(0)->text(), "printr 1");

    writeFile("main.vrnm", "printr 2\n");
    elsewhere->setFocus();
    access->openFile(path("main.vrnm"));
    EXPECT_EQ(QApplication::focusWidget(), edit());
}

TEST_F(EditorWindowTest, ATabSavesToTheFileItWasReadFromWhateverTheCaseOfItsKey) {
    writeFile("Main.VRNM", "include lib\\util.inc\n");
    writeFile("Lib/Util.INC", "printr 1\n");
    access->openFile(path("main.vrnm"));
    // As a click on the include line asks for it.
    access->openOrSelectFile("lib\\util.inc");
    ASSERT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
    EXPECT_EQ(tabs()->tabText(1), "lib/util.inc");

    edit(1)->moveCursor(QTextCursor::End);
    edit(1)->insertPlainText("printr 2\n");
    trigger("actionSave");
    EXPECT_EQ(readFile("Lib/Util.INC"), QByteArray("printr 1\nprintr 2\n"));

    // Save All and the unsaved-changes question write there too.
    edit(0)->insertPlainText("' main\n");
    edit(1)->insertPlainText("' lib\n");
    trigger("actionSave_All");
    EXPECT_EQ(readFile("Main.VRNM"), QByteArray("' main\ninclude lib\\util.inc\n"));
    EXPECT_TRUE(readFile("Lib/Util.INC").endsWith("' lib\n"));
    edit(1)->insertPlainText("' more\n");
    answers = {"Yes"};
    trigger("actionNew_Program");
    EXPECT_TRUE(readFile("Lib/Util.INC").endsWith("' more\n"));

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Main.VRNM"});
    EXPECT_EQ(QDir(path("Lib")).entryList(QDir::Files), QStringList{"Util.INC"});
    // The compiler reads the saved text back through the same key.
    access->openFile(path("main.vrnm"));
    ASSERT_TRUE(access->compileProgram()) << access->compiler().getError();
}

}  // namespace

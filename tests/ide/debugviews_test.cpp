// The debugging views of the real main window: breakpoints by file key and line toggled at
// the cursor, watches and the call stack of a paused program, hints that refuse calls, the
// hover tip, toggling while running, and where each step lands.
#include <gtest/gtest.h>

#include <QDir>
#include <QHelpEvent>
#include <QListWidget>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "ide/watchdialog.h"
#include "tests/ide/ideharness.h"
#include "tests/threadtime.h"

class DebugViewsTestAccess {
public:
    explicit DebugViewsTestAccess(VornicMobileEditor& editor) : e(editor) {}
    QStringList& watches() { return e.watches; }
    void toggleBreakpoint(const QString& file, int line) { e.toggleBreakpoint(file, line); }
    PluginManager& plugins() { return e.pluginManager; }

private:
    VornicMobileEditor& e;
};

namespace {

// Globals, a recursive function, a function pointer, a gosub and a function that waits;
// line 14 holds no code.
const char* const program =
    "language vornic\n"                      // 0
    "dim total\n"                            // 1
    "dim word$\n"                            // 2
    "dim big(300)\n"                         // 3
    "dim f as function(x) as integer\n"      // 4
    "function fact(n)\n"                     // 5
    "    if n <= 1 then return 1 endif\n"    // 6
    "    return n * fact(n - 1)\n"           // 7
    "endfunction\n"                          // 8
    "function twice(x)\n"                    // 9
    "    return x * 2\n"                     // 10
    "endfunction\n"                          // 11
    "word$ = \"hello\"\n"                    // 12
    "f = &twice\n"                           // 13
    "\n"                                     // 14
    "total = fact(3)\n"                      // 15
    "gosub bump\n"                           // 16
    "total = f(total)\n"                     // 17
    "end\n"                                  // 18
    "bump:\n"                                // 19
    "total = total + 100\n"                  // 20
    "return\n"                               // 21
    "function nap(ms)\n"                     // 22
    "    sleep(ms)\n"                        // 23
    "    return ms\n"                        // 24
    "endfunction\n";                         // 25

class DebugViews : public IdeFixture {
protected:
    std::unique_ptr<DebugViewsTestAccess> debug;
    std::deque<std::optional<QString>> watchAnswers;
    std::vector<QString> watchTitles;

    void SetUp() override {
        IdeFixture::SetUp();
        debug = std::make_unique<DebugViewsTestAccess>(*editor);
        setWatchDialogHook([this](const QString& title, const QString& text) {
            watchTitles.push_back(title + "|" + text);
            std::optional<QString> answer;
            if (!watchAnswers.empty()) {
                answer = watchAnswers.front();
                watchAnswers.pop_front();
            }
            return answer;
        });
    }

    void TearDown() override {
        setWatchDialogHook(nullptr);
        debug.reset();
        IdeFixture::TearDown();
    }

    QListWidget* watchList() { return editor->findChild<QListWidget*>("watchList"); }
    QListWidget* stackList() { return editor->findChild<QListWidget*>("stackList"); }

    QStringList rows(QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    void putCursorOn(int line) {
        VornicTextEdit* edit = form(0)->editor();
        QTextCursor cursor(edit->document()->findBlockByNumber(line));
        edit->setTextCursor(cursor);
    }

    // The Toggle Breakpoint action at the current tab's cursor line.
    void toggleAt(int line) {
        putCursorOn(line);
        action("actionToggle_Breakpoint")->trigger();
    }

    bool isBreakpoint(int line) { return form(0)->isBreakpoint(line); }
    bool isCurrentLine(int line) { return form(0)->isCurrentExecutionLine(line); }

    // The line the marks show as the execution line, -1 for none.
    int currentLine() {
        for (int line = 0; line < form(0)->editor()->document()->blockCount(); ++line)
            if (isCurrentLine(line)) return line;
        return -1;
    }

    bool waitForPause() {
        return waitFor([&] { return access->runState() == paused || access->runState() == stopped; }) &&
               access->runState() == paused;
    }

    void addWatches(const QStringList& expressions) {
        for (const QString& expression : expressions) {
            watchAnswers.push_back(expression);
            QListWidgetItem* empty = watchList()->item(watchList()->count() - 1);
            watchList()->setCurrentItem(empty);
            action("actionCreate_Edit_watch")->trigger();
        }
    }

    void debugMode(bool on) { action("actionDebug_Mode")->setChecked(on); }

    // The mouse resting on the character at column of line: the tip shown, or "".
    QString hover(int line, int column) {
        VornicTextEdit* edit = form(0)->editor();
        edit->resize(600, 400);
        QTextCursor cursor(edit->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        // Tool-tip events reach the widget under the mouse: the text's viewport.
        QPoint at = edit->cursorRect(cursor).center() + QPoint(2, 0);
        // A hidden tip goes after a delay: none may be left from the last hover.
        QToolTip::hideText();
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }, 3000));
        QHelpEvent event(QEvent::ToolTip, at, edit->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(edit->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

// ---- breakpoints ----

TEST_F(DebugViews, BreakpointsAreKeptByFileKeyAndLine) {
    QDir().mkpath(path("sub"));
    const QString file = path("prog.vrnm");
    QDir::setCurrent(folder.path());
    debug->toggleBreakpoint(file, 3);
    EXPECT_TRUE(editor->isBreakpoint(file, 3));
    // Another spelling of the same path is the same breakpoint.
    EXPECT_TRUE(editor->isBreakpoint(path("sub/../PROG.vrnm"), 3));
    EXPECT_TRUE(editor->isBreakpoint("prog.vrnm", 3));
    EXPECT_FALSE(editor->isBreakpoint(file, 4));
    EXPECT_FALSE(editor->isBreakpoint(path("other.vrnm"), 3));
    ASSERT_EQ(access->debugger().breakpoints().size(), 1u);
    EXPECT_EQ(access->debugger().breakpoints()[0].file, "prog.vrnm");

    // Keys follow the current folder: seen from sub, the file's key is "../prog.vrnm".
    EXPECT_TRUE(editor->isBreakpoint(file, 3));
    QDir::setCurrent(path("sub"));
    EXPECT_FALSE(editor->isBreakpoint(file, 3));
    debug->toggleBreakpoint(file, 3);
    EXPECT_TRUE(editor->isBreakpoint(file, 3));
    ASSERT_EQ(access->debugger().breakpoints().size(), 2u);
    EXPECT_EQ(access->debugger().breakpoints()[1].file, "../prog.vrnm");

    QDir::setCurrent(folder.path());
    debug->toggleBreakpoint(path("sub/../prog.vrnm"), 3);
    EXPECT_FALSE(editor->isBreakpoint(file, 3));
    ASSERT_EQ(access->debugger().breakpoints().size(), 1u);
    EXPECT_EQ(access->debugger().breakpoints()[0].file, "../prog.vrnm");
}

TEST_F(DebugViews, ToggleBreakpointActsOnTheCursorLine) {
    setProgram(program);
    toggleAt(20);
    EXPECT_TRUE(isBreakpoint(20));
    EXPECT_FALSE(isBreakpoint(19));
    toggleAt(20);
    EXPECT_FALSE(isBreakpoint(20));
}

TEST_F(DebugViews, NoExecutionLineShowsUntilTheProgramHasRun) {
    // Every (tab, line) that shows the execution mark.
    auto marks = [&] {
        std::vector<std::pair<size_t, int>> found;
        for (size_t tab = 0; tab < access->forms().size(); ++tab)
            for (int line = 0; line < form(tab)->editor()->document()->blockCount(); ++line)
                if (form(tab)->isCurrentExecutionLine(line)) found.emplace_back(tab, line);
        return found;
    };
    const QString broken = "dim x\nx = 1\nx = = 2\n", fixed = "dim x\nx = 1\nx = 2\n";
    writeFile("main.vrnm", "language vornic\ninclude sub.inc\nprintr x\n");
    writeFile("sub.inc", broken.toUtf8());

    // A fresh instance started with -r: the error's line in the include, and nothing ran.
    ASSERT_TRUE(access->openFileFromCommandLine(path("main.vrnm")));
    editor->compileAndRunFromCommandLine();
    EXPECT_EQ(access->runState(), stopped);
    ASSERT_EQ(access->forms().size(), 2u);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(form(1)->currentLine(), 2);
    EXPECT_TRUE(marks().empty()) << marks().front().first << ":" << marks().front().second;

    // Mended and run to its end, the mark shows where it ended.
    form(1)->editor()->setPlainText(fixed);
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_FALSE(marks().empty());

    // Broken again: the compile error leaves no mark of the earlier run.
    form(1)->editor()->setPlainText(broken);
    trigger("actionRun");
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_EQ(form(1)->currentLine(), 2);
    EXPECT_TRUE(marks().empty()) << marks().front().first << ":" << marks().front().second;

    // Compiled without a fault, as Compile for Mobile and the app builders compile, but not run.
    form(1)->editor()->setPlainText(fixed);
    ASSERT_TRUE(access->compileProgram());
    EXPECT_TRUE(marks().empty()) << marks().front().first << ":" << marks().front().second;
}

TEST_F(DebugViews, ABreakpointOnALineWithoutCodeStopsAtTheNextLineWithCode) {
    setProgram(program);
    toggleAt(14);
    trigger("actionRun");
    ASSERT_TRUE(waitForPause()) << status().toStdString();
    EXPECT_EQ(status(), "Paused");
    EXPECT_EQ(currentLine(), 15);
}

TEST_F(DebugViews, ToggledWhileRunningTakesEffectAtOnce) {
    setProgram("language vornic\n"
               "dim i\n"
               "do\n"
               "    i = i + 1\n"
               "loop\n");
    trigger("actionRun");
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 20000; }));
    ASSERT_EQ(access->runState(), running);
    EXPECT_EQ(currentLine(), -1);  // no execution line while running
    EXPECT_EQ(hover(3, 4), "");  // no hints while running
    toggleAt(3);
    ASSERT_TRUE(waitForPause()) << status().toStdString();
    EXPECT_EQ(currentLine(), 3);

    // Taken out while running: the program keeps going.
    trigger("actionPause");  // Continue
    ASSERT_EQ(access->runState(), running);
    toggleAt(3);
    uint64_t from = access->vm().instructionsExecuted;
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > from + 20000; }));
    EXPECT_EQ(access->runState(), running);
    trigger("actionRun");  // Stop
    EXPECT_EQ(status(), "Stopped");
}

// ---- watches and the call stack ----

TEST_F(DebugViews, WatchesAndTheCallStackOfAPausedProgram) {
    setProgram(program);
    debugMode(true);
    addWatches({"n", "word$", "total", "big", "nothing", "big(400)", "fact(4)", "f(21)"});
    EXPECT_EQ(watchList()->count(), 9);
    EXPECT_EQ(watchList()->item(8)->text(), "");
    toggleAt(7);
    trigger("actionRun");
    ASSERT_TRUE(waitForPause());
    // First stop: fact(3).
    EXPECT_EQ(currentLine(), 7);
    EXPECT_EQ(rows(stackList()), QStringList({"IP", "fact()"}));

    VelVM& vm = access->vm();
    const size_t codeSize = vm.code.size();
    const int32_t slots = vm.strings.inUseCount();
    trigger("actionPause");  // Continue to fact(2)
    ASSERT_TRUE(waitForPause());
    EXPECT_EQ(rows(stackList()), QStringList({"IP", "fact()", "fact()"}));
    QStringList watchRows = rows(watchList());
    ASSERT_EQ(watchRows.size(), 9);
    EXPECT_EQ(watchRows[0], "n: 2");
    EXPECT_EQ(watchRows[1], "word$: \"hello\"");
    EXPECT_EQ(watchRows[2], "total: 0");
    EXPECT_TRUE(watchRows[3].startsWith("big: {0, 0, 0")) << watchRows[3].toStdString();
    EXPECT_FALSE(watchRows[3].endsWith("}"));
    EXPECT_LE(watchRows[3].size(), int(QString("big: ").size() + 800));
    EXPECT_GT(watchRows[3].size(), int(QString("big: ").size() + 790));
    EXPECT_EQ(watchRows[4], "nothing: Unknown variable: nothing. Variables must be declared first with DIM");
    EXPECT_EQ(watchRows[5], "big(400): Array index out of range");
    EXPECT_EQ(watchRows[6], "fact(4): 24");  // watches may call functions
    EXPECT_EQ(watchRows[7], "f(21): 42");
    EXPECT_EQ(watchRows[8], "");

    // The machine is as the program left it.
    EXPECT_EQ(vm.code.size(), codeSize);
    EXPECT_EQ(vm.frames.size(), 2u);
    EXPECT_FALSE(vm.error);
    EXPECT_EQ(vm.strings.inUseCount(), slots);
    EXPECT_EQ(currentLine(), 7);

    // Hints never run functions, not even through a pointer.
    EXPECT_EQ(editor->evaluateMouseHint("n * 10", false), "20");
    for (const char* call : {"fact(4)", "f(21)", "len(word$)"})
        EXPECT_EQ(editor->evaluateMouseHint(call, false),
                  "Mouse hints can't call functions. Use watch instead.")
            << call;

    // Continuing clears the stack; the program ends with its final values on show.
    toggleAt(7);
    trigger("actionPause");
    ASSERT_TRUE(waitForStatus("Program completed"));
    EXPECT_EQ(stackList()->count(), 0);
    EXPECT_EQ(watchList()->item(2)->text(), "total: 212");
    EXPECT_EQ(watchList()->item(1)->text(), "word$: \"hello\"");
    EXPECT_EQ(watchList()->item(0)->text(), "n: Unknown variable: n. Variables must be declared first with DIM");
}

TEST_F(DebugViews, AWatchThatWaitsLeavesTheProgramPaused) {
    setProgram(program);
    toggleAt(15);
    trigger("actionRun");
    ASSERT_TRUE(waitForPause());
    debugMode(true);
    // The wait ends inside the evaluation...
    addWatches({"nap(5)"});
    EXPECT_EQ(watchList()->item(0)->text(), "nap(5): 5");
    EXPECT_FALSE(access->idleTimer().isActive());
    // ...or outlasts it and is dropped with the evaluation.
    addWatches({"nap(100000)"});
    EXPECT_EQ(watchList()->item(1)->text(), "nap(100000): ???");
    EXPECT_FALSE(access->idleTimer().isActive());
    EXPECT_EQ(access->vm().pendingFunction, nullptr);
    EXPECT_EQ(access->runState(), paused);
    EXPECT_EQ(currentLine(), 15);
    debug->watches().clear();
}

TEST_F(DebugViews, AWatchOfCostlyCallsEndsAtItsTimeBudget) {
    // Each pass copies and upper-cases 4 MB: the ten thousand instructions a watch may run
    // would take many seconds.
    setProgram("language vornic\n"
               "dim s$, t$, i\n"
               "function slow()\n"
               "    while true: t$ = ucase$(s$): wend\n"
               "    return 1\n"
               "endfunction\n"
               "s$ = \"ab\"\n"
               "for i = 1 to 21: s$ = s$ + s$: next\n");
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed"));
    debugMode(true);
    const double start = threadSeconds();
    // The second watch is cheap, so only a budget left over from the first could cut it.
    addWatches({"slow()", "i"});
    EXPECT_LT(threadSeconds() - start, 2.0);
    EXPECT_EQ(rows(watchList()), QStringList({"slow(): ???", "i: 22", ""}));
    debug->watches().clear();
}

TEST_F(DebugViews, TheCallStackNamesAGosubAndShowsEachCall) {
    setProgram(program);
    debugMode(true);
    toggleAt(20);
    trigger("actionRun");
    ASSERT_TRUE(waitForPause());
    EXPECT_EQ(rows(stackList()), QStringList({"IP", "gosub bump"}));
    // Show call: the gosub's line; the IP row: where the program stands.
    stackList()->setCurrentRow(1);
    action("actionShow_Gosub_Function_call")->trigger();
    EXPECT_EQ(form(0)->editor()->textCursor().blockNumber(), 16);
    stackList()->setCurrentRow(0);
    action("actionShow_Gosub_Function_call")->trigger();
    EXPECT_EQ(form(0)->editor()->textCursor().blockNumber(), 20);
}

TEST_F(DebugViews, WatchRowsAreAddedEditedAndDeleted) {
    setProgram(program);
    debugMode(true);
    addWatches({"total"});
    watchAnswers.push_back(std::nullopt);  // cancelled: nothing added
    watchList()->setCurrentRow(1);
    action("actionCreate_Edit_watch")->trigger();
    EXPECT_EQ(rows(watchList()), QStringList({"total: ???", ""}));  // never compiled

    watchAnswers.push_back(QString("word$"));
    watchList()->setCurrentRow(0);
    action("actionCreate_Edit_watch")->trigger();
    EXPECT_EQ(debug->watches(), QStringList({"word$"}));
    ASSERT_GE(watchTitles.size(), 3u);
    EXPECT_EQ(watchTitles[0], "Add watch|");
    EXPECT_EQ(watchTitles[2], "Edit watch|total");

    // Delete on the trailing empty row does nothing.
    watchList()->setCurrentRow(1);
    action("actionDelete_watch")->trigger();
    EXPECT_EQ(watchList()->count(), 2);
    watchList()->setCurrentRow(0);
    action("actionDelete_watch")->trigger();
    EXPECT_EQ(rows(watchList()), QStringList({""}));
    EXPECT_TRUE(debug->watches().isEmpty());
}

TEST_F(DebugViews, AWatchAtTheCursorSwitchesDebugModeOn) {
    setProgram(program);
    VornicTextEdit* edit = form(0)->editor();
    QTextCursor cursor(edit->document()->findBlockByNumber(17));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);  // on "total"
    edit->setTextCursor(cursor);
    QWidget* toolbar = editor->findChild<QWidget*>("debugToolbar");
    EXPECT_FALSE(toolbar->isVisibleTo(editor.get()));
    EXPECT_FALSE(watchList()->isVisibleTo(editor.get()));
    action("actionAdd_watch_at_cursor")->trigger();
    EXPECT_TRUE(action("actionDebug_Mode")->isChecked());
    EXPECT_TRUE(toolbar->isVisibleTo(editor.get()));
    EXPECT_TRUE(watchList()->isVisibleTo(editor.get()));
    EXPECT_EQ(debug->watches(), QStringList({"total"}));
    EXPECT_EQ(watchList()->count(), 2);
    debugMode(false);
    EXPECT_FALSE(toolbar->isVisibleTo(editor.get()));
    EXPECT_FALSE(stackList()->isVisibleTo(editor.get()));
}

TEST_F(DebugViews, AHintOnTheVariableUnderTheMouse) {
    setProgram(program);
    toggleAt(17);
    trigger("actionRun");
    ASSERT_TRUE(waitForPause());
    EXPECT_EQ(hover(17, 1), "<p>total: 106</p>");
    EXPECT_EQ(hover(12, 2), "<p>word$: &quot;hello&quot;</p>");
    EXPECT_EQ(hover(17, 15), "<p>f(total): Mouse hints can't call functions. Use watch instead.</p>");
    EXPECT_EQ(hover(17, 5), "");  // on a space
}

TEST_F(DebugViews, AfterARunTimeErrorWatchesShowValuesNotTheError) {
    setProgram("language vornic\n"
               "dim a(3)\n"
               "dim i = 7\n"
               "a(i) = 1\n");
    debugMode(true);
    addWatches({"i * 2", "a(i)"});
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Array index out of range"));
    EXPECT_EQ(rows(watchList()), QStringList({"i * 2: 14", "a(i): Array index out of range", ""}));
    EXPECT_TRUE(access->vm().error);
    EXPECT_EQ(access->vm().getError(), "Array index out of range");
}

TEST(ExpressionAt, TakesTheNameWithItsMembersAndIndexesToTheLeft) {
    struct Case {
        const char* line;
        int column;
        const char* expression;
    } cases[] = {
        {"x = a.b(i + 1).c + 2", 15, "a.b(i + 1).c"},  // on c
        {"x = a.b(i + 1).c + 2", 4, "a"},              // on a
        {"x = a.b(i + 1).c + 2", 6, "a.b"},            // on b
        {"y = fp(1)", 8, "fp(1)"},                     // on the closing bracket
        {"y = fp (1) * 2", 9, "fp (1)"},
        {"print name$ ", 8, "name$"},
        {"x = a + b", 5, ""},                          // on a space
        {"x = a + b", 6, ""},                          // on an operator
        {"x = a", 5, ""},                              // past the end
        {"x = a", -1, ""},
        {"\tcount# = 1", 3, "count#"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VornicTextEdit::expressionAt(c.line, c.column).toStdString(), c.expression)
            << c.line << " at " << c.column;
}

// ---- stepping ----

struct StepCase {
    int breakpoint;
    const char* action;
    int landing;  // -1: the program runs to its end
};

TEST_F(DebugViews, WhereEachStepLands) {
    const StepCase cases[] = {
        {15, "actionStep_Over", 16},    // over a call
        {15, "actionStep_Into", 6},     // into the function's code
        {7, "actionStep_Into", 6},      // into the recursive call
        {7, "actionStep_Out_Of", 15},   // out of the function, into the rest of its caller's line
        {16, "actionStep_Into", 20},    // into the gosub
        {20, "actionStep_Out_Of", 17},  // out of the gosub, after the call
        {17, "actionStep_Into", 10},    // through the function pointer
        {10, "actionStep_Out_Of", 17},  // back to the pointer's call
        {20, "actionStep_Over", 21},
        {12, "actionStep_Over", 13},
    };
    setProgram(program);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from line " + std::to_string(c.breakpoint));
        toggleAt(c.breakpoint);
        trigger("actionRun");
        ASSERT_TRUE(waitForPause());
        EXPECT_EQ(currentLine(), c.breakpoint);
        toggleAt(c.breakpoint);
        trigger(c.action);
        ASSERT_TRUE(waitForPause());
        EXPECT_EQ(currentLine(), c.landing);
        trigger("actionRun");  // Stop
        ASSERT_EQ(access->runState(), stopped);
        EXPECT_TRUE(access->debugger().breakpoints().empty());
    }
}

TEST_F(DebugViews, StepOutAtTheTopLevelStaysPaused) {
    setProgram(program);
    toggleAt(13);
    trigger("actionRun");
    ASSERT_TRUE(waitForPause());
    action("actionStep_Out_Of")->trigger();
    EXPECT_EQ(access->runState(), paused);
    EXPECT_EQ(currentLine(), 13);
}

// ---- signature tips ----

TEST_F(DebugViews, SignatureTipsShowEveryOverloadWithTheCurrentParameterBold) {
    const QString blue = "<span style=\"color:blue\">";
    EXPECT_EQ(editor->functionSignatureHtml("left$", 1),
              "<nobr>" + blue + "function</span> <span style=\"color:red\">left$</span>(" + blue +
                  "string</span>, <b>" + blue + "integer</span></b>) " + blue + "as</span> " + blue +
                  "string</span></nobr>");
    EXPECT_EQ(editor->functionSignatureHtml("sleep", 0),
              "<nobr>" + blue + "sub</span> <span style=\"color:red\">sleep</span>(<b>" + blue +
                  "integer</span></b>)</nobr>");
    // An array result is held by reference: no bound.
    EXPECT_TRUE(editor->functionSignatureHtml("vec2", 5).endsWith(
        ") " + blue + "as</span> &amp;" + blue + "single</span>()</nobr>"))
        << editor->functionSignatureHtml("vec2", 5).toStdString();
    EXPECT_EQ(editor->functionSignatureHtml("nosuchfunction", 0), "");

    // Every overload of a name is a line of its own; a name whose overloads all take a
    // parameter shows the first one bold in each line.
    std::map<std::string, int> counts;
    std::set<std::string> takesNothing;
    for (const auto& library : debug->plugins().libraries)
        for (const auto& function : library->functionNames) {
            ++counts[function.first];
            if (library->registeredSpecs[size_t(function.second)].params.empty())
                takesNothing.insert(function.first);
        }
    auto overloaded = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
        return entry.second >= 2 && takesNothing.count(entry.first) == 0;
    });
    ASSERT_NE(overloaded, counts.end());
    QStringList lines =
        editor->functionSignatureHtml(QString::fromStdString(overloaded->first), 0).split("<br/>\n");
    ASSERT_EQ(lines.size(), overloaded->second);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith("<nobr>") && line.endsWith("</nobr>")) << line.toStdString();
        EXPECT_EQ(line.count("<b>"), 1) << line.toStdString();
    }
}

}  // namespace

// The main window's debugging views: watches and hover hints evaluated on the real machine
// with its state saved and put back, the call stack of a paused program, breakpoints by
// file key and line, and the function-signature tips.
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <chrono>

#include "base/pathhelpers.h"
#include "base/qt/qtstrings.h"
#include "ide/functionsignature.h"
#include "ide/mobilesourcefileform.h"
#include "ide/slotguard.h"
#include "ide/vmrunguard.h"
#include "ide/vornicmobileeditor.h"
#include "ide/vornictextedit.h"
#include "ide/watchdialog.h"
#include "ui_vornicmobileeditor.h"
#include "vm/vmarithmeticfault.h"

namespace {

// An evaluation runs at most this many rounds of this many instructions, and for about this
// long (the watchdog ends it inside a round too): enough for any watch, short enough that a
// loop or a costly call in one cannot hang the IDE, which evaluates every watch at each
// refresh.
constexpr int evaluationRounds = 10;
constexpr int32_t evaluationSteps = 1000;
constexpr std::chrono::milliseconds evaluationBudget(50);
// Characters of a value's text (long arrays are cut).
constexpr int32_t valueTextBudget = 800;

// Everything that can run user or library code: hints must not change the paused program,
// and restoring the machine's state does not put its globals back.
bool runsFunctionCode(uint8_t opcode) {
    switch (opcode) {
    case OP_CALL_FUNC:
    case OP_CALL_DLL:
    case OP_CREATE_USER_FRAME:
    case OP_CALL_USER_FUNC:
    case OP_CREATE_RUNTIME_FRAME:
    case OP_CREATE_FUNC_PTR_FRAME: return true;
    default: return false;
    }
}

}  // namespace

// ---- evaluating watches and hints ----

QString VornicMobileEditor::evaluateMouseHint(QString expression, bool canCallFunctions) {
    if (!compiledOk || runState == Running) return "???";
    const int savedRunState = runState;
    const bool timerWasActive = idleTimer.isActive();
    vmState saved = vm.saveState();
    std::string answer = evaluateExpression(toStdStringLatin1(expression), canCallFunctions);
    // Before the state goes back: dropping a long-running call the evaluation began tells
    // the window it is done, and that notice must find the program paused or stopped.
    runState = savedRunState;
    vm.restoreState(saved);
    // A call that finished during the evaluation must not leave the slices running.
    if (!timerWasActive && idleTimer.isActive()) idleTimer.stop();
    return fromStdStringLatin1(answer);
}

std::string VornicMobileEditor::evaluateExpression(const std::string& expression,
                                                   bool canCallFunctions) {
    // A paused function's parameters and locals are in scope; inside a gosub only globals.
    const bool inFunction = vm.currentFrame >= 0 && size_t(vm.currentFrame) < vm.frames.size() &&
                            vm.frames.back().userFuncIndex >= 0;
    const int32_t function = inFunction ? vm.frames[size_t(vm.currentFrame)].userFuncIndex : -1;

    const size_t codeStart = vm.code.size();
    vmValType type;
    if (!basicCompiler.compileExpressionText(expression, type, inFunction, function))
        return basicCompiler.getError();
    if (!canCallFunctions) {
        if (vm.breakpointsPatched) vm.clearPatchedOpcodes();
        for (size_t i = codeStart; i < vm.code.size(); ++i)
            if (runsFunctionCode(vm.code[i].opcode))
                return "Mouse hints can't call functions. Use watch instead.";
    }

    vm.ip = int32_t(codeStart);
    runState = Running;
    bool ended = false;
    {
        RunWatchdog::Scope budget(watchdog, evaluationBudget);
        for (int round = 0; round < evaluationRounds; ++round) {
            if (!runStepsGuarded(vm, evaluationSteps)) vm.setError("An exception occurred");
            const vmInstruction* at = vm.currentInstruction();
            ended = !vm.pendingFunction && at && at->opcode == OP_END;
            if (runState != Running || vm.error || ended || vm.stopped || vm.interrupted()) break;
        }
    }
    if (vm.error) return vm.getError();
    if (ended) return valueToTextGuarded(type);
    return "???";
}

std::string VornicMobileEditor::valueToTextGuarded(const vmValType& type) {
    if (type.basicType == VTP_STRING && type.arrayLevel == 0 && type.pointerLevel == 0 &&
        !type.byRef)
        return "\"" + vm.regString + "\"";
    try {
        return vm.valueToString(vm.reg, type, valueTextBudget);
    } catch (const vmArithmeticFault&) {
        return "Floating point exception";
    } catch (...) {
        return "An exception occurred";
    }
}

// ---- the watch and call-stack lists ----

void VornicMobileEditor::refreshDebugPanes() {
    if (!ui->actionDebug_Mode->isChecked()) return;
    // Runs on every refresh of the window, so a watch with side effects repeats them.
    for (int i = 0; i < watches.size(); ++i)
        if (QListWidgetItem* row = ui->watchList->item(i))
            row->setText(watches[i] + ": " + evaluateMouseHint(watches[i], true));

    ui->stackList->clear();
    if (runState != Paused) return;
    ui->stackList->addItem("IP");
    for (auto frame = vm.frames.rbegin(); frame != vm.frames.rend(); ++frame) {
        if (frame->userFuncIndex < 0)
            ui->stackList->addItem(
                "gosub " + fromStdStringLatin1(basicCompiler.gosubLabelName(frame->returnAddress)));
        else
            ui->stackList->addItem(
                fromStdStringLatin1(basicCompiler.userFunctionName(frame->userFuncIndex)) + "()");
    }
}

void VornicMobileEditor::editWatch(QListWidgetItem* item) {
    const int row = item ? ui->watchList->row(item) : -1;
    // The trailing empty row (or no row at all) adds a watch.
    const bool adding = row < 0 || row >= watches.size();
    std::optional<QString> text = askWatchExpression(this, adding ? "Add watch" : "Edit watch",
                                                     adding ? QString() : watches[row]);
    if (!text) return;
    if (adding) {
        watches << *text;
        ui->watchList->addItem(QString());
    } else {
        watches[row] = *text;
    }
    refreshDebugPanes();
}

void VornicMobileEditor::showStackFramePosition(QListWidgetItem* item) {
    const int row = item ? ui->stackList->row(item) : -1;
    if (row < 0) return;
    if (row == 0) {
        showCurrentVmPosition();
        return;
    }
    if (size_t(row) > vm.frames.size()) return;
    // The call is the instruction just before the frame's return address.
    const int32_t call = vm.frames[vm.frames.size() - size_t(row)].returnAddress - 1;
    if (call < 0 || size_t(call) >= vm.code.size()) return;
    showSourcePosition(vm.code[size_t(call)].sourceLine, vm.code[size_t(call)].sourceColumn);
}

void VornicMobileEditor::on_actionDebug_Mode_toggled(bool on) {
    guardSlot([this, on] {
        ui->debugToolbar->setVisible(on);
        ui->debugSplitter->setVisible(on);
        if (on) refreshDebugPanes();
    });
}

void VornicMobileEditor::on_actionCreate_Edit_watch_triggered() {
    guardSlot([this] { editWatch(ui->watchList->currentItem()); });
}

void VornicMobileEditor::on_watchList_itemDoubleClicked(QListWidgetItem* item) {
    guardSlot([this, item] { editWatch(item); });
}

void VornicMobileEditor::on_actionDelete_watch_triggered() {
    const int row = ui->watchList->currentRow();
    if (row < 0 || row >= watches.size()) return;
    delete ui->watchList->takeItem(row);
    watches.removeAt(row);
}

void VornicMobileEditor::on_actionAdd_watch_at_cursor_triggered() {
    guardSlot([this] {
        MobileSourceFileForm* form = currentForm();
        if (!form) return;
        QString expression = form->addWatchAtCursor();
        if (!expression.isEmpty()) {
            watches << expression;
            ui->watchList->addItem(QString());
        }
        if (ui->actionDebug_Mode->isChecked())
            refreshDebugPanes();
        else
            ui->actionDebug_Mode->setChecked(true);  // which refreshes
    });
}

void VornicMobileEditor::on_actionShow_Gosub_Function_call_triggered() {
    guardSlot([this] {
        if (ui->stackList->count() > 0) showStackFramePosition(ui->stackList->currentItem());
    });
}

void VornicMobileEditor::on_stackList_itemDoubleClicked(QListWidgetItem* item) {
    guardSlot([this, item] { showStackFramePosition(item); });
}

// ---- breakpoints and the execution line ----

const std::string& VornicMobileEditor::breakpointFileKey(const QString& file) {
    // The margin asks once per visible line: the key is worked out once per file. It
    // depends on the current folder, which follows the main program.
    std::string folder = currentDirectory();
    if (!breakpointKeyValid || file != breakpointKeyFile || folder != breakpointKeyFolder) {
        breakpointKeyFile = file;
        breakpointKeyFolder = folder;
        breakpointKey = relativeToCurrentDirectory(toStdStringPath(file));
        breakpointKeyValid = true;
    }
    return breakpointKey;
}

bool VornicMobileEditor::isBreakpoint(QString file, int line) {
    return debugger.isBreakpoint(breakpointFileKey(file), line);
}

std::vector<int> VornicMobileEditor::breakpointLines(QString file) {
    const std::string& key = breakpointFileKey(file);
    std::vector<int> lines;
    for (const Breakpoint& b : debugger.breakpoints())
        if (b.file == key) lines.push_back(int(b.line));
    return lines;
}

void VornicMobileEditor::toggleBreakpoint(QString file, int line) {
    toggleBreakpoint(std::string(breakpointFileKey(file)), int32_t(line));
}

void VornicMobileEditor::toggleBreakpoint(const std::string& key, int32_t line) {
    debugger.toggleBreakpoint(key, line);
    // A running program gets the change within its current run of slices; a paused or
    // stopped one at its next slice.
    if (runState == Running) {
        if (vm.breakpointsPatched) vm.clearPatchedOpcodes();
        vm.patchBreakpoints();
    }
}

bool VornicMobileEditor::isCurrentExecutionLine(QString file, int line) {
    // Nothing to mark while it runs, nor before it ran: after a compile error the machine
    // holds the code compiled so far, and its ip is still 0.
    if (runState == Running || !compiledOk || !compiledCodeStarted) return false;
    const vmInstruction* at = vm.currentInstruction();
    if (!at) return false;
    std::string key;
    int32_t sourceLine = -1;
    preprocessor.lineMapping().sourceFromMain(key, sourceLine, at->sourceLine);
    return sourceLine == line && key == breakpointFileKey(file);
}

void VornicMobileEditor::on_actionToggle_Breakpoint_triggered() {
    guardSlot([this] {
        MobileSourceFileForm* form = currentForm();
        if (!form) return;
        toggleBreakpoint(std::string(breakpointFileKey(form->fileName)),
                         int32_t(form->editor()->textCursor().blockNumber()));
        form->repaint();
    });
}

// ---- signature tips ----

QString VornicMobileEditor::functionSignatureHtml(QString name, int parameterIndex) {
    return ::functionSignatureHtml(basicCompiler, pluginManager, vm.typeLibrary, name,
                                   parameterIndex);
}

// The run and debug controller of the main window: compiling the tabs, running the program
// in idle-time slices while the IDE stays live, pausing, stepping and stopping it, the output
// window's close and Escape, "program.vm", and the actions' states that follow.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <QDir>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <exception>

#include "appbuild/appdialogbase.h"
#include "base/pathhelpers.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "compiler/compilerstandardfunctions.h"
#include "host/vrnctexturestore.h"
#include "ide/editorsourcefile.h"
#include "ide/mobilesourcefileform.h"
#include "ide/runtick.h"
#include "ide/runwatchdog.h"
#include "ide/slotguard.h"
#include "ide/vornicmobileeditor.h"
#include "libraries/mobilemisclibrary/mobilemisclibrary.h"
#include "ui_vornicmobileeditor.h"
#include "vm/vmstatefile.h"

namespace {

// Fewer instructions than this is the final OP_END alone: nothing to run.
constexpr size_t minimumExecutableCode = 2;

const char* const doesNotCompileText =
    "Program does not compile.\nPlease fix the problem and try again.";
const char* const noExecutableCodeText =
    "Program does not produce any executable code.\nPlease fix the problem and try again.";

QString cleanedCurrentFolder() { return QDir::cleanPath(QDir::currentPath()); }

}  // namespace

// ---- the status bar ----

void VornicMobileEditor::showStatus(const QString& text) {
    statusText = text;
    statusBar()->showMessage(text);
}

bool VornicMobileEditor::event(QEvent* event) {
    // A menu entry's status tip shows while it is hovered; leaving it (an empty tip) brings
    // back the compile or run message, which holds until the next one replaces it.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? statusText : tip);
        return true;
    }
    return QMainWindow::event(event);
}

// ---- compiling ----

bool VornicMobileEditor::compileProgram(bool quiet) {
    // The code the hand marked goes now, whether this compile succeeds or not: so does the hand.
    const bool handShown = compiledCodeStarted;
    compiledOk = false;
    compiledCodeStarted = false;
    if (handShown)
        for (MobileSourceFileForm* form : forms) form->repaint();
    basicCompiler.parser.lines.clear();
    std::string mainKey = relativeToCurrentDirectory(toStdStringPath(forms.at(0)->fileName));
    auto* mainFile = new EditorSourceFile(mainKey, forms[0]->text());
    if (!preprocessor.Preprocess(mainFile, basicCompiler.parser.lines)) {
        if (!quiet) {
            // The failing line itself (an include that cannot be opened), in its own file.
            if (preprocessor.errorLine >= 0) {
                if (showFileTab(fromStdStringPath(preprocessor.errorFile)))
                    currentForm()->gotoLine(preprocessor.errorLine, 0);
            } else {
                showSourcePosition(int(basicCompiler.parser.lines.size()) - 1, 0);
            }
            showStatus(fromStdStringLatin1(preprocessor.getError()));
        }
        return false;
    }
    basicCompiler.defaultSyntax = settings.defaultSyntax;
    basicCompiler.error = false;
    if (!basicCompiler.compile()) {
        if (!quiet) {
            showSourcePosition(basicCompiler.token.line, basicCompiler.token.column);
            showStatus(fromStdStringLatin1(basicCompiler.getError()));
        }
        return false;
    }
    compiledOk = true;
    return true;
}

bool VornicMobileEditor::compileForBuild() {
    if (!compileProgram(true)) {
        showMessageBox(doesNotCompileText);
        return false;
    }
    if (vm.code.size() < minimumExecutableCode) {
        showMessageBox(noExecutableCodeText);
        return false;
    }
    return true;
}

void VornicMobileEditor::showSourcePosition(int mainLine, int column) {
    std::string file;
    int32_t line = -1;
    preprocessor.lineMapping().sourceFromMain(file, line, mainLine);
    if (line < 0) return;
    // A file that can no longer be read gets no tab, and no other tab's cursor moves.
    if (showFileTab(fromStdStringPath(file))) currentForm()->gotoLine(line, column);
}

void VornicMobileEditor::showCurrentVmPosition() {
    if (const vmInstruction* at = vm.currentInstruction())
        showSourcePosition(at->sourceLine, at->sourceColumn);
}

// ---- "program.vm" ----

void VornicMobileEditor::writeProgramVm(const QString& path) {
    writeVMStateFile(toStdStringPath(path), vm,
                     CompilerStandardFunctions(basicCompiler));
}

void VornicMobileEditor::writeProgramVmBesideSource() {
    if (vm.code.size() < minimumExecutableCode) return;
    try {
        writeProgramVm(cleanedCurrentFolder() + "/program.vm");
    } catch (const std::exception& e) {
        showMessageBox(e.what());  // the program runs anyway
    }
}

// ---- starting, stopping, pausing ----

void VornicMobileEditor::startProgram() {
    vm.restart();
    compiledCodeStarted = true;
    display->createWindow(settings.window.width(), settings.window.height());
    pluginManager.startAll();
    // Only now: message boxes from the window's hooks run nested loops, which must not slice.
    idleTimer.start();
    // Keys typed into the window before this run (the Escape that ended the last one, too)
    // are not this program's.
    keyboard->forgetKeys();
    keyboard->holdKeys(false);
    runState = Running;
    updateUi();
    showStatus("Running...");
}

void VornicMobileEditor::stopProgram() {
    keepLastFrame();
    // A call still waiting (line input) would go on reading keys for a program that is gone.
    vm.setLongRunningFunction(nullptr);
    vm.clearTempBreakpoints();
    pluginManager.stopAll();
    idleTimer.stop();
    runState = Stopped;
    showCurrentVmPosition();
    updateUi();
    showStatus("Stopped");
}

void VornicMobileEditor::pauseProgram() {
    vm.clearTempBreakpoints();
    idleTimer.stop();
    // A paused program reads nothing, its line input neither, until it goes on.
    keyboard->holdKeys(true);
    runState = Paused;
    activateWindow();
    updateUi();
    showCurrentVmPosition();
    showStatus("Paused");
}

void VornicMobileEditor::resumeProgram() {
    resumePending = true;
    pluginManager.notifyResuming();
    keyboard->holdKeys(false);
    idleTimer.start();
    runState = Running;
    updateUi();
    showStatus("Running...");
}

// ---- the time slice ----

void VornicMobileEditor::IdleTimerTimeout() {
    guardSlot([this] {
        pluginManager.processIdle();
        runTimeSlice();
    });
}

void VornicMobileEditor::runTimeSlice() {
    if (runState != Running) return;
    // A call that finishes on its own events parks the program: no ticks until it is done.
    if (vm.pendingFunction && !vm.pendingFunction->needsPolling()) {
        idleTimer.stop();
        return;
    }
    runTick(vm, watchdog);

    if (vm.error || vm.programEnded()) {
        endOfProgram();
    } else if (outputWindowAsksToClose() || keyboard->takeEscapePressed()) {
        stopProgram();
        destroyOutputWindow();
        quitIfRunOnly();
    } else if (vm.stopped || keyboard->takePausePressed()) {
        pauseAndShow();
    } else if (resumePending) {
        resumePending = false;
        pluginManager.notifyResumed();
        idleTimer.start();
    }
}

void VornicMobileEditor::pauseAndShow() {
    pauseProgram();
    if (runOnly) {
        runOnly = false;
        show();
    }
}

void VornicMobileEditor::endOfProgram() {
    keepLastFrame();
    bool failed = vm.error;
    if (failed) {
        if (runOnly) {
            runOnly = false;
            show();
        }
        activateWindow();
        raise();
    }
    vm.clearTempBreakpoints();
    pluginManager.stopAll();
    idleTimer.stop();
    runState = Stopped;
    showCurrentVmPosition();
    showStatus(failed ? fromStdStringLatin1(vm.getError())
                                    : QString("Program completed"));
    updateUi();
}

// ---- the output window ----

void VornicMobileEditor::keepLastFrame() {
    // Once, as the run ends: a copy at every present would cost a software renderer more than
    // the frame itself. The back buffer still holds the frame the last swap presented.
    if (display->window) presentedFrame.keep(display->width(), display->height());
}

bool VornicMobileEditor::outputWindowAsksToClose() const {
    return display->window && glfwWindowShouldClose(display->window);
}

void VornicMobileEditor::destroyOutputWindow() {
    if (GlfwEventPump::isPolling()) {
        QTimer::singleShot(0, this, [this] { guardSlot([this] { destroyOutputWindow(); }); });
        return;
    }
    display->destroyWindow();
}

void VornicMobileEditor::quitIfRunOnly() {
    if (runOnly) QCoreApplication::quit();
}

void VornicMobileEditor::PollTimerTimeout() {
    guardSlot([this] {
        // A program parked on a waiting call (line input) gets no slices to notice a close,
        // Escape or Pause, so it is watched here like a paused one.
        bool parked = runState == Running && !idleTimer.isActive();
        if (runState == Running && !parked) return;
        if (outputWindowAsksToClose() || keyboard->takeEscapePressed()) {
            if (runState != Stopped) stopProgram();
            destroyOutputWindow();
            quitIfRunOnly();
        } else if (parked && keyboard->takePausePressed()) {
            pauseAndShow();
        }
    });
}

void VornicMobileEditor::longRunningFnDone(bool) {
    if (runState == Running && !idleTimer.isActive()) idleTimer.start();
}

// ---- the entry's run command ----

void VornicMobileEditor::compileAndRunFromCommandLine() {
    if (compileProgram(false)) {
        startProgram();
        if (runState == Running) {
            runOnly = true;  // the IDE stays hidden until an error or a pause
            return;
        }
    }
    show();
}

// ---- actions ----

void VornicMobileEditor::on_actionRun_triggered() {
    guardSlot([this] {
        if (runState != Stopped) {
            stopProgram();
            return;
        }
        if (!compileProgram(false)) return;
        if (settings.createProgramVmOnSave && !forms[0]->fileName.isEmpty())
            writeProgramVmBesideSource();
        startProgram();
    });
}

void VornicMobileEditor::on_actionPause_triggered() {
    guardSlot([this] {
        if (runState == Paused)
            resumeProgram();
        else if (runState == Running)
            pauseProgram();
    });
}

void VornicMobileEditor::on_actionStep_Into_triggered() {
    guardSlot([this] {
        if (runState != Paused) return;
        vm.stepOverTarget(true);
        resumeProgram();
    });
}

void VornicMobileEditor::on_actionStep_Over_triggered() {
    guardSlot([this] {
        if (runState != Paused) return;
        vm.stepOverTarget(false);
        resumeProgram();
    });
}

void VornicMobileEditor::on_actionStep_Out_Of_triggered() {
    guardSlot([this] {
        if (runState == Paused && vm.stepOutTarget()) resumeProgram();
    });
}

void VornicMobileEditor::on_actionRecreate_OpenGL_window_triggered() {
    guardSlot([this] {
        recreatingWindow = true;
        int width = display->window ? display->width() : settings.window.width();
        int height = display->window ? display->height() : settings.window.height();
        display->destroyWindow();
        display->createWindow(width, height);
        textureStore->reloadMissingTextures();
        recreatingWindow = false;
        mobileNotifyNewGLContext(true);
    });
}

void VornicMobileEditor::on_action_Compile_for_Mobile_triggered() {
    guardSlot([this] {
        // The compile replaces the machine's code: never under a running program.
        if (runState != Stopped) stopProgram();
        if (!compileForBuild()) return;
        QString path = chooseSaveFile(this, "Compile for mobile",
                                      cleanedCurrentFolder() + "/program.vm",
                                      "Compiled Vornic Mobile program (*.vm);;All files (*.*)");
        if (path.isEmpty()) return;
        try {
            writeProgramVm(path);
            showMessageBox("File created.");
        } catch (const std::exception& e) {
            showMessageBox(e.what());
        }
    });
}

void VornicMobileEditor::openAppDialog(AppDialogBase* dialog) {
    guardSlot([this, dialog] {
        // The compile replaces the machine's code: never under a running program.
        if (runState != Stopped) stopProgram();
        if (!compileForBuild() || !dialog) return;
        const QString& main = forms.at(0)->fileName;
        QString program = main.isEmpty() ? cleanedCurrentFolder() + "/unnamed.vrnm" : main;
        dialog->openForProgram(program, &vm, &basicCompiler);
    });
}

void VornicMobileEditor::on_actionAndroidApp_triggered() { openAppDialog(androidAppDialog.get()); }
void VornicMobileEditor::on_actionWebAssemblyApp_triggered() { openAppDialog(webAssemblyAppDialog.get()); }
void VornicMobileEditor::on_actionWindowsApp_triggered() { openAppDialog(windowsAppDialog.get()); }

// The main window's program tabs and what they ask of it: adding tabs, a new program, the
// tabs as text sources, and the questions a tab's editor passes on.
#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QTabWidget>

#include "base/qt/qtstrings.h"
#include "host/filepathresolver.h"
#include "ide/mobilesourcefileform.h"
#include "ide/slotguard.h"
#include "ide/vornicmobileeditor.h"
#include "ui_vornicmobileeditor.h"

// ---- tabs ----

void VornicMobileEditor::addSourceTab(const QString& fileName, const QString& text) {
    auto* form = new MobileSourceFileForm(this, forms.empty(), fileName, text);
    // The editor's context menu, in this order.
    for (QAction* action : {ui->actionCut, ui->actionCopy, ui->actionPaste, ui->actionFind,
                            ui->actionFind_next, ui->actionReplace, ui->actionToggle_Breakpoint,
                            ui->actionAdd_watch_at_cursor, ui->actionRun})
        form->addAction(action);
    forms.push_back(form);
    ui->sourceTabs->addTab(form, form->title());
}

void VornicMobileEditor::newProgram() {
    // Removing the current tab makes another current: no refreshes on a half-empty list.
    QSignalBlocker blocker(ui->sourceTabs);
    while (ui->sourceTabs->count() > 0) {
        QWidget* page = ui->sourceTabs->widget(0);
        ui->sourceTabs->removeTab(0);
        delete page;
    }
    forms.clear();
    debugger.clearBreakpoints();
    compiledOk = false;
    addSourceTab(QString(), QString());
    blocker.unblock();

    QString programFolder = defaultProgramFolder();
    QDir::setCurrent(programFolder);
    pathResolver->root = toStdStringLatin1(programFolder);
    updateUi();
}

void VornicMobileEditor::on_sourceTabs_currentChanged(int) {
    guardSlot([this] { updateUi(); });
}

void VornicMobileEditor::updateUi() {
    for (size_t i = 0; i < forms.size(); ++i) {
        ui->sourceTabs->setTabText(int(i), forms[i]->title());
        forms[i]->repaint();
    }

    bool stopped = runState == Stopped;
    bool paused = runState == Paused;
    for (MobileSourceFileForm* form : forms) form->setReadOnly(!stopped);
    ui->actionRun->setText(stopped ? "Run" : "Stop");
    ui->actionRun->setIcon(stopped ? runIcon : stopIcon);
    ui->actionRun->setShortcut(stopped ? QKeySequence(Qt::Key_F5) : QKeySequence());
    ui->actionPause->setText(paused ? "Continue" : "Pause");
    ui->actionPause->setIcon(paused ? continueIcon : pauseIcon);
    ui->actionPause->setShortcut(paused ? QKeySequence(Qt::Key_F5) : QKeySequence());
    ui->actionNew_Program->setEnabled(stopped);
    ui->actionOpen_Program->setEnabled(stopped);
    ui->actionBASIC_runtime_settings->setEnabled(stopped);
    ui->actionPause->setEnabled(!stopped);
    ui->actionStep_Into->setEnabled(paused);
    ui->actionStep_Over->setEnabled(paused);
    ui->actionStep_Out_Of->setEnabled(paused);
    ui->actionRecreate_OpenGL_window->setEnabled(!stopped);

    bool anyModified = std::any_of(forms.begin(), forms.end(),
                                   [](MobileSourceFileForm* form) { return form->isModified(); });
    int current = ui->sourceTabs->currentIndex();
    bool currentModified = current >= 0 && size_t(current) < forms.size() &&
                           forms[size_t(current)]->isModified();
    ui->actionSave_All->setEnabled(anyModified);
    ui->actionSave->setEnabled(currentModified);
}

// ---- the entry's commands ----

void VornicMobileEditor::openFileFromCommandLine(const QString&) {
    // Opening files comes with the file commands; until then the IDE starts empty.
}

void VornicMobileEditor::compileAndRunFromCommandLine() {
    // Running from the command line comes with the run controller; until then the IDE shows.
    show();
}

// ---- ISourceFileFormHost ----

void VornicMobileEditor::onFormChanged() { updateUi(); }

void VornicMobileEditor::onFormSaved(bool) { updateUi(); }

void VornicMobileEditor::openOrSelectFile(QString) {}

bool VornicMobileEditor::isBreakpoint(QString, int) { return false; }

void VornicMobileEditor::toggleBreakpoint(QString, int) {}

bool VornicMobileEditor::isCurrentExecutionLine(QString, int) { return false; }

QString VornicMobileEditor::evaluateMouseHint(QString, bool) { return QString(); }

bool VornicMobileEditor::isRunning() { return runState == Running; }

void VornicMobileEditor::beforeSaveText(QTextStream&) {}

QCompleter* VornicMobileEditor::completer() { return wordCompleter; }

QString VornicMobileEditor::functionSignatureHtml(QString, int) { return QString(); }

bool VornicMobileEditor::isAutocompleteEnabled() { return settings.editor.isAutocompleteEnabled; }

bool VornicMobileEditor::isFunctionSignatureEnabled() {
    return settings.editor.isFunctionSignatureEnabled;
}

// ---- ISourceFileHost ----

int VornicMobileEditor::fileCount() { return int(forms.size()); }

QString VornicMobileEditor::fileName(int index) { return forms.at(size_t(index))->fileName; }

QString VornicMobileEditor::fileText(int index) { return forms.at(size_t(index))->text(); }

// ---- the run controller's hooks ----

void VornicMobileEditor::longRunningFnDone(bool) {
    if (runState == Running && !idleTimer.isActive()) idleTimer.start();
}

void VornicMobileEditor::IdleTimerTimeout() {}

void VornicMobileEditor::PollTimerTimeout() {}

// ---- IAppSettings ----

bool VornicMobileEditor::isSandboxMode() const { return settings.isSandboxMode; }

int VornicMobileEditor::defaultSyntax() const { return settings.defaultSyntax; }

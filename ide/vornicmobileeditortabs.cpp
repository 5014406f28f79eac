// The main window's program tabs and what they ask of it: adding tabs, new, open, save and
// close, the current folder that follows the main program, the tabs as text sources, the
// help pages, and the questions a tab's editor passes on.
#include <QAction>
#include <algorithm>
#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QUrl>

#include "appbuild/appdialogbase.h"
#include "appbuild/localwebserver.h"
#include "appbuild/runprocess.h"
#include "base/pathhelpers.h"
#include "base/qt/applicationfolder.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "base/qt/shellopener.h"
#include "compiler/sourcetext.h"
#include "host/filepathresolver.h"
#include "ide/aboutdialog.h"
#include "ide/finddialog.h"
#include "ide/mobileoptionsdialog.h"
#include "ide/mobilesourcefileform.h"
#include "ide/vornictextedit.h"
#include "ide/slotguard.h"
#include "ide/vornicmobileeditor.h"
#include "ui_vornicmobileeditor.h"

// ---- tabs ----

void VornicMobileEditor::addSourceTab(const QString& fileName, const QString& text,
                                      const QString& diskPath, const platform::FileStamp& stamp) {
    // The second argument is true only for the first tab added, which is the tab at index 0 that
    // the tab-close slot treats as the whole program.
    auto* form = new MobileSourceFileForm(this, forms.empty(), fileName, text);
    // An empty disk path leaves the form's own value; new programs and files that do not exist yet
    // pass none.
    if (!diskPath.isEmpty()) form->diskPath = diskPath;
    form->diskStamp = stamp;
    // The editor's context menu, in this order.
    for (QAction* action : {ui->actionCut, ui->actionCopy, ui->actionPaste, ui->actionFind,
                            ui->actionFind_next, ui->actionReplace, ui->actionToggle_Breakpoint,
                            ui->actionAdd_watch_at_cursor, ui->actionRun})
        form->addAction(action);
    // The saved signal carries the path that was written. removeKeptBackups compares it with this
    // form's diskPath, so backups are dropped only after a save to the file they were kept for.
    connect(form, &MobileSourceFileForm::saved, this,
            [this, form](const QString& path) { guardSlot([&] { removeKeptBackups(form, path); }); });
    // forms and the tab widget are always grown together and in the same order, so a tab index is
    // also an index into forms; currentForm, updateUi and the close slot rely on this.
    forms.push_back(form);
    ui->sourceTabs->addTab(form, form->title());
}

void VornicMobileEditor::removeAllTabs() {
    // Removing the current tab makes another current: no refreshes on a half-empty list.
    QSignalBlocker blocker(ui->sourceTabs);
    // removeTab does not delete the page widget, so each page is deleted here. Index 0 is taken
    // each time until none are left.
    while (ui->sourceTabs->count() > 0) {
        QWidget* page = ui->sourceTabs->widget(0);
        ui->sourceTabs->removeTab(0);
        delete page;
    }
    // The vector still held the pointers just deleted, so it is emptied before anything can read
    // it.
    forms.clear();
}

// Callers ask about unsaved changes first (start-up has none to ask about).
void VornicMobileEditor::newProgram() {
    // Breakpoints are keyed by file and line of the program being replaced. Clearing compiledOk
    // stops hints and the execution-line marker from reading the old compiled code.
    removeAllTabs();
    debugger.clearBreakpoints();
    compiledOk = false;
    {
        // The blocker keeps currentChanged, and so updateUi, from firing while the tab is only
        // half made; updateUi runs once at the end.
        QSignalBlocker blocker(ui->sourceTabs);
        addSourceTab(QString(), QString());
    }
    forms[0]->editor()->setFocus();  // typing goes into the new program at once

    // The current folder and the resolver's root move together, because file and breakpoint keys
    // are made relative to the current directory.
    QString programFolder = defaultProgramFolder();
    QDir::setCurrent(programFolder);
    pathResolver->root = toStdStringPath(programFolder);
    updateUi();
}

// Returns null when no tab is current (index -1) or the index has no form, so every caller checks
// the result.
MobileSourceFileForm* VornicMobileEditor::currentForm() const {
    int index = ui->sourceTabs->currentIndex();
    return index >= 0 && size_t(index) < forms.size() ? forms[size_t(index)] : nullptr;
}

// ---- files ----

void VornicMobileEditor::openProgramDialog() {
    // Cancel, or a save that did not succeed, leaves the open program as it is.
    if (!maybeSave()) return;
    QString path = chooseOpenFile(
        this, "Open Vornic Program", settings.folder.saveLoadDefaultFolder,
        "Vornic Mobile / Vornic program (*.vrnm *.vrx *.inc);;Text file (*.txt);;All files (*.*)");
    if (!path.isEmpty()) openFile(path);
}

// Returns true only when a named main program is showing: no quit closed the window while a box
// was up, the user did not open kept texts, and the read worked (a failed read leaves an unnamed
// empty tab).
bool VornicMobileEditor::openFileFromCommandLine(const QString& path) {
    if (!maybeSave()) return false;
    const bool keptTextOpened = openFile(path);
    return !closedForQuit && !keptTextOpened && !forms.empty() && !forms[0]->fileName.isEmpty();
}

bool VornicMobileEditor::openFile(const QString& path) {
    // Read and asked about first: the plug-in box and the kept-backup box run nested loops,
    // which must not find the tabs gone.
    TabText read = readSourceFile(path, true);
    // Only a full read is opened. Missing and Refused both end in an empty unnamed tab and the
    // error box below.
    bool ok = read.status == SourceFileRead::Read;
    const KeptBackupAnswer kept = ok ? askAboutKeptBackups(read.readFrom) : KeptBackupAnswer();
    // Closed by a quit signal while a box was up: the IDE ends without showing the text.
    if (closedForQuit) return false;
    removeAllTabs();
    debugger.clearBreakpoints();
    compiledOk = false;
    {
        QSignalBlocker blocker(ui->sourceTabs);
        if (ok) {
            // The folder follows the main program, so its include names and breakpoint keys
            // resolve against the folder it was read from.
            setCurrentFolder(path);
            addSourceTab(path, read.text, read.readFrom, read.stamp);
            // Stored on the main form so that its next save to the same disk path removes the
            // backups.
            forms[0]->keptBackups = kept.backups;
            if (kept.openKeptText) addKeptTextTabs(kept.backups);
        } else {
            addSourceTab(QString(), QString());
        }
    }
    // The index is valid because a tab was just added. When kept texts were opened, the last of
    // them is current and takes the focus.
    forms[size_t(ui->sourceTabs->currentIndex())]->editor()->setFocus();
    if (!ok) showCriticalBox(this, "Error", "Could not open file:\n" + path + "\n" + read.reason);
    updateUi();
    return kept.openKeptText;
}

// When the path is missing, it is retried with the path resolved against the disk, e.g. a key
// "Sprites.inc" for a file stored as "sprites.inc". readFrom then names the file actually read and
// becomes the tab's diskPath.
VornicMobileEditor::TabText VornicMobileEditor::readSourceFile(const QString& path,
                                                               bool skipPluginLines) {
    TabText result;
    QString readFrom = path;
    SourceFileRead read = ::readSourceFile(toStdStringPath(path));
    if (read.status == SourceFileRead::Missing) {
        // Keys and include names may differ in case from the file on disk.
        QString resolved = fromStdStringPath(resolveExistingPath(toStdStringPath(path)));
        if (resolved != path) {
            SourceFileRead again = ::readSourceFile(toStdStringPath(resolved));
            if (again.status != SourceFileRead::Missing) {
                read = std::move(again);
                readFrom = resolved;
            }
        }
    }
    result.status = read.status;
    result.reason = QString::fromStdString(read.reason);
    // On any failure only status and reason are filled; text, readFrom and stamp keep their
    // defaults.
    if (read.status != SourceFileRead::Read) return result;
    result.readFrom = readFrom;
    result.stamp = read.stamp;
    // The size given: Qt's QByteArray forms stop at the first NUL.
    std::string utf8 = decodeSourceTextUtf8(std::move(read.bytes));
    QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
    // Only openFile asks for plugin lines to be skipped; tabs opened for includes and kept texts
    // keep their text whole.
    result.text = skipPluginLines ? skipPluginDirectives(text) : text;
    return result;
}

// Strips only the leading lines that start exactly with "#plugin " and handles \n, \r\n and lone
// \r endings. Example: "#plugin a\r\n#plugin b\nprint 1" moves start from 0 to 11 to 21 and
// returns "print 1". One box is shown however many lines go.
QString VornicMobileEditor::skipPluginDirectives(const QString& text) {
    int start = 0;
    bool skipped = false;
    while (text.midRef(start).startsWith("#plugin ")) {
        skipped = true;
        int end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        start = end;
    }
    if (skipped) showMessageBox(pluginLinesSkippedText);
    return text.mid(start);
}

// The result is not needed here: a failure has already shown its own box, or there was nothing to
// show.
void VornicMobileEditor::openOrSelectFile(QString path) { showFileTab(path); }

// An open tab whose name gives the same key is only selected. Otherwise the file is read into a
// new tab, and false is returned only for a refused read or a quit.
bool VornicMobileEditor::showFileTab(const QString& path) {
    std::string key = relativeToCurrentDirectory(toStdStringPath(path));
    for (size_t i = 0; i < forms.size(); ++i) {
        if (relativeToCurrentDirectory(toStdStringPath(forms[i]->fileName)) == key) {
            ui->sourceTabs->setCurrentIndex(int(i));
            return true;
        }
    }
    // Include lines may be written with Windows separators, as the file key reads them.
    QString slashed = QString(path).replace('\\', '/');
    QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(slashed));
    TabText read = readSourceFile(absolute, false);
    // Refused ends here with a box. Missing goes on and opens an empty tab under the name.
    if (read.status == SourceFileRead::Refused) {
        showCriticalBox(this, "Error", "Could not open file:\n" + absolute + "\n" + read.reason);
        return false;
    }
    // A missing file has no backups to ask about.
    const KeptBackupAnswer kept =
        read.status == SourceFileRead::Read ? askAboutKeptBackups(read.readFrom) : KeptBackupAnswer();
    if (closedForQuit) return false;
    // A file that does not exist opens empty under its name; saving it creates the file. The
    // file's tab is the current one, its kept texts beside it.
    {
        QSignalBlocker blocker(ui->sourceTabs);
        // For a missing file, readFrom is empty, so the form keeps its own disk path and a default
        // stamp.
        addSourceTab(absolute, read.text, read.readFrom, read.stamp);
        MobileSourceFileForm* form = forms.back();
        form->keptBackups = kept.backups;
        if (kept.openKeptText) addKeptTextTabs(kept.backups);
        // addKeptTextTabs left the last kept text current; the file's own tab is made current
        // again. The blocker is still active, so updateUi is called below.
        ui->sourceTabs->setCurrentWidget(form);
    }
    updateUi();
    return true;
}

// ---- backups an unfinished save left ----

VornicMobileEditor::KeptBackupAnswer VornicMobileEditor::askAboutKeptBackups(const QString& diskPath) {
    // Returns the empty answer (no backups, openKeptText false) when the window is closing for a
    // quit or nothing was kept.
    KeptBackupAnswer answer;
    if (closedForQuit) return answer;
    answer.backups = platform::keptBackups(toStdStringPath(diskPath));
    if (answer.backups.empty()) return answer;
    QStringList paths;
    for (const platform::KeptBackup& backup : answer.backups) paths << fromStdStringPath(backup.path);
    const bool one = paths.size() == 1;
    const QString text =
        QString(one ? "An earlier save of this file did not finish" : "Earlier saves of this file did not finish") +
        ", so the file may hold only part of its text:\n" + diskPath + "\n\n" +
        (one ? "The text it held before is kept in:\n" : "The texts it held before are kept in:\n") +
        paths.join("\n") + "\n\n" +
        (one ? "The kept text stays there until you next save this file."
             : "The kept texts stay there until you next save this file.");
    // Only the first button opens the kept texts; any other answer goes on with the file alone.
    answer.openKeptText =
        askChoice(this, "Unfinished save", text,
                  {one ? "Open the Kept Text" : "Open the Kept Texts", "Go On with the File"}) == 0;
    return answer;
}

// Each in a tab of its own, under the backup's name, the last one current.
void VornicMobileEditor::addKeptTextTabs(const std::vector<platform::KeptBackup>& backups) {
    // A backup that cannot be read is skipped without a word. Each tab added becomes current in
    // turn, so the last readable one ends up current.
    for (const platform::KeptBackup& backup : backups) {
        const QString path = fromStdStringPath(backup.path);
        TabText read = readSourceFile(path, false);
        if (read.status != SourceFileRead::Read) continue;
        addSourceTab(path, read.text, read.readFrom, read.stamp);
        ui->sourceTabs->setCurrentIndex(int(forms.size()) - 1);
    }
}

void VornicMobileEditor::removeKeptBackups(MobileSourceFileForm* form, const QString& path) {
    // Runs only for a save to the form's own disk file; a Save As elsewhere leaves the backups in
    // place.
    if (form->keptBackups.empty() || path != form->diskPath) return;
    std::vector<platform::KeptBackup> stay;
    for (const platform::KeptBackup& backup : form->keptBackups) {
        const QString backupPath = fromStdStringPath(backup.path);
        // A backup still open in a tab is kept and stays listed, so a later save of this form
        // tries again once that tab is gone.
        const bool shown = std::any_of(forms.begin(), forms.end(),
                                       [&](MobileSourceFileForm* other) { return other->diskPath == backupPath; });
        if (shown) stay.push_back(backup);
        else platform::removeKeptBackup(backup);  // one that is no longer the file named is not ours
    }
    form->keptBackups = stay;
}

// True when nothing is modified, on No, or on Yes when every tab was saved; Cancel gives false,
// and callers then stop what they were doing.
bool VornicMobileEditor::maybeSave() {
    bool anyModified = std::any_of(forms.begin(), forms.end(),
                                   [](MobileSourceFileForm* form) { return form->isModified(); });
    if (!anyModified) return true;
    switch (askYesNoCancel(this, "Unsaved changes", "Save your changes first?")) {
    case IdeAnswer::Yes: return saveAll();
    case IdeAnswer::No: return true;
    default: return false;
    }
}

// A tab that cannot be saved does not keep the others from being saved; one box then names
// every file that was not, each with its reason, and one every saved file that lost mode
// bits. A tab whose save the user declined (no name chosen, No to overwriting) stays
// modified without a word.
bool VornicMobileEditor::saveAll() {
    bool allSaved = true;
    QStringList failed, notKept;
    for (size_t i = 0; i < forms.size(); ++i) {
        if (!forms[i]->isModified()) continue;
        // Each modified tab is made current before its save, so any name or overwrite question
        // refers to the tab in view.
        ui->sourceTabs->setCurrentIndex(int(i));
        const MobileSourceFileForm::SaveOutcome outcome = forms[i]->saveOrSaveAsUntold();
        if (outcome.result == MobileSourceFileForm::SaveOutcome::Saved) {
            if (!outcome.notKept.isEmpty()) notKept << outcome.path + "\n" + outcome.notKept;
            continue;
        }
        // A declined save also makes the result false, so maybeSave's caller does not go ahead,
        // but it adds nothing to the error box.
        allSaved = false;
        if (outcome.result == MobileSourceFileForm::SaveOutcome::Failed)
            failed << outcome.path + "\n" + outcome.reason;
    }
    if (failed.size() == 1) showCriticalBox(this, "Error", "Could not save file\n" + failed[0]);
    if (failed.size() > 1) showCriticalBox(this, "Error", "Could not save these files\n\n" + failed.join("\n\n"));
    if (!notKept.isEmpty())
        showWarningBox(this, "Saved", (notKept.size() == 1 ? "The file was saved\n" : "These files were saved\n\n") +
                                          notKept.join("\n\n"));
    return allSaved;
}

void VornicMobileEditor::setCurrentFolder(const QString& path) {
    // A relative path is taken against the current folder first. Example: current "/home/u/prog"
    // and path "games/a.vrnm" give folder "/home/u/prog/games".
    QString folder = QFileInfo(QDir::current().absoluteFilePath(path)).absolutePath();
    QDir::setCurrent(folder);
    // The resolver root and the default dialog folder get a trailing '/', e.g.
    // "/home/u/prog/games/"; QDir::setCurrent above does not.
    QString withSeparator = folder.endsWith('/') ? folder : folder + "/";
    pathResolver->root = toStdStringPath(withSeparator);
    settings.folder.saveLoadDefaultFolder = withSeparator;
}

void VornicMobileEditor::closeEvent(QCloseEvent* event) {
    guardSlot([&] {
        // Asked first: Cancel keeps the IDE and the program as they are, and lets tools run
        // again should a quit signal have stopped them.
        const QScopedValueRollback<bool> asking(askingToClose, true);
        if (!maybeSave()) {
            allowToolsAgain();
            event->ignore();
            return;
        }
        // A running or paused program is stopped before the close is accepted.
        if (runState != Stopped) stopProgram();
        event->accept();
    });
}

bool VornicMobileEditor::closeForQuitSignal() {
    bool closed = false;
    guardSlot([&] {
        const std::initializer_list<AppDialogBase*> dialogs = {androidAppDialog.get(), webAssemblyAppDialog.get(),
                                                               windowsAppDialog.get()};
        // Tools, web servers and builds are stopped before close(), because close runs closeEvent,
        // which may ask about unsaved changes in a nested loop.
        stopTools();
        LocalWebServer::stopAll();
        for (AppDialogBase* dialog : dialogs)
            if (dialog) dialog->endBuildForQuit();
        // close() is false when closeEvent ignored the close (the user cancelled), so the dialogs
        // are ended for the quit only after the window really closed.
        if (askingToClose || !close()) return;
        for (AppDialogBase* dialog : dialogs)
            if (dialog) dialog->endForQuit();
        // closedForQuit is what openFile and showFileTab check after their boxes return.
        closed = closedForQuit = true;
    });
    return closed;
}

// ---- tab and file actions ----

void VornicMobileEditor::on_sourceTabs_tabCloseRequested(int index) {
    guardSlot([&] {
        if (index == 0) {
            // The main program cannot close on its own: the whole program goes.
            if (maybeSave()) newProgram();
            return;
        }
        // An index out of range, or a tab whose form declines to close, leaves everything as it
        // is.
        if (index < 0 || size_t(index) >= forms.size() || !forms[size_t(index)]->confirmClose())
            return;
        MobileSourceFileForm* form = forms[size_t(index)];
        // The form is erased from forms before removeTab, so a currentChanged emitted by the
        // removal finds forms and tabs in the same order.
        forms.erase(forms.begin() + index);
        ui->sourceTabs->removeTab(index);
        // Deleted later, once control has gone back to the event loop, rather than at once.
        form->deleteLater();
        updateUi();
    });
}

void VornicMobileEditor::on_actionNew_Program_triggered() {
    guardSlot([this] {
        if (maybeSave()) newProgram();
    });
}

void VornicMobileEditor::on_actionOpen_Program_triggered() {
    guardSlot([this] { openProgramDialog(); });
}

void VornicMobileEditor::on_actionSave_triggered() {
    guardSlot([this] {
        if (MobileSourceFileForm* form = currentForm()) form->saveOrSaveAs();
    });
}

void VornicMobileEditor::on_actionSave_As_triggered() {
    guardSlot([this] {
        if (MobileSourceFileForm* form = currentForm()) form->saveAs();
    });
}

void VornicMobileEditor::on_actionSave_All_triggered() {
    guardSlot([this] { saveAll(); });
}

void VornicMobileEditor::on_actionCut_triggered() {
    if (MobileSourceFileForm* form = currentForm()) form->editor()->cut();
}

void VornicMobileEditor::on_actionCopy_triggered() {
    if (MobileSourceFileForm* form = currentForm()) form->editor()->copy();
}

void VornicMobileEditor::on_actionPaste_triggered() {
    if (MobileSourceFileForm* form = currentForm()) form->editor()->paste();
}

void VornicMobileEditor::on_actionFind_triggered() {
    guardSlot([this] {
        // When setFindMode gives true, the search runs at once with the text the dialog now holds.
        if (findDialog->setFindMode()) on_actionFind_next_triggered();
    });
}

void VornicMobileEditor::on_actionFind_next_triggered() {
    // Searches again with the dialog's stored settings, without showing it.
    if (MobileSourceFileForm* form = currentForm())
        form->find(findDialog->searchText(), findDialog->matchCase(), findDialog->wholeWordsOnly());
}

void VornicMobileEditor::on_actionReplace_triggered() {
    guardSlot([this] {
        if (!findDialog->setReplaceMode()) return;
        if (MobileSourceFileForm* form = currentForm())
            form->findAndReplace(findDialog->searchText(), findDialog->replaceText(),
                                 findDialog->replaceAll, findDialog->matchCase(),
                                 findDialog->wholeWordsOnly());
    });
}

void VornicMobileEditor::on_actionAbout_triggered() {
    guardSlot([this] { aboutDialog->exec(); });
}

// Changes take effect where the settings are next read; the store gets them at exit.
void VornicMobileEditor::on_actionBASIC_runtime_settings_triggered() {
    guardSlot([this] { optionsDialog->editSettings(settings); });
}

// ---- help pages ----

// The pages are not part of the system: a missing one, or one the desktop cannot open, is
// named in a box rather than passed over in silence.
void VornicMobileEditor::openHelpPage(const QString& name) {
    // The page is looked up under the application folder's Help subfolder, e.g. "Language Guide"
    // gives "Help/Language Guide.html".
    QString page = applicationFolder() + "Help/" + name + ".html";
    if (!QFileInfo(page).isFile())
        showCriticalBox(this, "Error", "Help page not found:\n" + page);
    else if (!openWithShell(QUrl::fromLocalFile(page)))
        showCriticalBox(this, "Error", "Could not open the help page:\n" + page);
}

void VornicMobileEditor::on_actionGetting_started_triggered() { openHelpPage("Getting Started"); }
void VornicMobileEditor::on_actionProgrammer_s_guide_triggered() {
    openHelpPage("Programmers Guide");
}
void VornicMobileEditor::on_actionLanguage_guide_triggered() { openHelpPage("Language Guide"); }
void VornicMobileEditor::on_actionOpenGL_guide_triggered() { openHelpPage("OpenGL Guide"); }
void VornicMobileEditor::on_actionSymbolic_debugger_triggered() { openHelpPage("Debugger Guide"); }
void VornicMobileEditor::on_actionSprite_library_guide_triggered() {
    openHelpPage("Sprite Library Guide");
}
void VornicMobileEditor::on_actionMobile_device_commands_triggered() {
    openHelpPage("Mobile Device Commands");
}
void VornicMobileEditor::on_actionAndroid_App_triggered() { openHelpPage("Creating Android Apps"); }
void VornicMobileEditor::on_actionWebAssembly_Web_App_triggered() {
    openHelpPage("Creating WebAssembly Apps");
}
void VornicMobileEditor::on_actionWindows_Application_triggered() {
    openHelpPage("Creating Windows Apps");
}

void VornicMobileEditor::on_sourceTabs_currentChanged(int) {
    guardSlot([this] { updateUi(); });
}

void VornicMobileEditor::updateUi() {
    // Bounded by both counts, so a tab widget and forms of different sizes never index past either
    // one.
    for (size_t i = 0; i < forms.size() && int(i) < ui->sourceTabs->count(); ++i) {
        ui->sourceTabs->setTabText(int(i), forms[i]->title());
        forms[i]->repaint();
    }

    bool stopped = runState == Stopped;
    bool paused = runState == Paused;
    // Text is editable only when stopped, so while the program is running or paused its source
    // stays the text it was compiled from, which line mappings and breakpoints refer to.
    for (MobileSourceFileForm* form : forms) form->setReadOnly(!stopped);
    ui->actionRun->setText(stopped ? "Run" : "Stop");
    ui->actionRun->setIcon(stopped ? runIcon : stopIcon);
    // F5 belongs to one action at a time: Run while stopped, Continue while paused, and neither
    // while running.
    ui->actionRun->setShortcut(stopped ? QKeySequence(Qt::Key_F5) : QKeySequence());
    ui->actionPause->setText(paused ? "Continue" : "Pause");
    ui->actionPause->setIcon(paused ? continueIcon : pauseIcon);
    ui->actionPause->setShortcut(paused ? QKeySequence(Qt::Key_F5) : QKeySequence());
    ui->actionNew_Program->setEnabled(stopped);
    ui->actionOpen_Program->setEnabled(stopped);
    ui->actionBASIC_runtime_settings->setEnabled(stopped);
    // Pausing and recreating the window are possible both while running and while paused; the step
    // actions only while paused.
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

    // In debug mode this evaluates every watch, so each tab change or edit that calls updateUi
    // runs the watches again.
    refreshDebugPanes();
}

// ---- ISourceFileFormHost ----

void VornicMobileEditor::onFormChanged() { updateUi(); }

void VornicMobileEditor::onFormSaved(bool isMainProgram) {
    // Only the main program moves the folder: an include saved elsewhere stays an include.
    if (isMainProgram && !forms.empty()) setCurrentFolder(forms[0]->fileName);
    updateUi();
}

// A paused program counts as not running here.
bool VornicMobileEditor::isRunning() { return runState == Running; }

void VornicMobileEditor::beforeSaveText(QTextStream&) {}

QCompleter* VornicMobileEditor::completer() { return wordCompleter; }

bool VornicMobileEditor::isAutocompleteEnabled() { return settings.editor.isAutocompleteEnabled; }

bool VornicMobileEditor::isFunctionSignatureEnabled() {
    return settings.editor.isFunctionSignatureEnabled;
}

// ---- ISourceFileHost ----

int VornicMobileEditor::fileCount() { return int(forms.size()); }

// at() throws std::out_of_range for an index outside the tabs.
QString VornicMobileEditor::fileName(int index) { return forms.at(size_t(index))->fileName; }

QString VornicMobileEditor::fileText(int index) { return forms.at(size_t(index))->text(); }

// ---- IAppSettings ----

bool VornicMobileEditor::isSandboxMode() const { return settings.isSandboxMode; }

int VornicMobileEditor::defaultSyntax() const { return settings.defaultSyntax; }

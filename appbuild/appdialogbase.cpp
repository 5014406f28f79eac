// Opening, building and the build's completion, common to every app builder dialog.
#include "appbuild/appdialogbase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QColor>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <exception>

#include "appbuild/assetlist.h"
#include "appbuild/backgroundtask.h"
#include "appbuild/buildfiles.h"
#include "appbuild/runprocess.h"
#include "base/latin1.h"
#include "base/pathhelpers.h"
#include "base/qt/idedialogs.h"
#include "base/qt/messagebox.h"
#include "base/qt/qtstrings.h"
#include "platform/linuxfiles.h"
#include "vm/velvm.h"

namespace {

const char* const pleaseWaitText = "Please wait for build to complete";

}  // namespace

AppDialogBase::AppDialogBase(QWidget* parent)
    : QDialog(parent), waitedForTool([this](bool running) {
          setControlsEnabled(!running);
          if (running || !closeWhenToolEnds) return;
          closeWhenToolEnds = false;
          QDialog::reject();
      }) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

AppDialogBase::~AppDialogBase() {
    if (buildTask) buildTask->wait();
}

// ---- opening ----

void AppDialogBase::openForProgram(const QString& path, VelVM* machine, VelBasicCompiler* programCompiler) {
    programPath = path;
    vm = machine;
    compiler = programCompiler;
    loadToolPaths();
    if (isUnnamedProgram() || !loadOptions()) setDefaultOptions();
    // The tool search's lines go; what showing the options finds (a missing icon) stays.
    logWidget()->clear();
    optionsToWidgets();
    setControlsEnabled(true);
    // Close and Escape reject the dialog without a close event: show it again while building.
    // A loop that ends with the dialog still shown was ended by the application quitting,
    // after which no loop runs any more (nor would the build's notices): finish here.
    for (;;) {
        exec();
        if (!buildTask) return;
        if (isVisible()) {
            endForQuit();
            return;
        }
        showMessageBox(pleaseWaitText);
    }
}

void AppDialogBase::endBuildForQuit() {
    stopTools();
    if (!buildTask) return;
    // The build's own steps stop between their chunks, as its tools stop at once.
    buildTask->requestStop();
    buildTask->wait();
    // What the build sent before it ended, as the event loop would have delivered it: its
    // lines, then its failure and its end, which deletes the task.
    QCoreApplication::sendPostedEvents(buildTask, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void AppDialogBase::endForQuit() {
    endBuildForQuit();
    if (isVisible()) reject();
}

void AppDialogBase::reject() {
    if (!waitedForTool.isRunning()) {
        QDialog::reject();
        return;
    }
    waitedForTool.stop();
    closeWhenToolEnds = true;
}

void AppDialogBase::closeEvent(QCloseEvent* event) {
    if (buildTask) {
        showMessageBox(pleaseWaitText);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- building ----

void AppDialogBase::build() {
    if (buildTask) return;
    if (!validateOptions()) return;
    widgetsToOptions();
    saveOptions();
    // The last good build stays, with its output recorded, until the new one can go ahead.
    try {
        checkBuild(*this);
    } catch (const std::exception& e) {
        error("Build failed");
        error(e.what());
        return;
    }
    if (!forgetBuildOutput()) return;
    // From here the last build's output is no longer recorded: Show and Run are off.
    setControlsEnabled(false);
    const QString folder = projectFolder();
    releaseProjectFolder();
    if (!removePreviousFolder(folder)) {
        warn("User aborted build");
        clearBuildOutput();
        saveOptions();
        optionsToWidgets();
        setControlsEnabled(true);
        return;
    }
    buildTask = new BackgroundTask([this](ILogger& logger) { runBuild(logger); }, this, this);
    connect(buildTask, &BackgroundTask::succeeded, this, &AppDialogBase::buildTask_succeeded);
    connect(buildTask, &BackgroundTask::failed, this, &AppDialogBase::buildTask_failed);
    connect(buildTask, &QThread::finished, this, &AppDialogBase::buildTask_finished);
    buildTask->start();
}

// Before anything of the last build goes, the option file stops naming its output: a build
// cut short (a kill, a crash) then leaves no record of an output that is not whole. A file
// that cannot be saved would go on naming it: the build does not start.
bool AppDialogBase::forgetBuildOutput() {
    clearBuildOutput();
    lastOptionFileSave = QString();
    saveOptions();
    if (lastOptionFileSave.isEmpty() || !QFileInfo(lastOptionFilePath).isFile()) return true;
    error("Build failed");
    error("The option file could not be saved, and would go on naming the last build's output while "
          "this build replaces it");
    optionsToWidgets();
    return false;
}

bool AppDialogBase::removePreviousFolder(const QString& folder) {
    const QFileInfo previous(withoutTrailingSeparator(folder));
    if (!previous.isDir() && !previous.isSymLink()) return true;
    info("Removing previous folder: " + toStdStringLatin1(folder));
    try {
        deleteFolderRecursive(folder);
    } catch (const std::exception& e) {
        QString text = "Unable to delete the previous build folder.\n" + fromStdStringLatin1(e.what()) +
                       "\nBuild anyway?";
        return askOkCancel(this, "Could not delete previous folder", text);
    }
    return true;
}

// The three arrive queued from the build thread, after every line it logged.
void AppDialogBase::buildTask_succeeded() {
    info("Build succeeded");
    recordBuildOutput();
    saveOptions();
    optionsToWidgets();
}

void AppDialogBase::buildTask_failed(QString message) {
    error("Build failed");
    error(toStdStringLatin1(message));
    clearBuildOutput();
    saveOptions();
    optionsToWidgets();
}

void AppDialogBase::buildTask_finished() {
    // The notice can arrive while the thread is still finishing.
    buildTask->wait();
    delete buildTask;
    buildTask = nullptr;
    setControlsEnabled(true);
}

// ---- the log ----

void AppDialogBase::info(const std::string& text) { appendLogLine(text, Qt::darkBlue); }
void AppDialogBase::warn(const std::string& text) { appendLogLine(text, Qt::darkYellow); }
void AppDialogBase::error(const std::string& text) { appendLogLine(text, Qt::darkRed); }

// As QTextEdit::append does, but always as plain text: a tool's output is never markup.
void AppDialogBase::appendLogLine(const std::string& text, const QColor& colour) {
    QTextEdit* log = logWidget();
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (log->document()->isEmpty())
        cursor.setBlockCharFormat(format);
    else
        cursor.insertBlock(cursor.blockFormat(), format);
    cursor.insertText(fromStdStringLatin1(text), format);
    log->setTextCursor(cursor);
    log->ensureCursorVisible();
}

// ---- the program ----

bool AppDialogBase::isUnnamedProgram() const { return QFileInfo(programPath).fileName() == "unnamed.vrnm"; }

QString AppDialogBase::programBaseName() const { return QFileInfo(programPath).completeBaseName(); }

QString AppDialogBase::defaultBuildFolder() const {
    return withTrailingSeparator(QFileInfo(programPath).absolutePath() + "/build_" + programBaseName());
}

QString AppDialogBase::optionFilePath(const QString& extension) const {
    return QFileInfo(programPath).absolutePath() + "/" + programBaseName() + extension;
}

void AppDialogBase::reportOptionFileSave(const QString& path, const QString& reason) {
    lastOptionFilePath = path;
    lastOptionFileSave = reason;
    if (!reason.isEmpty()) error(toStdStringLatin1("Could not save option file " + path + ": " + reason));
}

void AppDialogBase::chooseOutputFolder(QLineEdit* outputFolderEdit) {
    QString folder = chooseFolder(this, "Select output folder", outputFolderEdit->text());
    if (!folder.isEmpty()) outputFolderEdit->setText(folder);
}

void AppDialogBase::addReferencedAssets(QStringList& assets) const {
    assets.clear();
    if (!vm) return;
    for (const std::string& constant : vm->stringConstants) {
        // The constant is the program's text: its file name on disk is its UTF-8 form.
        std::string key = relativeToCurrentDirectory(latin1ToUtf8(constant));
        QString asset = fromStdStringPath(key);
        // Told by the file's kind, never by opening it: a FIFO would hold the dialog.
        if (!isAssetKey(asset) || assets.contains(asset) || !platform::isRegularFile(resolveExistingPath(key)))
            continue;
        assets << asset;
    }
}

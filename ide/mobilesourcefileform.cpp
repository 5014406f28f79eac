// The program tab: its editor set up from the form, the title, and the editor's questions
// passed on to the main window.
#include "ide/mobilesourcefileform.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextStream>
#include <algorithm>

#include "base/pathhelpers.h"
#include "base/qt/filereplacing.h"
#include "base/qt/idedialogs.h"
#include "base/qt/qtstrings.h"
#include "ide/isourcefileformhost.h"
#include "ide/vornicsyntaxhighlighter.h"
#include "ide/vornictextedit.h"
#include "ui_mobilesourcefileform.h"

namespace {
constexpr int tabStopSpaces = 4;
const char* const saveFilter =
    "Vornic Mobile program (*.vrnm);;Vornic program (*.vrx);;Text file (*.txt);;All files (*.*)";
}

MobileSourceFileForm::MobileSourceFileForm(ISourceFileFormHost* host, bool isMainProgram,
                                           const QString& fileName, const QString& text,
                                           QWidget* parent)
    : QWidget(parent),
      isMainProgram(isMainProgram),
      fileName(fileName),
      diskPath(fileName),
      ui(new Ui_MobileSourceFileForm),
      host(host) {
    ui->setupUi(this);
    VornicTextEdit* edit = ui->sourceTextEdit;
    // Where the form's font is missing, another fixed-width one takes its place.
    QFont font = edit->font();
    font.setStyleHint(QFont::TypeWriter);
    edit->setFont(font);
    edit->setTabStopDistance(tabStopSpaces * QFontMetricsF(edit->font()).horizontalAdvance(' '));
    edit->host = this;
    highlighter = new VornicSyntaxHighlighter(edit->document(), host->compiler());
    // A long program's lines are coloured as they come into view.
    highlighter->isShown = [edit](const QTextBlock& block) { return edit->isShown(block); };
    edit->highlighter = highlighter;
    edit->setPlainText(text);
    edit->setCompleter(host->completer());
    edit->document()->setModified(false);
    notifyChanges = true;
}

MobileSourceFileForm::~MobileSourceFileForm() {
    notifyChanges = false;
    ui->sourceTextEdit->highlighter = nullptr;
    delete highlighter;
    delete ui;
}

QString MobileSourceFileForm::title() const {
    QString title = fileName.isEmpty()
                        ? QString("unnamed")
                        : fromStdStringPath(relativeToCurrentDirectory(toStdStringPath(fileName)));
    if (isModified()) title += "*";
    return title;
}

QString MobileSourceFileForm::text() const { return ui->sourceTextEdit->toPlainText(); }

// ---- find and replace ----

namespace {
QTextDocument::FindFlags findFlags(bool matchCase, bool wholeWords) {
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords) flags |= QTextDocument::FindWholeWords;
    return flags;
}
}  // namespace

bool MobileSourceFileForm::find(const QString& text, bool matchCase, bool wholeWords) {
    return findWithWrap(text, findFlags(matchCase, wholeWords));
}

bool MobileSourceFileForm::findWithWrap(const QString& text, QTextDocument::FindFlags flags) {
    VornicTextEdit* edit = ui->sourceTextEdit;
    if (edit->find(text, flags)) return true;
    QTextCursor remembered = edit->textCursor();
    edit->moveCursor(QTextCursor::Start);
    if (edit->find(text, flags)) return true;
    edit->setTextCursor(remembered);
    return false;
}

bool MobileSourceFileForm::selectionIsMatch(const QString& search,
                                            QTextDocument::FindFlags flags) const {
    const QTextCursor selected = ui->sourceTextEdit->textCursor();
    if (!selected.hasSelection() || search.isEmpty()) return false;
    const QTextCursor found =
        ui->sourceTextEdit->document()->find(search, selected.selectionStart(), flags);
    return !found.isNull() && found.selectionStart() == selected.selectionStart() &&
           found.selectionEnd() == selected.selectionEnd();
}

void MobileSourceFileForm::findAndReplace(const QString& search, const QString& replacement,
                                          bool replaceAll, bool matchCase, bool wholeWords) {
    VornicTextEdit* edit = ui->sourceTextEdit;
    // A running or paused program's text stays as it was compiled; cursor edits would not
    // ask the read-only flag.
    if (edit->isReadOnly()) return;
    QTextDocument::FindFlags flags = findFlags(matchCase, wholeWords);
    QTextCursor block = edit->textCursor();
    block.beginEditBlock();
    if (!replaceAll) {
        // The match that Find selected is the one replaced; the next one is then selected, so
        // Replace again goes on through the text.
        if (selectionIsMatch(search, flags)) {
            QTextCursor cursor = edit->textCursor();
            cursor.insertText(replacement);
            edit->setTextCursor(cursor);
            findWithWrap(search, flags);
        } else if (findWithWrap(search, flags)) {
            edit->textCursor().insertText(replacement);
        }
    } else if (!search.isEmpty()) {
        QTextCursor at(edit->document());
        for (;;) {
            QTextCursor found = edit->document()->find(search, at, flags);
            if (found.isNull()) break;
            found.insertText(replacement);
            at = found;  // after the replacement
            edit->setTextCursor(found);
        }
    }
    block.endEditBlock();
}

bool MobileSourceFileForm::isModified() const {
    return ui->sourceTextEdit->document()->isModified();
}

int MobileSourceFileForm::currentLine() const {
    return ui->sourceTextEdit->textCursor().blockNumber();
}

void MobileSourceFileForm::gotoLine(int line, int column) {
    VornicTextEdit* edit = ui->sourceTextEdit;
    edit->setFocus();
    // The line is looked up in the document's block table: moving the cursor down line by
    // line would lay out every line it passes, minutes in a million-line program. Lines past
    // the end give the last line; columns past a line's end go on into the next lines.
    QTextDocument* document = edit->document();
    QTextBlock block = document->findBlockByNumber(std::max(line, 0));
    if (!block.isValid()) block = document->lastBlock();
    const int end = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.setPosition(std::min(block.position() + std::max(column, 0), end));
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}

void MobileSourceFileForm::setReadOnly(bool readOnly) {
    VornicTextEdit* edit = ui->sourceTextEdit;
    edit->setReadOnly(readOnly);
    // Read-only still lets the user select and copy while a program runs.
    if (readOnly)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MobileSourceFileForm::repaint() {
    ui->sourceTextEdit->viewport()->update();
    ui->sourceTextEdit->repaintMarks();
}

QString MobileSourceFileForm::addWatchAtCursor() const {
    QTextCursor cursor = ui->sourceTextEdit->textCursor();
    return VornicTextEdit::expressionAt(cursor.block().text(), cursor.positionInBlock());
}

void MobileSourceFileForm::addAction(QAction* action) { ui->sourceTextEdit->addAction(action); }

VornicTextEdit* MobileSourceFileForm::editor() const { return ui->sourceTextEdit; }

// ---- saving ----

bool MobileSourceFileForm::save() { return told(saveUntold()); }

bool MobileSourceFileForm::saveAs() { return told(saveAsUntold()); }

bool MobileSourceFileForm::saveOrSaveAs() { return told(saveOrSaveAsUntold()); }

MobileSourceFileForm::SaveOutcome MobileSourceFileForm::saveOrSaveAsUntold() {
    return fileName.isEmpty() ? saveAsUntold() : saveUntold();
}

bool MobileSourceFileForm::told(const SaveOutcome& outcome) {
    if (outcome.result == SaveOutcome::Failed)
        showCriticalBox(this, "Error", "Could not save file\n" + outcome.path + "\n" + outcome.reason);
    if (outcome.result == SaveOutcome::Saved && !outcome.notKept.isEmpty())
        showWarningBox(this, "Saved", "The file was saved\n" + outcome.path + "\n" + outcome.notKept);
    return outcome.result == SaveOutcome::Saved;
}

MobileSourceFileForm::SaveOutcome MobileSourceFileForm::saveUntold() {
    if (changedOnDisk() && !askYesNo(this, "File changed on disk",
                                     diskPath + " has been changed on disk. Overwrite it?"))
        return {SaveOutcome::Declined, diskPath, QString(), QString()};
    return writeTo(diskPath);
}

MobileSourceFileForm::SaveOutcome MobileSourceFileForm::writeTo(const QString& path) {
    QByteArray bytes;
    QTextStream stream(&bytes);
    // UTF-8 keeps every character typed; files load back by the same rule the compiler reads.
    // The text's own LF line ends are written as they are.
    stream.setCodec("UTF-8");
    if (isMainProgram) host->beforeSaveText(stream);
    stream << text();
    stream.flush();
    // A failed save leaves the file on disk as it was.
    QString notKept;
    const QString reason = writeFileReplacing(path, bytes, 0666, &notKept);
    if (!reason.isEmpty()) return {SaveOutcome::Failed, path, reason, QString()};
    diskStamp = platform::fileStamp(toStdStringPath(path));
    ui->sourceTextEdit->document()->setModified(false);
    host->onFormChanged();
    Q_EMIT saved(path);
    return {SaveOutcome::Saved, path, QString(), notKept};
}

// Only a file that is there can be overwritten: one deleted meanwhile is simply written again.
bool MobileSourceFileForm::changedOnDisk() const {
    platform::FileStamp now = platform::fileStamp(toStdStringPath(diskPath));
    return now.exists && now != diskStamp;
}

MobileSourceFileForm::SaveOutcome MobileSourceFileForm::saveAsUntold() {
    QString chosen = chooseSaveFile(this, "Save Vornic Program", diskPath, saveFilter);
    if (chosen.isEmpty()) return {SaveOutcome::Declined, chosen, QString(), QString()};
    // A failed write leaves the tab's file, title and modified state as they were.
    SaveOutcome outcome = writeTo(chosen);
    if (outcome.result != SaveOutcome::Saved) return outcome;
    fileName = chosen;
    diskPath = chosen;
    host->onFormSaved(isMainProgram);
    return outcome;
}

bool MobileSourceFileForm::confirmClose() {
    if (!isModified()) return true;
    switch (askYesNoCancel(this, "Unsaved changes", "Save your changes first?")) {
    case IdeAnswer::Yes: return saveOrSaveAs();
    case IdeAnswer::No: return true;
    default: return false;
    }
}

void MobileSourceFileForm::on_sourceTextEdit_textChanged() {
    if (notifyChanges) host->onFormChanged();
}

// ---- ITextEditHost ----

void MobileSourceFileForm::openOrSelectFile(QString path) { host->openOrSelectFile(path); }

bool MobileSourceFileForm::isBreakpoint(int line) { return host->isBreakpoint(fileName, line); }

std::vector<int> MobileSourceFileForm::breakpointLines() { return host->breakpointLines(fileName); }

void MobileSourceFileForm::toggleBreakpoint(int line) { host->toggleBreakpoint(fileName, line); }

bool MobileSourceFileForm::isCurrentExecutionLine(int line) {
    return host->isCurrentExecutionLine(fileName, line);
}

QString MobileSourceFileForm::evaluateMouseHint(QString expression, bool canCallFunctions) {
    return host->evaluateMouseHint(expression, canCallFunctions);
}

bool MobileSourceFileForm::isRunning() { return host->isRunning(); }

QString MobileSourceFileForm::functionSignatureHtml(QString name, int parameterIndex) {
    return host->functionSignatureHtml(name, parameterIndex);
}

bool MobileSourceFileForm::isAutocompleteEnabled() { return host->isAutocompleteEnabled(); }

bool MobileSourceFileForm::isFunctionSignatureEnabled() {
    return host->isFunctionSignatureEnabled();
}

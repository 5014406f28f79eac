// The program tab: its editor set up from the form, the title, and the editor's questions
// passed on to the main window.
#include "ide/mobilesourcefileform.h"

#include <QFontMetricsF>

#include "base/pathhelpers.h"
#include "base/qt/qtstrings.h"
#include "ide/isourcefileformhost.h"
#include "ide/vornictextedit.h"
#include "ui_mobilesourcefileform.h"

namespace {
constexpr int tabStopSpaces = 4;
}

MobileSourceFileForm::MobileSourceFileForm(ISourceFileFormHost* host, bool isMainProgram,
                                           const QString& fileName, const QString& text,
                                           QWidget* parent)
    : QWidget(parent),
      isMainProgram(isMainProgram),
      fileName(fileName),
      ui(new Ui_MobileSourceFileForm),
      host(host) {
    ui->setupUi(this);
    VornicTextEdit* edit = ui->sourceTextEdit;
    edit->setTabStopDistance(tabStopSpaces * QFontMetricsF(edit->font()).horizontalAdvance(' '));
    edit->host = this;
    edit->setPlainText(text);
    edit->setCompleter(host->completer());
    edit->document()->setModified(false);
    notifyChanges = true;
}

MobileSourceFileForm::~MobileSourceFileForm() {
    notifyChanges = false;
    delete ui;
}

QString MobileSourceFileForm::title() const {
    QString title = fileName.isEmpty()
                        ? QString("unnamed")
                        : fromStdStringLatin1(relativeToCurrentDirectory(toStdStringLatin1(fileName)));
    if (isModified()) title += "*";
    return title;
}

QString MobileSourceFileForm::text() const { return ui->sourceTextEdit->toPlainText(); }

bool MobileSourceFileForm::isModified() const {
    return ui->sourceTextEdit->document()->isModified();
}

void MobileSourceFileForm::setReadOnly(bool readOnly) {
    VornicTextEdit* edit = ui->sourceTextEdit;
    edit->setReadOnly(readOnly);
    // Read-only still lets the user select and copy while a program runs.
    if (readOnly)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MobileSourceFileForm::repaint() { ui->sourceTextEdit->viewport()->update(); }

void MobileSourceFileForm::addAction(QAction* action) { ui->sourceTextEdit->addAction(action); }

VornicTextEdit* MobileSourceFileForm::editor() const { return ui->sourceTextEdit; }

void MobileSourceFileForm::on_sourceTextEdit_textChanged() {
    if (notifyChanges) host->onFormChanged();
}

// ---- ITextEditHost ----

void MobileSourceFileForm::openOrSelectFile(QString path) { host->openOrSelectFile(path); }

bool MobileSourceFileForm::isBreakpoint(int line) { return host->isBreakpoint(fileName, line); }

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

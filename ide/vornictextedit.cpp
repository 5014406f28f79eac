// The source editor's base: the host and the shared completer.
#include "ide/vornictextedit.h"

#include <QCompleter>

VornicTextEdit::VornicTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void VornicTextEdit::setCompleter(QCompleter* completer) {
    wordCompleter = completer;
    if (completer) completer->setWidget(this);
}

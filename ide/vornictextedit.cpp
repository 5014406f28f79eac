// The source editor's base: the host, the shared completer and the value hints under the
// mouse.
#include "ide/vornictextedit.h"

#include <QCompleter>
#include <QHelpEvent>
#include <QTextBlock>
#include <QToolTip>

#include "ide/itextedithost.h"

namespace {

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '#' || c == '$'; }

}  // namespace

VornicTextEdit::VornicTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void VornicTextEdit::setCompleter(QCompleter* completer) {
    wordCompleter = completer;
    if (completer) completer->setWidget(this);
}

// ---- value hints ----

QString VornicTextEdit::expressionAt(const QString& line, int column) {
    if (column < 0 || column >= line.size() || line[column] == ' ') return QString();
    int end = column + 1;
    while (end < line.size() && isNameCharacter(line[end])) ++end;
    int pos = column;
    while (pos >= 0) {
        QChar c = line[pos];
        if (isNameCharacter(c) || c == '.') {
            --pos;
        } else if (c == ')') {
            // Back over the bracketed group and any spaces before it.
            int depth = 0, open = pos;
            for (; open >= 0; --open) {
                if (line[open] == ')') ++depth;
                else if (line[open] == '(' && --depth == 0) break;
            }
            if (open < 0) break;
            pos = open - 1;
            while (pos >= 0 && line[pos] == ' ') --pos;
        } else {
            break;
        }
    }
    int start = pos + 1;
    while (start < end && line[start].unicode() <= 32) ++start;
    return line.mid(start, end - start);
}

bool VornicTextEdit::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QPlainTextEdit::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (!host || host->isRunning()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QPoint at = viewport()->mapFrom(this, help->pos());
    QTextCursor cursor = cursorForPosition(at);
    int column = cursor.positionInBlock();
    // The cursor lands between characters: the one under the mouse may be to its left.
    if (column > 0 && cursorRect(cursor).left() > at.x()) --column;
    QString expression = expressionAt(cursor.block().text(), column);
    if (expression.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QString value = host->evaluateMouseHint(expression, false);
    QToolTip::showText(help->globalPos(), "<p>" + (expression + ": " + value).toHtmlEscaped() + "</p>",
                       this);
    return true;
}

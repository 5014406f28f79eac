// The source editor of a program tab: a plain-text editor that asks its tab, through
// ITextEditHost, about everything beyond the text, and completes from the shared word list.
#pragma once

#include <QPlainTextEdit>

class ITextEditHost;
class QCompleter;

class VornicTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    ITextEditHost* host = nullptr;  // set by the tab form

    explicit VornicTextEdit(QWidget* parent = nullptr);

    // One completer serves every tab; the editor does not own it.
    void setCompleter(QCompleter* completer);
    QCompleter* completer() const { return wordCompleter; }

    // The expression at column of line: a name with its member accesses and bracketed
    // indexes to the left ("a.b(i + 1).c" on the c, "a" on the a); empty on a space or
    // outside the line.
    static QString expressionAt(const QString& line, int column);

protected:
    // Tool tips show the value of the expression under the mouse.
    bool event(QEvent* event) override;

private:
    QCompleter* wordCompleter = nullptr;
};

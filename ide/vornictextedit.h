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

private:
    QCompleter* wordCompleter = nullptr;
};

// The IDE's questions, error boxes and file dialogs, behind one seam that tests answer
// through (as base/qt/messagebox.h does for plain message boxes).
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class IdeDialogKind { Question, Critical, OpenFile, SaveFile };

struct IdeDialogRequest {
    IdeDialogKind kind;
    QString title;
    QString text;      // the question or error; for file dialogs the proposed file or folder
    QString filter;    // file dialogs only
};

enum class IdeAnswer { Yes, No, Cancel };

// Yes, No and Cancel, no default button.
IdeAnswer askYesNoCancel(QWidget* parent, const QString& title, const QString& text);
// A critical box with an OK button.
void showCriticalBox(QWidget* parent, const QString& title, const QString& text);
// The chosen file, or empty when the dialog was cancelled.
QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter);
QString chooseSaveFile(QWidget* parent, const QString& title, const QString& proposal,
                       const QString& filter);

// Test scaffolding: the hook answers in place of the dialog: "Yes", "No" or "Cancel" for
// questions, a path or "" for file dialogs; critical boxes ignore the answer. Without a hook
// and with VORNIC_HEADLESS_DIALOGS=1 each dialog is written to standard error as
// "DIALOG: <title>: <text>" and cancelled at once. An empty hook restores the dialogs.
using IdeDialogHook = std::function<QString(const IdeDialogRequest& request)>;
void setIdeDialogHook(IdeDialogHook hook);

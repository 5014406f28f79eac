// The system's questions, error boxes and file and folder choosers, behind one seam that
// tests answer through (as base/qt/messagebox.h does for plain message boxes).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class IdeDialogKind {
    Question,
    OkCancelQuestion,
    Choice,
    Critical,
    Warning,
    OpenFile,
    OpenFiles,
    SaveFile,
    Folder
};

struct IdeDialogRequest {
    IdeDialogKind kind;
    QString title;
    QString text;      // the question or error; for choosers the proposed file or folder
    QString filter;    // file choosers only
    QStringList choices;  // a choice's buttons, in order
};

enum class IdeAnswer { Yes, No, Cancel };

// Yes, No and Cancel, no default button.
IdeAnswer askYesNoCancel(QWidget* parent, const QString& title, const QString& text);
// Yes and No, No the default; true for Yes.
bool askYesNo(QWidget* parent, const QString& title, const QString& text);
// OK and Cancel; true for OK.
bool askOkCancel(QWidget* parent, const QString& title, const QString& text);
// A question answered by one of the buttons, named in order; the answer is the chosen one's
// index. The last button is the one that changes nothing: Escape and closing the box choose it.
int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);
// A critical box with an OK button.
void showCriticalBox(QWidget* parent, const QString& title, const QString& text);
// A warning box with an OK button: done, with something that could not be kept.
void showWarningBox(QWidget* parent, const QString& title, const QString& text);
// The chosen file or folder, or empty (no files) when the chooser was cancelled.
QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter);
QStringList chooseOpenFiles(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter);
QString chooseSaveFile(QWidget* parent, const QString& title, const QString& proposal,
                       const QString& filter);
// A folder chooser resolves symbolic links in the chosen path unless told to keep them.
QString chooseFolder(QWidget* parent, const QString& title, const QString& folder,
                     bool resolveLinks = true);

// Test scaffolding: the hook answers in place of the dialog: "Yes", "No" or "Cancel" for
// questions, "OK" or "Cancel" for OK/Cancel questions, a button's text for choices (another
// text: the last button), a path or "" for choosers (several files one a line); critical
// and warning boxes ignore the answer. Without a hook and with VORNIC_HEADLESS_DIALOGS=1
// each dialog is written to standard error as "DIALOG: <title>: <text>" and cancelled at
// once (a choice takes its last button). An empty hook restores the dialogs.
using IdeDialogHook = std::function<QString(const IdeDialogRequest& request)>;
void setIdeDialogHook(IdeDialogHook hook);

// Questions, error boxes and choosers, or the test hook in their place.
#include "base/qt/idedialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "base/qt/messagebox.h"

namespace {

// This is the one hook for every dialog kind in this file. When set, it wins over the headless
// switch; the default empty function lets the real dialogs show.
IdeDialogHook dialogHook;

// True when the dialog was answered without showing it; answer then holds the reply.
bool answeredWithoutDialog(const IdeDialogRequest& request, QString& answer) {
    // The hook is checked first, then the headless switch. Only when neither applies does a caller
    // open its real dialog.
    if (dialogHook) {
        answer = dialogHook(request);
        return true;
    }
    if (headlessDialogs()) {
        std::fprintf(stderr, "DIALOG: %s: %s\n", request.title.toUtf8().constData(),
                     request.text.toUtf8().constData());
        std::fflush(stderr);
        // Headless questions answer "Cancel". Every other kind gets an empty answer, which each
        // caller reads as its cancel: askChoice maps it to the last button, and the choosers
        // return an empty path or list.
        bool question = request.kind == IdeDialogKind::Question ||
                        request.kind == IdeDialogKind::OkCancelQuestion;
        answer = question ? QString("Cancel") : QString();
        return true;
    }
    return false;
}

}  // namespace

void setIdeDialogHook(IdeDialogHook hook) { dialogHook = std::move(hook); }

IdeAnswer askYesNoCancel(QWidget* parent, const QString& title, const QString& text) {
    QString answer;
    if (answeredWithoutDialog({IdeDialogKind::Question, title, text, QString(), {}}, answer))
        return answer == "Yes" ? IdeAnswer::Yes : answer == "No" ? IdeAnswer::No : IdeAnswer::Cancel;
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::NoButton);
    switch (box.exec()) {
    case QMessageBox::Yes: return IdeAnswer::Yes;
    case QMessageBox::No: return IdeAnswer::No;
    // Escape, closing the box, or any result other than Yes or No ends here as Cancel.
    default: return IdeAnswer::Cancel;
    }
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text) {
    QString answer;
    // Only an exact "Yes" from the hook gives true; "No", "Cancel" or anything else gives false.
    if (answeredWithoutDialog({IdeDialogKind::Question, title, text, QString(), {}}, answer))
        return answer == "Yes";
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool askOkCancel(QWidget* parent, const QString& title, const QString& text) {
    QString answer;
    // Only an exact "OK" counts; "Ok" or "Cancel" returns false.
    if (answeredWithoutDialog({IdeDialogKind::OkCancelQuestion, title, text, QString(), {}}, answer))
        return answer == "OK";
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

int askChoice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
    // With an empty button list, last is -1, and every path below then returns -1.
    const int last = int(buttons.size()) - 1;
    QString answer;
    if (answeredWithoutDialog({IdeDialogKind::Choice, title, text, QString(), buttons}, answer)) {
        // The hook's text is matched exactly against the buttons, and the first of duplicate texts
        // wins. For example, with {"Save", "Discard", "Cancel"}, "Discard" gives 1, while "Keep"
        // or "" falls back to 2.
        const int chosen = int(buttons.indexOf(answer));
        return chosen >= 0 ? chosen : last;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    // The last button takes the reject role and all the others take the accept role, so the
    // refusing button is marked as such.
    for (int i = 0; i <= last; ++i)
        added.append(box.addButton(buttons[i], i == last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    // The guard keeps an empty list from indexing added at -1.
    if (last >= 0) box.setEscapeButton(added[last]);
    box.exec();
    // If the clicked button is not one of those added here, the result falls back to the last
    // index.
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen >= 0 ? chosen : last;
}

void showCriticalBox(QWidget* parent, const QString& title, const QString& text) {
    QString answer;
    // The hook's answer is ignored, since a critical box has nothing to choose.
    if (answeredWithoutDialog({IdeDialogKind::Critical, title, text, QString(), {}}, answer)) return;
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

void showWarningBox(QWidget* parent, const QString& title, const QString& text) {
    QString answer;
    if (answeredWithoutDialog({IdeDialogKind::Warning, title, text, QString(), {}}, answer)) return;
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter) {
    QString answer;
    if (answeredWithoutDialog({IdeDialogKind::OpenFile, title, folder, filter, {}}, answer))
        return answer;
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QStringList chooseOpenFiles(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) {
    QString answer;
    if (answeredWithoutDialog({IdeDialogKind::OpenFiles, title, folder, filter, {}}, answer))
        return answer.split('\n', Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

QString chooseSaveFile(QWidget* parent, const QString& title, const QString& proposal,
                       const QString& filter) {
    QString answer;
    // The proposed file travels in the request's text field, as the folder does for the other
    // choosers.
    if (answeredWithoutDialog({IdeDialogKind::SaveFile, title, proposal, filter, {}}, answer))
        return answer;
    return QFileDialog::getSaveFileName(parent, title, proposal, filter);
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& folder, bool resolveLinks) {
    QString answer;
    if (answeredWithoutDialog({IdeDialogKind::Folder, title, folder, QString(), {}}, answer))
        return answer;
    // Only folders are ever shown. Link resolution is turned off only when the caller asks to keep
    // links.
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    if (!resolveLinks) options |= QFileDialog::DontResolveSymlinks;
    return QFileDialog::getExistingDirectory(parent, title, folder, options);
}

// The watch expression's input dialog, or the test hook in its place.
#include "ide/watchdialog.h"

#include <QInputDialog>
#include <QLineEdit>
#include <cstdio>

#include "base/qt/messagebox.h"

namespace {
// Installed by setWatchDialogHook; while it is non-empty, it answers every askWatchExpression
// call.
WatchDialogHook watchDialogHook;
}

void setWatchDialogHook(WatchDialogHook hook) { watchDialogHook = std::move(hook); }

std::optional<QString> askWatchExpression(QWidget* parent, const QString& title,
                                          const QString& text) {
    // Checked before headless mode, so a test's answer wins even when headless dialogs are on.
    if (watchDialogHook) return watchDialogHook(title, text);
    if (headlessDialogs()) {
        std::fprintf(stderr, "DIALOG: %s: %s\n", title.toUtf8().constData(),
                     text.toUtf8().constData());
        std::fflush(stderr);
        return std::nullopt;
    }
    bool ok = false;
    // The proposed text starts in the field, ready to edit.
    QString entered =
        QInputDialog::getText(parent, title, "Expression to watch:", QLineEdit::Normal, text, &ok);
    // Cancel gives nothing, but accepting an empty field gives an empty string.
    if (!ok) return std::nullopt;
    return entered;
}

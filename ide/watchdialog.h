// The dialog that asks for a watch expression, behind a seam that tests answer through (as
// the message boxes and the IDE's other dialogs do).
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The text entered, or nothing when the dialog was cancelled. Any text is accepted.
std::optional<QString> askWatchExpression(QWidget* parent, const QString& title,
                                          const QString& text);

// Test scaffolding: the hook answers in place of the dialog, given its title and proposed
// text. Without a hook and with VORNIC_HEADLESS_DIALOGS=1 the dialog is written to standard
// error as "DIALOG: <title>: <text>" and cancelled at once. An empty hook restores the dialog.
using WatchDialogHook =
    std::function<std::optional<QString>(const QString& title, const QString& text)>;
void setWatchDialogHook(WatchDialogHook hook);

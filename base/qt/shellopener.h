// The desktop shell: opening folders and local pages with the user's file manager or browser.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a URL with the desktop's handler for it; false when nothing could open it.
bool openWithShell(const QUrl& url);

// Shows a path in the file manager: a folder opens itself; a file opens its folder (the
// file itself cannot be selected portably).
void showInExplorer(const QString& path);

// Test scaffolding: receives every URL instead of the shell. An empty hook restores it.
using ShellOpenHook = std::function<bool(const QUrl& url)>;
void setShellOpenHook(ShellOpenHook hook);

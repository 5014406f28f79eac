// The desktop shell: opening folders and local pages with the user's file manager or browser,
// and starting built programs on their own.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a URL with the desktop's handler for it; false when nothing could open it.
bool openWithShell(const QUrl& url);

// Shows a path in the file manager: a folder opens itself; a file opens its folder (the
// file itself cannot be selected portably).
void showInExplorer(const QString& path);

// Starts a program detached, without arguments, in the working folder; false when it could
// not be started.
bool startDetached(const QString& program, const QString& workingFolder);

// Test scaffolding: each hook receives the calls instead of the shell (the URL, the path
// shown, the program and its folder). An empty hook restores the shell.
using ShellOpenHook = std::function<bool(const QUrl& url)>;
void setShellOpenHook(ShellOpenHook hook);
using ShowInExplorerHook = std::function<void(const QString& path)>;
void setShowInExplorerHook(ShowInExplorerHook hook);
using StartDetachedHook = std::function<bool(const QString& program, const QString& workingFolder)>;
void setStartDetachedHook(StartDetachedHook hook);

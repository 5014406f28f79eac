// The desktop shell: opening folders and local pages with the user's file manager or browser,
// and starting built programs on their own.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Opens a URL with the desktop's handler for it (xdg-open, started as startDetached starts a
// program; without it, Qt's choice); false when nothing could open it.
bool openWithShell(const QUrl& url);

// Shows a path in the file manager: a folder opens itself; a file opens its folder (the
// file itself cannot be selected portably).
void showInExplorer(const QString& path);

// Starts a program detached in the working folder, each argument passed as one argument (no
// shell reads them), with the signals of a fresh process; false when it could not be started.
// A program name without a folder is looked for on PATH.
bool startDetached(const QString& program, const QString& workingFolder,
                   const QStringList& arguments = QStringList());

// Test scaffolding: each hook receives the calls instead of the shell (the URL, the path
// shown, the program, its folder and its arguments). An empty hook restores the shell.
using ShellOpenHook = std::function<bool(const QUrl& url)>;
void setShellOpenHook(ShellOpenHook hook);
using ShowInExplorerHook = std::function<void(const QString& path)>;
void setShowInExplorerHook(ShowInExplorerHook hook);
using StartDetachedHook = std::function<bool(const QString& program, const QString& workingFolder,
                                             const QStringList& arguments)>;
void setStartDetachedHook(StartDetachedHook hook);

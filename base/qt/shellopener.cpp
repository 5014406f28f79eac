// Shell opening through Qt's desktop services; no command line is ever built.
#include "base/qt/shellopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {
ShellOpenHook shellOpenHook;
ShowInExplorerHook showInExplorerHook;
StartDetachedHook startDetachedHook;
}  // namespace

void setShellOpenHook(ShellOpenHook hook) { shellOpenHook = std::move(hook); }
void setShowInExplorerHook(ShowInExplorerHook hook) { showInExplorerHook = std::move(hook); }
void setStartDetachedHook(StartDetachedHook hook) { startDetachedHook = std::move(hook); }

bool openWithShell(const QUrl& url) {
    if (shellOpenHook) return shellOpenHook(url);
    return QDesktopServices::openUrl(url);
}

void showInExplorer(const QString& path) {
    if (showInExplorerHook) {
        showInExplorerHook(path);
        return;
    }
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    openWithShell(QUrl::fromLocalFile(folder));
}

bool startDetached(const QString& program, const QString& workingFolder, const QStringList& arguments) {
    if (startDetachedHook) return startDetachedHook(program, workingFolder, arguments);
    return QProcess::startDetached(program, arguments, workingFolder);
}

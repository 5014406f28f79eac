// Shell opening through Qt's desktop services; no command line is ever built.
#include "base/qt/shellopener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
ShellOpenHook shellOpenHook;
}

void setShellOpenHook(ShellOpenHook hook) { shellOpenHook = std::move(hook); }

bool openWithShell(const QUrl& url) {
    if (shellOpenHook) return shellOpenHook(url);
    return QDesktopServices::openUrl(url);
}

void showInExplorer(const QString& path) {
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    openWithShell(QUrl::fromLocalFile(folder));
}

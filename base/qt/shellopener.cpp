// Shell opening through the desktop's opener, and detached starts; no command line is ever
// built.
#include "base/qt/shellopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <string>
#include <vector>

#include "base/qt/qtstrings.h"
#include "platform/linuxdetachedstart.h"

namespace {
ShellOpenHook shellOpenHook;
ShowInExplorerHook showInExplorerHook;
StartDetachedHook startDetachedHook;

// The program's file: a name without a folder is looked for on PATH, a relative path is taken
// from the working folder.
QString programFile(const QString& program, const QString& workingFolder) {
    if (!program.contains('/')) return QStandardPaths::findExecutable(program);
    return workingFolder.isEmpty() ? program : QDir(workingFolder).absoluteFilePath(program);
}

// With the signals of a fresh process: Qt's own detached start leaves SIGPIPE ignored in the
// program, and the program keeps what the IDE ignores.
bool startOnItsOwn(const QString& program, const QString& workingFolder, const QStringList& arguments) {
    const QString file = programFile(program, workingFolder);
    if (file.isEmpty()) return false;
    std::vector<std::string> argv{toStdStringPath(program)};
    for (const QString& argument : arguments) argv.push_back(toStdStringPath(argument));
    return platform::startOnItsOwn(toStdStringPath(file), argv,
                                   toStdStringPath(workingFolder)) == 0;
}

}  // namespace

void setShellOpenHook(ShellOpenHook hook) { shellOpenHook = std::move(hook); }
void setShowInExplorerHook(ShowInExplorerHook hook) { showInExplorerHook = std::move(hook); }
void setStartDetachedHook(StartDetachedHook hook) { startDetachedHook = std::move(hook); }

bool openWithShell(const QUrl& url) {
    if (shellOpenHook) return shellOpenHook(url);
    // The desktop's opener, as Qt would start it; without one, whatever Qt finds.
    if (!QStandardPaths::findExecutable("xdg-open").isEmpty())
        return startOnItsOwn("xdg-open", QString(), {QString::fromUtf8(url.toEncoded())});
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
    return startOnItsOwn(program, workingFolder, arguments);
}

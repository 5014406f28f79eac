// The application folder and paths below it.
#include "base/qt/applicationfolder.h"

#include <QCoreApplication>

#include "base/pathhelpers.h"
#include "base/qt/qtstrings.h"

QString applicationFolder() {
    QString folder = qEnvironmentVariable("VORNIC_APP_DIR");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

namespace {

// relative with '\' read as '/' and no leading '/', in the file system's bytes.
std::string slashedRelative(const QString& relative) {
    QString path = relative;
    path.replace('\\', '/');
    while (path.startsWith('/')) path.remove(0, 1);
    return toStdStringPath(path);
}

}  // namespace

// The application folder itself is taken as it is: a copy of it beside it that differs only
// in case is another installation, not a twin.
QString applicationFolderPath(const QString& relative) {
    return fromStdStringPath(
        resolveExistingPathBelow(toStdStringPath(applicationFolder()), slashedRelative(relative)));
}

QStringList applicationFolderPaths(const QString& relative) {
    QStringList paths;
    for (const std::string& path :
         resolveExistingPathsBelow(toStdStringPath(applicationFolder()), slashedRelative(relative)))
        paths << fromStdStringPath(path);
    return paths;
}

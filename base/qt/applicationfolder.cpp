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

// The application folder + relative, '\' read as '/'.
std::string belowApplicationFolder(const QString& relative) {
    QString path = relative;
    path.replace('\\', '/');
    while (path.startsWith('/')) path.remove(0, 1);
    return toStdStringLatin1(applicationFolder() + path);
}

}  // namespace

QString applicationFolderPath(const QString& relative) {
    return fromStdStringLatin1(resolveExistingPath(belowApplicationFolder(relative)));
}

QStringList applicationFolderPaths(const QString& relative) {
    QStringList paths;
    for (const std::string& path : resolveExistingPaths(belowApplicationFolder(relative)))
        paths << fromStdStringLatin1(path);
    return paths;
}

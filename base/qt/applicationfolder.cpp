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

QString applicationFolderPath(const QString& relative) {
    QString path = relative;
    path.replace('\\', '/');
    while (path.startsWith('/')) path.remove(0, 1);
    return fromStdStringLatin1(resolveExistingPath(toStdStringLatin1(applicationFolder() + path)));
}

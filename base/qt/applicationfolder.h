// The application folder: where the system finds "charset.png", the help pages, the sound
// module and the app builders' player templates.
#pragma once

#include <QString>
#include <QStringList>

// The executable's folder, or the folder that the environment variable VORNIC_APP_DIR names
// (tests and packaging); it ends in '/'.
QString applicationFolder();

// A path below the application folder: '\' is read as '/', and each path component of
// relative is matched exactly first, else case-insensitively, so "Standalone/Android" also
// finds "standalone/android"; the application folder's own path is taken as it is.
// Components that match nothing are kept as given.
QString applicationFolderPath(const QString& relative);
// Every path below the application folder that relative names so: twin folders below it whose
// names differ only in case each count, the exact spelling first. Empty when none exists.
QStringList applicationFolderPaths(const QString& relative);

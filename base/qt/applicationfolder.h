// The application folder: where the system finds "charset.png", the help pages, the sound
// module and the app builders' player templates.
#pragma once

#include <QString>

// The executable's folder, or the folder that the environment variable VORNIC_APP_DIR names
// (tests and packaging); it ends in '/'.
QString applicationFolder();

// A path below the application folder: '\' is read as '/', and each part is matched exactly
// first, else case-insensitively, so "Standalone/Android" also finds "standalone/android".
// Parts that match nothing are kept as given.
QString applicationFolderPath(const QString& relative);

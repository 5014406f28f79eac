// Special folders from the desktop's standard locations.
#include "base/qt/shellfolders.h"

#include <QStandardPaths>

#include "base/qt/qtstrings.h"

std::string specialFolderPath(int csidl) {
    // Only the two Documents identifiers are known; any other value gives an empty string.
    if (csidl != CSIDL_PERSONAL && csidl != CSIDL_COMMON_DOCUMENTS) return "";
    // Qt returns an empty path when it cannot determine the location, and the result is then empty
    // too.
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return toStdStringPath(path);
}

std::string documentsFolder(bool common) {
    return specialFolderPath(common ? CSIDL_COMMON_DOCUMENTS : CSIDL_PERSONAL);
}

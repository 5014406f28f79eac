// Interface string conversions.
#include "base/qt/qtstrings.h"

#include <QFile>

#include "base/debuglog.h"

std::string toStdStringLatin1(const QString& text) {
    QByteArray bytes = text.toLatin1();
    // The result is built from the C string, so it stops at the first NUL in the text.
    return std::string(bytes.constData());
}

QString fromStdStringLatin1(const std::string& text) {
    // The explicit size keeps embedded NULs in this direction.
    return QString::fromLatin1(text.data(), int(text.size()));
}

std::string toStdStringPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData());
}

QString fromStdStringPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

// Both overloads pass UTF-8 on, not the Latin-1 used by the text conversions above.
void debugOutput(const QString& text) { debugOutput(text.toStdString()); }

void debugOutputError(const QString& text) { debugOutputError(text.toStdString()); }

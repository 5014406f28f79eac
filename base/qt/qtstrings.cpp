// Interface string conversions.
#include "base/qt/qtstrings.h"

#include "base/debuglog.h"

std::string toStdStringLatin1(const QString& text) {
    QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData());
}

QString fromStdStringLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), int(text.size()));
}

void debugOutput(const QString& text) { debugOutput(text.toStdString()); }

void debugOutputError(const QString& text) { debugOutputError(text.toStdString()); }

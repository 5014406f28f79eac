// Windows' rules for a file or folder name.
#include "appbuild/windowsnames.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "appbuild/buildfiles.h"

namespace {

// Characters Windows keeps out of every name.
const QString forbiddenCharacters = "<>:\"|?*\\";

// The first of them in name; a null character when there is none.
QChar forbiddenCharacterIn(const QString& name) {
    for (QChar c : name)
        if (forbiddenCharacters.contains(c)) return c;
    return QChar();
}

// Names Windows keeps for devices, also with an extension ("nul.txt").
bool isDeviceName(const QString& name) {
    static const QRegularExpression device("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$",
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name.section('.', 0, 0)).hasMatch();
}

}  // namespace

bool isWindowsFileName(const QString& name) {
    return isPlainFileName(name) && forbiddenCharacterIn(name).isNull() &&
           !QFileInfo(name).completeBaseName().isEmpty();
}

QString whyWindowsCannotHold(const QString& name) {
    const QChar forbidden = forbiddenCharacterIn(name);
    if (!forbidden.isNull()) return QString("a Windows name may not hold '") + forbidden + "'";
    if (containsControlCharacter(name)) return "a Windows name may not hold a control character";
    if (isDeviceName(name)) return "\"" + name.section('.', 0, 0) + "\" names a device on Windows";
    if (name.endsWith('.') || name.endsWith(' ')) return "a Windows name may not end in a dot or a space";
    return QString();
}

QString whyWindowsCannotHoldPath(const QString& path) {
    for (const QString& part : path.split('/')) {
        const QString why = whyWindowsCannotHold(part);
        if (!why.isEmpty()) return why;
    }
    return QString();
}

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

// The device a name opens on Windows, or "": CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with
// COM and LPT also before the superscript digits 1 to 3, in any case, also with an extension
// ("nul.txt") and with spaces before the extension or the end ("CON .txt"), which Windows drops.
QString deviceIn(const QString& name) {
    static const QRegularExpression device(QString::fromUtf8("^(CON|PRN|AUX|NUL|(COM|LPT)[1-9\u00b9\u00b2\u00b3]) *$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString base = name.section('.', 0, 0);
    return device.match(base).hasMatch() ? base.trimmed() : QString();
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
    const QString device = deviceIn(name);
    if (!device.isEmpty()) return "\"" + device + "\" names a device on Windows";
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

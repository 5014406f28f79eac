// Reading and writing option files.
#include "appbuild/optionfile.h"

#include <QFile>
#include <QFileInfo>

#include "appbuild/assetlist.h"
#include "base/qt/filereplacing.h"

bool holdsLineBreak(const QString& text) {
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\n': case '\r': case '\v': case '\f': case 0x85: case 0x2028: case 0x2029: return true;
        default: break;
        }
    }
    return false;
}

bool OptionFileReader::open(const QString& path) {
    QFile file(path);
    // A FIFO or device would hold the dialog on its way to the screen.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    lines = QString::fromLocal8Bit(file.readAll()).split('\n');
    next = 0;
    return true;
}

QString OptionFileReader::text() {
    if (next >= lines.size()) return QString();
    QString line = lines[next++];
    // No value holds a CR (holdsLineBreak): one at the end is a line end written on Windows.
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

QString OptionFileReader::word() { return text().trimmed(); }

int OptionFileReader::number() { return word().toInt(); }

bool OptionFileReader::flag() { return word() == "true"; }

QStringList OptionFileReader::assetList() {
    QStringList keys;
    // A count past the file's end reads no further than the file: a crafted count costs nothing.
    for (int count = number(); count > 0 && next < lines.size(); --count) {
        QString key = lines[next++];
        if (key.endsWith('\r')) key.chop(1);
        key.replace('\\', '/');
        if (isAssetKey(key)) keys << key;
    }
    return keys;
}

void OptionFileWriter::list(const QStringList& items) {
    number(items.size());
    lines << items;
}

QString OptionFileWriter::save(const QString& path) const {
    QString content;
    for (int n = 0; n < lines.size(); ++n) {
        if (holdsLineBreak(lines[n])) return "line " + QString::number(n + 1) + " holds a line break";
        content += lines[n] + '\n';
    }
    return writeFileReplacing(path, content.toLocal8Bit());
}

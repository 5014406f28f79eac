// Reading and writing option files.
#include "appbuild/optionfile.h"

#include <QFile>

#include "appbuild/assetlist.h"

bool OptionFileReader::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    lines = QString::fromLocal8Bit(file.readAll()).split('\n');
    next = 0;
    return true;
}

QString OptionFileReader::text() { return next < lines.size() ? lines[next++].trimmed() : QString(); }

int OptionFileReader::number() { return text().toInt(); }

bool OptionFileReader::flag() { return text() == "true"; }

QStringList OptionFileReader::assetList() {
    QStringList keys;
    // A count past the file's end reads no further than the file: a crafted count costs nothing.
    for (int count = number(); count > 0 && next < lines.size(); --count) {
        QString key = text().replace('\\', '/');
        if (isAssetKey(key)) keys << key;
    }
    return keys;
}

void OptionFileWriter::list(const QStringList& items) {
    number(items.size());
    lines << items;
}

bool OptionFileWriter::save(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QString content;
    for (const QString& line : lines) content += line + '\n';
    file.write(content.toLocal8Bit());
    return true;
}

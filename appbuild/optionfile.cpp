// Reading and writing option files.
#include "appbuild/optionfile.h"

#include <QFile>
#include <QFileInfo>

#include "appbuild/assetlist.h"
#include "base/qt/filereplacing.h"

bool OptionFileReader::open(const QString& path) {
    QFile file(path);
    // A FIFO or device would hold the dialog on its way to the screen.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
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

QString OptionFileWriter::save(const QString& path) const {
    QString content;
    for (const QString& line : lines) content += line + '\n';
    return writeFileReplacing(path, content.toLocal8Bit());
}

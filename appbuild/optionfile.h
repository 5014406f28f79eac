// The builders' option files beside the program: text in the system's encoding, one value a
// line ended by a line feed, the version first; flags "true" or "false", numbers in decimal,
// lists as a count line followed by one line per item.
#pragma once

#include <QString>
#include <QStringList>

class OptionFileReader {
public:
    // False when the file is not a regular file or cannot be opened for reading.
    bool open(const QString& path);

    // Each read takes the next line trimmed of white space; past the end a line reads empty.
    QString text();
    int number();  // decimal; 0 when the line is not a number
    bool flag();   // true only for exactly "true"
    // A count line, then that many keys ('\' read as '/'); keys that leave the program's
    // folder (isAssetKey) are dropped.
    QStringList assetList();

private:
    QStringList lines;
    int next = 0;
};

class OptionFileWriter {
public:
    void text(const QString& line) { lines << line; }
    void number(int value) { lines << QString::number(value); }
    void flag(bool value) { lines << (value ? "true" : "false"); }
    void list(const QStringList& items);

    // Written over as base/qt/filereplacing.h does: why it could not be written, the file
    // then left as it was; empty when written.
    QString save(const QString& path) const;

private:
    QStringList lines;
};

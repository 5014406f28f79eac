// The builders' option files beside the program: text in the system's encoding, one value a
// line ended by a line feed, the version first; flags "true" or "false", numbers in decimal,
// lists as a count line followed by one line per item.
#pragma once

#include <QString>
#include <QStringList>

// A value with a line break in it cannot be one line of the file: LF, CR, VT, FF, NEL (U+0085)
// and the line and paragraph separators (U+2028, U+2029), all of which a line edit keeps and
// some reader of a text file ends a line at. Every field is refused with one before the file
// is written.
bool holdsLineBreak(const QString& text);

class OptionFileReader {
public:
    // False when the file is not a regular file or cannot be opened for reading.
    bool open(const QString& path);

    // Each read takes the next line (split at line feeds only, so no other break in a line
    // moves the fields after it); past the end a line reads empty. A text is read as written,
    // spaces at its ends kept, but for a CR at its end (a line end written on Windows), so a
    // value reads back as it was typed.
    QString text();
    // The line trimmed of white space: one of the file's own words ("release"), a number, a flag.
    QString word();
    int number();  // decimal; 0 when the line is not a number
    bool flag();   // true only for exactly "true"
    // A count line, then that many keys ('\' read as '/'), each as it stands but for a CR
    // at its end (a space there is a name's own); keys that leave the program's folder or
    // hold a line break (isAssetKey) are dropped.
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
    // then left as it was; empty when written. A line holding a line break is not written
    // (nor is the rest): "line N holds a line break".
    QString save(const QString& path) const;

private:
    QStringList lines;
};

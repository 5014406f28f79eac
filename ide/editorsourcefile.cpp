// Tab text split into lines for the preprocessor, and the tab looked up by file key.
#include "ide/editorsourcefile.h"

#include <QRegularExpression>

#include "base/pathhelpers.h"
#include "base/qt/qtstrings.h"
#include "ide/isourcefilehost.h"

EditorSourceFile::EditorSourceFile(std::string fileName, const QString& text)
    : name(std::move(fileName)) {
    static const QRegularExpression lineEnd("\n|\r\n|\r");
    lines = text.split(lineEnd);
}

std::string EditorSourceFile::getNextLine() {
    if (eof()) return std::string();
    return toStdStringLatin1(lines[nextLine++]);
}

ISourceFile* EditorSourceFileServer::openSourceFile(const std::string& name) {
    for (int i = 0; i < host.fileCount(); ++i) {
        std::string key = relativeToCurrentDirectory(toStdStringPath(host.fileName(i)));
        if (key == name) return new EditorSourceFile(key, host.fileText(i));
    }
    return nullptr;
}

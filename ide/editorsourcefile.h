// The open tabs as a source-file provider: the preprocessor reads a tab's text, not the file
// on disk, whenever a tab holds the file it asks for.
#pragma once

#include <QStringList>
#include <string>

#include "compiler/isourcefile.h"
#include "compiler/isourcefileserver.h"

class ISourceFileHost;

class EditorSourceFile final : public ISourceFile {
public:
    // CR LF, LF and CR each end a line.
    EditorSourceFile(std::string fileName, const QString& text);

    std::string getNextLine() override;   // Latin-1
    std::string filename() const override { return name; }
    int32_t lineNumber() const override { return nextLine; }
    bool eof() const override { return nextLine >= lines.size(); }
    void release() override { delete this; }

private:
    ~EditorSourceFile() = default;

    QStringList lines;
    int nextLine = 0;
    std::string name;
};

class EditorSourceFileServer final : public ISourceFileServer {
public:
    explicit EditorSourceFileServer(ISourceFileHost& host) : host(host) {}

    // name is a file key; the first tab whose file has that key answers.
    ISourceFile* openSourceFile(const std::string& name) override;

private:
    ISourceFileHost& host;
};

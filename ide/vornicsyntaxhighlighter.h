// Colours the BASIC text of one program tab, a line at a time, asking the compiler which
// words are reserved, operators, library functions or library constants.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class VelBasicCompiler;

class VornicSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // The compiler is asked, not owned; it outlives the document's tab.
    VornicSyntaxHighlighter(QTextDocument* document, const VelBasicCompiler& compiler);

protected:
    void highlightBlock(const QString& text) override;

private:
    const QTextCharFormat& wordFormat(const QString& word) const;

    const VelBasicCompiler& compiler;
    QTextCharFormat plainFormat, keywordFormat, functionFormat, constantFormat, numberFormat,
        stringFormat, commentFormat, includeFormat, includeFileFormat;
};

// Colours the BASIC text of one program tab, a line at a time, asking the compiler which
// words are reserved, operators, library functions or library constants.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <functional>

class VelBasicCompiler;

class VornicSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // The compiler is asked, not owned; it outlives the document's tab.
    VornicSyntaxHighlighter(QTextDocument* document, const VelBasicCompiler& compiler);

    // Whether the editor shows a line. While it is set, a line whose text arrived out of
    // sight (a whole program loaded at once) waits uncoloured until colourWaiting finds it
    // shown, so loading a long program costs what is shown. Lines already coloured are
    // coloured again at every change, shown or not. Unset, every line is coloured at once.
    std::function<bool(const QTextBlock&)> isShown;
    // Colours the waiting lines from first to last; the editor passes the lines it shows.
    void colourWaiting(QTextBlock first, const QTextBlock& last);

protected:
    void highlightBlock(const QString& text) override;

private:
    const QTextCharFormat& wordFormat(const QString& word) const;

    const VelBasicCompiler& compiler;
    QTextCharFormat plainFormat, keywordFormat, functionFormat, constantFormat, numberFormat,
        stringFormat, commentFormat, includeFormat, includeFileFormat;
};

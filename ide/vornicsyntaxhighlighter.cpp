// The highlighter's own one-line scan: include lines first, then words, numbers, strings,
// comments and single characters. It is not the compiler's tokenizer: a number's exponent
// and two-character operators are coloured as separate pieces.
#include "ide/vornicsyntaxhighlighter.h"

#include "base/qt/qtstrings.h"
#include "compiler/velbasiccompiler.h"

namespace {

constexpr int boldWeight = 75;
// Block states: a new line has the document's -1 until it is first coloured.
constexpr int waitingState = -1, colouredState = 0;

QTextCharFormat coloured(const QColor& colour) {
    QTextCharFormat f;
    f.setForeground(colour);
    return f;
}

// Only the first length characters are lowered, so the prefix must be passed in lower case:
// "INCLUDE a.bas" matches "include ", and a text shorter than the prefix never matches.
bool startsWithLowered(const QString& text, const char* prefix) {
    const int length = int(qstrlen(prefix));
    return text.size() >= length && text.left(length).toLower() == QLatin1String(prefix);
}

bool startsWord(QChar c) { return c.isLetter() || c == '_'; }

// ASCII digits, digits above 127, or a dot start a number, so ".5" is coloured as one number and a
// lone "." is coloured as a number too.
bool startsNumber(QChar c) {
    return (c >= '0' && c <= '9') || (c.unicode() > 127 && c.isDigit()) || c == '.';
}

}  // namespace

VornicSyntaxHighlighter::VornicSyntaxHighlighter(QTextDocument* document,
                                                 const VelBasicCompiler& compiler)
    : QSyntaxHighlighter(document), compiler(compiler) {
    const QColor navy(0x00, 0x00, 0x80), blue(0x00, 0x00, 0xFF), red(0xFF, 0x00, 0x00),
        darkGreen(0x00, 0x80, 0x00), commentColour(0x65, 0x7C, 0xA7), includeBackground(0xFF, 0xFF, 0xD0);
    plainFormat = coloured(navy);
    keywordFormat = coloured(blue);
    functionFormat = coloured(red);
    constantFormat = coloured(navy);
    constantFormat.setFontWeight(boldWeight);
    numberFormat = coloured(navy);
    numberFormat.setFontWeight(boldWeight);
    stringFormat = coloured(darkGreen);
    commentFormat = coloured(commentColour);
    commentFormat.setFontItalic(true);
    includeFormat = coloured(navy);
    includeFormat.setBackground(includeBackground);
    includeFileFormat = coloured(blue);
    includeFileFormat.setBackground(includeBackground);
    includeFileFormat.setFontUnderline(true);
}

// Stops at last or at the document's end. rehighlightBlock runs highlightBlock, which colours the
// line only if isShown accepts it; once coloured its state is colouredState, so later calls skip
// it.
void VornicSyntaxHighlighter::colourWaiting(QTextBlock first, const QTextBlock& last) {
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block.userState() == waitingState) rehighlightBlock(block);
        if (block == last) break;
    }
}

void VornicSyntaxHighlighter::highlightBlock(const QString& text) {
    // Returning before the state is set leaves the line at waitingState, so colourWaiting will
    // find it again.
    if (currentBlockState() == waitingState && isShown && !isShown(currentBlock())) return;
    // Set before the include test, so include lines count as coloured too.
    setCurrentBlockState(colouredState);

    // include <file> / includeblock <file>, the keyword in any case, at the line's start
    for (const char* prefix : {"include ", "includeblock "}) {
        if (startsWithLowered(text, prefix)) {
            const int length = int(qstrlen(prefix));
            setFormat(0, length, includeFormat);
            // The rest of the line, inner spaces included, takes the file format: "include
            // lib.bas" gives 0..8 the keyword format and 8..15 the file format. The return skips
            // the word scan.
            setFormat(length, text.size() - length, includeFileFormat);
            return;
        }
    }

    int pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos].toLower();
        // Spaces, tabs and control characters are passed over without a format of their own.
        if (c.unicode() <= 32) {
            ++pos;
            continue;
        }
        int end = pos + 1;
        if (startsWord(c)) {
            while (end < text.size() && (text[end].isLetter() || text[end].isDigit() || text[end] == '_'))
                ++end;
            // At most one type suffix joins the word: for "a$", end moves from 1 to 2, so the
            // suffix takes the word's colour.
            if (end < text.size() && (text[end] == '$' || text[end] == '%' || text[end] == '#')) ++end;
            setFormat(pos, end - pos, wordFormat(text.mid(pos, end - pos)));
        } else if (startsNumber(c)) {
            while (end < text.size() && (text[end].isNumber() || text[end] == '.')) ++end;
            setFormat(pos, end - pos, numberFormat);
        } else if (c == '"') {
            while (end < text.size() && text[end] != '"') ++end;
            // A string with no closing quote runs to the end of the line.
            if (end < text.size()) ++end;  // the closing quote
            setFormat(pos, end - pos, stringFormat);
        } else if (c == '\'') {
            // An apostrophe makes the rest of the line a comment, and setting pos to end ends the
            // loop.
            end = text.size();
            setFormat(pos, end - pos, commentFormat);
        } else {
            const bool isOperator = compiler.isOperator(toStdStringLatin1(QString(c)));
            // Any single character the compiler knows as an operator takes the keyword colour;
            // anything else is plain.
            setFormat(pos, 1, isOperator ? keywordFormat : plainFormat);
        }
        pos = end;
    }
}

const QTextCharFormat& VornicSyntaxHighlighter::wordFormat(const QString& word) const {
    // Lowered first so the lookup ignores case: "PRINT" and "print" get the same format. Reserved
    // words and operators are tested first, so a word that the compiler also knows as a function
    // or constant is coloured as a keyword.
    const std::string name = toStdStringLatin1(word.toLower());
    if (compiler.isReservedWord(name) || compiler.isOperator(name)) return keywordFormat;
    if (compiler.isFunctionName(name)) return functionFormat;
    if (compiler.isConstant(name)) return constantFormat;
    return plainFormat;
}

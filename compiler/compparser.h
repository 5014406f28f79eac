// The raw tokenizer: reads characters of the merged program (or of one text) and scans
// numbers, strings, names with type suffixes, symbols, line ends and DATA items. It knows
// nothing of the language's vocabulary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/comptoken.h"
#include "vm/haserrorstate.h"

class compParser : public HasErrorState {
public:
    std::vector<std::string> lines;  // the program, without line ends

    // Text mode reads text instead of lines; every token then reports (textLine, textColumn).
    bool textMode = false;
    std::string text;
    uint32_t textPosition = 0;
    int32_t textLine = 0, textColumn = 0;

    uint32_t line = 0;    // current line
    uint32_t column = 0;  // next character in it

    bool atEnd() const {
        return textMode ? textPosition >= text.size() : line >= lines.size();
    }
    // The character at the position, unmoved: 0 at the end; CR past a line's end, and for an
    // apostrophe outside a string, so a comment ends the line.
    char getChar(bool inString) const;
    void advance(char c);  // past a character getChar gave

    // Clears the error first, sets it on a bad token (which is still returned).
    compToken NextToken(bool skipEndOfLine, bool dataMode);
    // NextToken into token, whose text keeps its buffer.
    void readToken(compToken& token, bool skipEndOfLine, bool dataMode);
    // NextToken, then, without an error, the line and column put back.
    compToken PeekToken(bool skipEndOfLine, bool dataMode);

    std::string currentLineText() const;

private:
    void scanString(compToken& token);
    void scanNumber(compToken& token);
    void scanName(compToken& token);
    void scanSymbol(compToken& token);
    void scanDataItem(compToken& token);
};

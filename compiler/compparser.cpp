// Character reading and raw token scanning.
#include "compiler/compparser.h"

namespace {

constexpr char CR = '\r';

// Every byte up to and including space counts as blank, so tabs and control characters separate
// tokens.
bool isSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isComparison(char c) { return c == '<' || c == '=' || c == '>'; }
bool isSuffix(char c) { return c == '$' || c == '%' || c == '#' || c == '!'; }

// Whether ch continues a number whose text so far is text. A "." makes it REAL once; "0x"
// makes it hexadecimal, which takes no ".".
bool continuesNumber(const std::string& text, char ch, int32_t& type, bool& hex) {
    if (isDigit(ch)) return true;
    if (ch == '.' && type == VTP_INT && !hex) {
        type = VTP_REAL;
        return true;
    }
    if ((ch == 'x' || ch == 'X') && (text == "0" || text == "-0")) {
        hex = true;
        return true;
    }
    return hex && isHexLetter(ch);
}

bool endsInX(const std::string& text) { return !text.empty() && (text.back() == 'x' || text.back() == 'X'); }

}  // namespace

char compParser::getChar(bool inString) const {
    if (atEnd()) return 0;
    if (textMode) return text[textPosition];
    const std::string& current = lines[line];
    // Past a line's last character, the reader sees CR. A quote outside a string also reads as CR,
    // so advance moves to the next line and skips the rest as a comment.
    if (column >= current.size()) return CR;
    char c = current[column];
    return (c == '\'' && !inString) ? CR : c;
}

void compParser::advance(char c) {
    if (textMode) {
        ++textPosition;  // one text has no lines to move to
    } else if (c == CR) {
        ++line;
        column = 0;
    } else {
        ++column;
    }
}

std::string compParser::currentLineText() const { return line < lines.size() ? lines[line] : std::string(); }

// The line and column are restored only on success. After an error, the reader stays where
// scanning stopped.
compToken compParser::PeekToken(bool skipEndOfLine, bool dataMode) {
    uint32_t savedLine = line, savedColumn = column;
    compToken token = NextToken(skipEndOfLine, dataMode);
    if (!error) {
        line = savedLine;
        column = savedColumn;
    }
    return token;
}

compToken compParser::NextToken(bool skipEndOfLine, bool dataMode) {
    compToken token;
    readToken(token, skipEndOfLine, dataMode);
    return token;
}

void compParser::readToken(compToken& token, bool skipEndOfLine, bool dataMode) {
    error = false;
    token.text.clear();
    token.kind = TOKEN_SYMBOL;
    token.valueType = VTP_INT;
    // newLine is set when the token starts at column 0, or when skipped blanks cross into a new
    // line.
    token.newLine = column == 0;
    auto markPosition = [&] {
        token.line = textMode ? textLine : int32_t(line);
        token.column = textMode ? textColumn : int32_t(column);
    };
    markPosition();

    // At the end every call gives the symbol " ": statement loops and text-mode expressions
    // stop on it.
    char c = ' ';
    if (!atEnd()) {
        while (isSpace(c)) {
            // Without skipEndOfLine, a line end is a token of its own. Its CR has already been
            // consumed by advance.
            if (c == CR && !skipEndOfLine) {
                token.kind = TOKEN_EOL;
                return;
            }
            markPosition();
            c = getChar(false);
            advance(c);
            if (!textMode && column == 0) token.newLine = true;
            if (atEnd()) break;
        }
        if (c == 0 || c == CR) {
            token.kind = c == 0 ? TOKEN_EOF : TOKEN_EOL;
            return;
        }
    }

    token.text.push_back(c);
    // In data mode, a quote still starts a string, and ',' and ':' stay one-character symbols.
    // Anything else is read as one free-form item.
    if (dataMode && c != ' ') {
        if (c == '"') {
            token.text.clear();
            scanString(token);
        } else if (c != ',' && c != ':') {
            scanDataItem(token);
        }
        return;
    }
    if (c == '"') {
        token.text.clear();
        scanString(token);
    } else if (isDigit(c) || c == '.') {
        scanNumber(token);
    } else if (isLetter(c) || c == '_') {
        scanName(token);
    } else {
        scanSymbol(token);
    }
}

void compParser::scanString(compToken& token) {
    token.kind = TOKEN_CONSTANT;
    token.valueType = VTP_STRING;
    for (;;) {
        char c = getChar(true);
        if (c == '"') {
            advance(c);
            return;
        }
        if (c == CR || c == 0) {
            setError("Unterminated string");
            return;
        }
        token.text += c;
        advance(c);
    }
}

void compParser::scanNumber(compToken& token) {
    token.kind = TOKEN_CONSTANT;
    // A number that starts with '.' is REAL from the start, so a second '.' ends it. For example,
    // ".5.2" scans ".5" first.
    token.valueType = token.is('.') ? VTP_REAL : VTP_INT;
    bool hex = false;
    for (;;) {
        char c = getChar(false);
        if (!continuesNumber(token.text, c, token.valueType, hex)) break;
        token.text += c;
        advance(c);
    }
    // "0x" with no digit after it ends in x and is refused. "0x1f" is accepted.
    if (token.valueType == VTP_INT && endsInX(token.text))
        setError("'" + token.text + "' is not a valid number");
}

void compParser::scanName(compToken& token) {
    token.kind = TOKEN_NAME;
    for (;;) {
        char c = getChar(false);
        if (isLetter(c) || isDigit(c) || c == '_') {
            token.text += c;
            advance(c);
            continue;
        }
        // One suffix character ends a name. For example, "a$$" gives "a$" and then "$".
        if (isSuffix(c)) {
            token.text += c;
            advance(c);
        }
        return;
    }
}

void compParser::scanSymbol(compToken& token) {
    token.kind = TOKEN_SYMBOL;
    // A run of '<', '=' and '>' forms one token, such as "<=" or "<>". Every other symbol is a
    // single character.
    if (!isComparison(token.text[0])) return;
    for (char c = getChar(false); isComparison(c); c = getChar(false)) {
        token.text += c;
        advance(c);
    }
}

// A free-form DATA item: a number while it reads as one, else text up to the next
// separator, string or line end, with trailing blanks cut.
void compParser::scanDataItem(compToken& token) {
    token.kind = TOKEN_CONSTANT;
    char first = token.text[0];
    // '-' may start a number here, since "-5" in DATA is read as one item.
    bool numeric = first == '-' || first == '.' || isDigit(first);
    token.valueType = first == '.' ? VTP_REAL : numeric ? VTP_INT : VTP_STRING;
    bool hex = false, spaced = false;
    for (;;) {
        char c = getChar(false);
        if (c == CR || c == '\n' || c == 0 || c == ',' || c == ':' || c == '"') break;
        if (numeric) {
            if (isSpace(c)) {
                spaced = true;
            } else if (spaced || !continuesNumber(token.text, c, token.valueType, hex)) {
                numeric = false;
                token.valueType = VTP_STRING;
            }
        }
        token.text += c;
        advance(c);
    }
    while (!token.text.empty() && isSpace(token.text.back())) token.text.pop_back();
    // The same "0x" check as for ordinary numbers, applied only while the item is still a numeric
    // INT.
    if (numeric && token.valueType == VTP_INT && endsInX(token.text))
        setError("'" + token.text + "' is not a valid number");
}

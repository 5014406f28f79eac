// The JavaScript reader: strings, template literals with their ${ } nested, comments
// (HTML-like ones in classic scripts), and a '/' read as a regular expression or a division
// by what comes before it.
#include "appbuild/scriptreader.h"

#include <QChar>
#include <QStringList>

#include "appbuild/asciiclasses.h"

namespace {

// What previous holds after "=>".
constexpr uint arrow = 0x110000;

bool isLineEnd(uint c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }
bool isNameCharacter(uint c) {
    return isAsciiAlphanumeric(c) || c == '_' || c == '$' || c == '\\' || c == '#' || (c >= 0x80 && !QChar::isSpace(c));
}

}  // namespace

void ScriptReader::read(uint c) {
    switch (mode) {
    case Code:
        code(c);
        break;
    case SingleQuoted:
    case DoubleQuoted:
        if (backslashed(c)) break;  // a backslash before a line end continues the string
        if (c == (mode == SingleQuoted ? '\'' : '"')) {
            endLiteral();
        } else if (c == '\n' || c == '\r') {
            endLiteral();  // the line end leaves the string unclosed: the engine stops there
            lineStart = true;
        }
        break;
    case Template:
        if (backslashed(c)) {
            dollar = false;
            break;
        }
        if (c == '`') {
            endLiteral();
        } else if (c == '{' && dollar) {
            braces.append(Substitution);
            mode = Code;
            last = Operator;
        }
        dollar = c == '$';
        break;
    case LineComment:
        if (isLineEnd(c)) {
            mode = Code;
            lineStart = true;
        }
        break;
    case BlockComment:
        if (star && c == '/') mode = Code;
        if (isLineEnd(c)) lineStart = true;
        star = c == '*';
        break;
    case Regex:
    case RegexClass:
        if (backslashed(c)) break;
        if (mode == Regex && c == '[')
            mode = RegexClass;
        else if (mode == RegexClass && c == ']')
            mode = Regex;
        else if ((mode == Regex && c == '/') || isLineEnd(c))
            endLiteral();  // its flags read as a name after it: a '/' then divides
        break;
    }
}

void ScriptReader::code(uint c) {
    const bool afterSign = sign;
    sign = false;
    if (slash) {
        slash = false;
        if (c == '/' || c == '*') {
            mode = c == '/' ? LineComment : BlockComment;
            star = false;
            lineStart = slashAtLineStart;  // a comment is no token: "-->" may still open the line
            return;
        }
        if (regexMayStart()) {
            mode = Regex;
            read(c);
            return;
        }
        last = Operator;
        previous = '/';
    }
    if (isLineEnd(c) || QChar::isSpace(c)) {
        endName();
        recent.clear();
        if (isLineEnd(c)) lineStart = true;
        dashes = 0;
        return;
    }
    if (!module) {
        // "<!--" anywhere and "-->" at a line's start begin a comment to the line's end.
        if (c == '-' && (lineStart || dashes > 0)) {
            ++dashes;
        } else if (c == '>' && dashes >= 2) {
            mode = LineComment;
            dashes = 0;
            return;
        } else {
            dashes = 0;
        }
        if (c == '-' && recent.endsWith("<!-")) {
            mode = LineComment;
            return;
        }
    }
    const bool began = lineStart;
    lineStart = false;
    recent = (recent + QChar(c)).right(3);

    if (isNameCharacter(c)) {
        if (!inName) {
            inName = true;
            name.clear();
            last = isAsciiDigit(c) ? Literal : Name;
        }
        if (c < 0x10000) name += QChar(c);
        previous = c;
        return;
    }
    endName();
    switch (c) {
    case '\'': mode = SingleQuoted; break;
    case '"': mode = DoubleQuoted; break;
    case '`':
        mode = Template;
        dollar = false;
        break;
    case '/':
        slash = true;
        slashAtLineStart = began;
        break;
    case '+':
    case '-':
        // "i++ / 2" divides; "a + +b" and "a\n++b" (a new statement) hold no postfix.
        if (afterSign && previous == c) {
            last = Increment;
        } else {
            sign = !began && endsOperand();
            last = Operator;
        }
        break;
    case '(': {
        static const QStringList conditions = {"if", "while", "for", "with"};
        parens.append(last == Name && conditions.contains(name));
        last = Operator;
        break;
    }
    case ')':
        regexAfterLast = !parens.isEmpty() && parens.takeLast();
        last = CloseParen;
        break;
    case ']': last = CloseBracket; break;
    case '{': {
        // A block after a statement's end, a ')' or a name ("else", "try", a class's); an
        // object literal where an expression goes.
        const bool block = last == Start || last == StatementKeyword || last == Name || last == CloseParen ||
                           last == CloseBrace ||
                           (last == Operator && (previous == ';' || previous == '{' || previous == arrow));
        braces.append(block ? Block : Object);
        last = Operator;
        break;
    }
    case '}': {
        const Brace brace = braces.isEmpty() ? Block : braces.takeLast();
        if (brace == Substitution) {
            mode = Template;
            dollar = false;
            break;
        }
        regexAfterLast = brace == Block;
        last = CloseBrace;
        break;
    }
    default: last = Operator;
    }
    previous = c == '>' && previous == '=' ? arrow : c;
}

void ScriptReader::endName() {
    if (!inName) return;
    inName = false;
    if (last != Name) return;
    static const QStringList expressionKeywords = {"return", "typeof", "instanceof", "in", "of", "new",
                                                   "delete", "void", "throw", "case", "yield", "await",
                                                   "extends"};
    static const QStringList statementKeywords = {"else", "do", "try", "finally"};
    if (expressionKeywords.contains(name))
        last = ExpressionKeyword;
    else if (statementKeywords.contains(name))
        last = StatementKeyword;
}

bool ScriptReader::backslashed(uint c) {
    // A backslash, CR and LF are one line continuation.
    if (escapedCr) {
        escapedCr = false;
        if (c == '\n') return true;
    }
    if (escaped) {
        escaped = false;
        escapedCr = c == '\r';
        return true;
    }
    escaped = c == '\\';
    return escaped;
}

void ScriptReader::endLiteral() {
    mode = Code;
    last = Literal;
    previous = 0;
}

bool ScriptReader::regexMayStart() const {
    switch (last) {
    case Start:
    case Operator:
    case ExpressionKeyword:
    case StatementKeyword: return true;
    case CloseParen:
    case CloseBrace: return regexAfterLast;
    case Name:
    case Literal:
    case CloseBracket:
    case Increment: return false;
    }
    return false;
}

bool ScriptReader::endsOperand() const {
    switch (last) {
    case Name:
    case Literal:
    case CloseBracket: return true;
    case CloseParen: return !regexAfterLast;  // not the ')' of "if (...)"
    default: return false;
    }
}

PagePlace ScriptReader::place() const {
    if (mode == Code && !(slash && regexMayStart())) return {PageLayer::ScriptCode};
    return {PageLayer::ScriptString};
}

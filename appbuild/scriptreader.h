// A reader of JavaScript as the browser's engine tokenizes it, far enough to tell a string,
// template literal, comment or regular expression from code: a regular expression after
// "return" or an operator, a division after a name, a number, a closing bracket or a
// postfix "++" or "--".
#pragma once

#include <QString>
#include <QVector>

#include "appbuild/pageplace.h"

class ScriptReader : public PageContentReader {
public:
    // A module (and JSON) has no HTML-like comments ("<!--" and a line's "-->").
    explicit ScriptReader(bool module = false) : module(module) {}
    void read(uint c) override;
    PagePlace place() const override;

private:
    enum Mode { Code, SingleQuoted, DoubleQuoted, Template, LineComment, BlockComment, Regex, RegexClass };
    // The last token of code, as far as what may follow it: a '/' after an operator or a
    // keyword such as "return" begins a regular expression, after a name or literal divides.
    enum Token { Start, Operator, ExpressionKeyword, StatementKeyword, Name, Literal, CloseParen, CloseBracket,
                 CloseBrace, Increment };
    enum Brace { Block, Object, Substitution };

    void code(uint c);
    // In a string, template literal or regular expression: whether c is the backslash that
    // escapes the next character, or the character so escaped.
    bool backslashed(uint c);
    void endName();
    void endLiteral();
    bool regexMayStart() const;
    bool endsOperand() const;

    bool module;
    Mode mode = Code;
    bool escaped = false;       // after a backslash in a string, template or regular expression
    bool escapedCr = false;     // after a backslash and a CR there: an LF now ends the same line
    bool dollar = false;        // after a '$' in a template literal
    bool star = false;          // after a '*' in a block comment
    bool slash = false;         // a '/' in code whose meaning the next character decides
    bool slashAtLineStart = false;  // that '/' began its line: a comment it opens keeps that
    bool sign = false;          // a '+' or '-' just read after an operand on its line: doubled, postfix
    Token last = Start;
    bool regexAfterLast = false;  // for a ')' of "if (...)" and a '}' that closes a block
    QString name;               // the name being read, then the last one
    bool inName = false;
    uint previous = 0;          // the last character of code ("=>")
    QString recent;             // the code characters read since a space ("<!--")
    bool lineStart = true;      // nothing but spaces and comments since the line began
    int dashes = 0;             // '-' in a row from a line's start ("-->")
    QVector<bool> parens;       // for each open '(': whether a regular expression may follow its ')'
    QVector<Brace> braces;
};

// The page escapes, and a reader of the markup around a placeholder: a small HTML tokenizer
// with a JavaScript one for scripts, event handlers and javascript: URLs. Both follow the
// browser's rules far enough to tell text from attribute, string from code; a template
// they misread gets a value escaped for another place, still inert there.
#include "appbuild/webpageescapes.h"

#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QVector>

namespace {

bool isAsciiLetter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlphanumeric(QChar c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); }
bool isHtmlSpace(QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
QChar lowered(QChar c) { return c >= 'A' && c <= 'Z' ? QChar(c.unicode() - 'A' + 'a') : c; }

QString numericReference(uint codePoint) { return "&#" + QString::number(codePoint) + ";"; }

// An unquoted attribute value ends at a space and cannot hold quotes, = < > or `.
QString unquotedAttributeEscaped(const QString& text) {
    QString out;
    for (uint c : text.toUcs4())
        out += c < 0x80 && (isAsciiAlphanumeric(QChar(c)) || c == '.' || c == '_' || c == '-') ? QString(QChar(c))
                                                                                                : numericReference(c);
    return out;
}

// ---- JavaScript ----

class JavaScriptReader {
public:
    // Reads the character at i (and the next when they form one token); answers the index
    // after them.
    int step(const QString& s, int i);
    // Outside every string, comment and regular expression: a value there must be a string.
    bool inCode() const { return mode == Code; }

private:
    enum Mode { Code, SingleQuoted, DoubleQuoted, Template, LineComment, BlockComment, Regex, RegexClass };
    // After a name, number, closing bracket or string a '/' divides; elsewhere it opens a
    // regular expression (keywords such as "return" aside).
    bool regexMayStart() const {
        return last.isNull() || !(isAsciiAlphanumeric(last) || last == '_' || last == '$' || last == ')' ||
                                  last == ']' || last == '}' || last == '"');
    }

    Mode mode = Code;
    bool escaped = false;  // after a backslash in a string or regular expression
    QChar last;            // the last character of code that was not white space
    QVector<int> templateBraces;  // the braces open in each ${ } of the template literals
};

int JavaScriptReader::step(const QString& s, int i) {
    const QChar c = s[i];
    const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
    auto endOfString = [&] {
        mode = Code;
        last = '"';
    };
    switch (mode) {
    case Code:
        if (c == '\'') {
            mode = SingleQuoted;
        } else if (c == '"') {
            mode = DoubleQuoted;
        } else if (c == '`') {
            mode = Template;
        } else if (c == '/' && next == '/') {
            mode = LineComment;
            return i + 2;
        } else if (c == '/' && next == '*') {
            mode = BlockComment;
            return i + 2;
        } else if (c == '/' && regexMayStart()) {
            mode = Regex;
        } else if (c == '}' && !templateBraces.isEmpty() && templateBraces.last() == 0) {
            templateBraces.removeLast();
            mode = Template;
        } else if (!c.isSpace()) {
            if (!templateBraces.isEmpty() && c == '{') ++templateBraces.last();
            if (!templateBraces.isEmpty() && c == '}') --templateBraces.last();
            last = c;
        }
        break;
    case SingleQuoted:
    case DoubleQuoted:
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == (mode == SingleQuoted ? '\'' : '"') || c == '\n' || c == '\r')
            endOfString();
        break;
    case Template:
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '`') {
            endOfString();
        } else if (c == '$' && next == '{') {
            templateBraces.append(0);
            mode = Code;
            last = '(';
            return i + 2;
        }
        break;
    case LineComment:
        if (c == '\n' || c == '\r') mode = Code;
        break;
    case BlockComment:
        if (c == '*' && next == '/') {
            mode = Code;
            return i + 2;
        }
        break;
    case Regex:
    case RegexClass:
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (mode == Regex && c == '[') {
            mode = RegexClass;
        } else if (mode == RegexClass && c == ']') {
            mode = Regex;
        } else if ((mode == Regex && c == '/') || c == '\n' || c == '\r') {
            mode = Code;
            last = ')';
        }
        break;
    }
    return i + 1;
}

QString javaScriptValue(const QString& value, const JavaScriptReader& script) {
    return script.inCode() ? "\"" + javaScriptEscaped(value) + "\"" : javaScriptEscaped(value);
}

// ---- HTML ----

class PageReader {
public:
    // Reads the character at i (and those after it that belong to the same token); answers
    // the index after them.
    int step(const QString& s, int i);
    // A value put in at the place read so far, escaped for it.
    QString escaped(const QString& value) const;
    // Goes on as after a value put in: one more character of a name, value or operand.
    void afterValue();

private:
    enum State { Text, Comment, Declaration, TagName, InTag, AttributeName, AfterAttributeName, BeforeValue, Value,
                 Element };
    // What an attribute's value is read as.
    enum AttributeKind { PlainAttribute, UrlAttribute, ScriptAttribute, StyleAttribute, MarkupAttribute };
    // What an element's content is read as, up to its end tag (plain text never ends).
    enum ElementKind { ScriptElement, StyleElement, TextElement, RawTextElement, PlainTextElement };

    void endOfTag();
    void startValue();
    void valueCharacter(const QString& s, int& i);
    static AttributeKind kindOf(const QString& attribute);

    State state = Text;
    bool endTag = false;
    QString tagName, attributeName, valueSoFar;
    QChar quote;  // of the value being read; null when unquoted
    AttributeKind attributeKind = PlainAttribute;
    bool scriptUrl = false;  // a URL attribute's value that began "javascript:"
    ElementKind elementKind = TextElement;
    JavaScriptReader script;
};

PageReader::AttributeKind PageReader::kindOf(const QString& attribute) {
    static const QStringList urls = {"src",      "href",     "action", "formaction", "poster", "cite",   "background",
                                     "data",     "codebase", "longdesc", "manifest", "usemap", "icon",   "srcset",
                                     "ping",     "xlink:href", "lowsrc", "dynsrc",   "archive"};
    if (attribute.startsWith("on")) return ScriptAttribute;
    if (attribute == "style") return StyleAttribute;
    if (attribute == "srcdoc") return MarkupAttribute;
    return urls.contains(attribute) ? UrlAttribute : PlainAttribute;
}

void PageReader::endOfTag() {
    static const QMap<QString, ElementKind> elements = {
        {"script", ScriptElement},    {"style", StyleElement},       {"title", TextElement},
        {"textarea", TextElement},    {"xmp", RawTextElement},       {"iframe", RawTextElement},
        {"noembed", RawTextElement},  {"noframes", RawTextElement},  {"noscript", RawTextElement},
        {"plaintext", PlainTextElement},
    };
    state = Text;
    if (endTag || !elements.contains(tagName)) return;
    state = Element;
    elementKind = elements.value(tagName);
    script = JavaScriptReader();
}

void PageReader::startValue() {
    valueSoFar.clear();
    attributeKind = kindOf(attributeName);
    scriptUrl = false;
    script = JavaScriptReader();
}

void PageReader::valueCharacter(const QString& s, int& i) {
    valueSoFar += s[i];
    if (attributeKind == ScriptAttribute || scriptUrl) {
        i = script.step(s, i);
        return;
    }
    if (attributeKind == UrlAttribute && valueSoFar.trimmed().compare("javascript:", Qt::CaseInsensitive) == 0)
        scriptUrl = true;
    ++i;
}

int PageReader::step(const QString& s, int i) {
    const QChar c = s[i];
    const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
    switch (state) {
    case Text:
        if (c != '<') break;
        if (s.midRef(i, 4) == QLatin1String("<!--")) {
            state = Comment;
            return i + 4;
        }
        if (isAsciiLetter(next) || (next == '/' && i + 2 < s.size() && isAsciiLetter(s[i + 2]))) {
            state = TagName;
            endTag = next == '/';
            tagName.clear();
            return endTag ? i + 2 : i + 1;
        }
        if (next == '!' || next == '?') {
            state = Declaration;
            return i + 2;
        }
        break;
    case Comment:
        if (s.midRef(i, 3) == QLatin1String("-->")) {
            state = Text;
            return i + 3;
        }
        break;
    case Declaration:
        if (c == '>') state = Text;
        break;
    case TagName:
        if (isHtmlSpace(c) || c == '/')
            state = InTag;
        else if (c == '>')
            endOfTag();
        else
            tagName += lowered(c);
        break;
    case InTag:
    case AfterAttributeName:
        if (c == '>') {
            endOfTag();
        } else if (c == '=' && state == AfterAttributeName) {
            state = BeforeValue;
        } else if (c == '/') {
            state = InTag;
        } else if (!isHtmlSpace(c)) {
            state = AttributeName;
            attributeName = lowered(c);
        }
        break;
    case AttributeName:
        if (isHtmlSpace(c))
            state = AfterAttributeName;
        else if (c == '/')
            state = InTag;
        else if (c == '=')
            state = BeforeValue;
        else if (c == '>')
            endOfTag();
        else
            attributeName += lowered(c);
        break;
    case BeforeValue:
        if (isHtmlSpace(c)) break;
        if (c == '>') {
            endOfTag();
            break;
        }
        state = Value;
        startValue();
        if (c == '"' || c == '\'') {
            quote = c;
            break;
        }
        quote = QChar();
        valueCharacter(s, i);
        return i;
    case Value:
        if (quote.isNull() ? isHtmlSpace(c) : c == quote) {
            state = InTag;
        } else if (quote.isNull() && c == '>') {
            endOfTag();
        } else {
            valueCharacter(s, i);
            return i;
        }
        break;
    case Element:
        if (elementKind != PlainTextElement && c == '<' && next == '/' &&
            s.midRef(i + 2, tagName.size()).compare(tagName, Qt::CaseInsensitive) == 0) {
            const int after = i + 2 + tagName.size();
            if (after >= s.size() || isHtmlSpace(s[after]) || s[after] == '/' || s[after] == '>') {
                state = InTag;
                endTag = true;
                return after;
            }
        }
        if (elementKind == ScriptElement) return script.step(s, i);
        break;
    }
    return i + 1;
}

void PageReader::afterValue() {
    static const QString operand = "0";
    int i = 0;
    switch (state) {
    case InTag:
    case AfterAttributeName:
        state = AttributeName;
        attributeName.clear();
        break;
    case BeforeValue:
        state = Value;
        quote = QChar();
        startValue();
        valueCharacter(operand, i);
        break;
    case Value:
        valueCharacter(operand, i);
        break;
    case Element:
        if (elementKind == ScriptElement) script.step(operand, 0);
        break;
    default:
        break;
    }
}

QString PageReader::escaped(const QString& value) const {
    switch (state) {
    case Text:
    case Comment:
    case Declaration:
        return htmlEscaped(value);
    case TagName:
    case InTag:
    case AttributeName:
    case AfterAttributeName:
        return unquotedAttributeEscaped(value);
    case BeforeValue:
    case Value:
        break;
    case Element:
        switch (elementKind) {
        case ScriptElement: return javaScriptValue(value, script);
        case StyleElement: return cssEscaped(value);
        default: return htmlEscaped(value);
        }
    }
    // An attribute's value: escaped for what it is read as, then for the attribute.
    const AttributeKind kind = state == BeforeValue ? kindOf(attributeName) : attributeKind;
    QString inner;
    if (kind == ScriptAttribute || (kind == UrlAttribute && scriptUrl && state == Value))
        inner = javaScriptValue(value, state == Value ? script : JavaScriptReader());
    else if (kind == UrlAttribute)
        inner = urlEscaped(value);
    else if (kind == StyleAttribute)
        inner = cssEscaped(value);
    else if (kind == MarkupAttribute)
        inner = htmlEscaped(value);
    else
        inner = value;
    return state == Value && !quote.isNull() ? htmlEscaped(inner) : unquotedAttributeEscaped(inner);
}

}  // namespace

QString htmlEscaped(const QString& text) {
    QString out;
    for (uint c : text.toUcs4()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c < 0x20 || c >= 0x7f ? numericReference(c) : QString(QChar(c));
        }
    }
    return out;
}

QString javaScriptEscaped(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x80 && (isAsciiAlphanumeric(c) || c == ' ' || c == '_' || c == '.' || c == ',' || c == '-'))
            out += c;
        else
            out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    }
    return out;
}

QString urlEscaped(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString cssEscaped(const QString& text) {
    QString out;
    for (uint c : text.toUcs4())
        out += c < 0x80 && isAsciiAlphanumeric(QChar(c)) ? QString(QChar(c))
                                                         : QString("\\%1").arg(c, 6, 16, QChar('0'));
    return out;
}

QString replacedInPage(const QString& page, const QString& placeholder, const QString& value) {
    if (placeholder.isEmpty()) return page;
    QString out;
    PageReader reader;
    for (int i = 0; i < page.size();) {
        if (page.midRef(i, placeholder.size()) == placeholder) {
            out += reader.escaped(value);
            reader.afterValue();
            i += placeholder.size();
            continue;
        }
        const int next = reader.step(page, i);
        out += page.midRef(i, next - i);
        i = next;
    }
    return out;
}

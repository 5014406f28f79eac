// The page reader: the HTML tokenizer's states, the few decisions of the tree builder that
// change how the tokenizer goes on (which elements hold raw text, SVG and MathML content and
// where it ends), and the readers an attribute value, a script or a URL is handed to.
#include "appbuild/pagereader.h"

#include <QStringList>

#include "appbuild/asciiclasses.h"
#include "appbuild/scriptreader.h"

namespace {

bool isHtmlSpace(uint c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
QChar lowered(uint c) { return QChar(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// A part read as its own place throughout: a style sheet, or nothing but the layers around it.
class FixedPlace : public PageContentReader {
public:
    explicit FixedPlace(PagePlace place = {}) : fixed(std::move(place)) {}
    void read(uint) override {}
    PagePlace place() const override { return fixed; }

private:
    PagePlace fixed;
};

// The tags that end SVG and MathML content when they start inside it.
bool breaksOutOfForeignContent(const QString& name, const QMap<QString, QString>& attributes) {
    static const QStringList names = {
        "b", "big", "blockquote", "body", "br", "center", "code", "dd", "dl", "dt", "em", "embed", "h1", "h2", "h3",
        "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby",
        "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"};
    if (name == "font")
        return attributes.contains("color") || attributes.contains("face") || attributes.contains("size");
    return names.contains(name);
}

std::unique_ptr<PageContentReader> styleContent() { return std::make_unique<FixedPlace>(PagePlace{PageLayer::Css}); }

// The types a script element runs as JavaScript.
bool isJavaScriptType(const QString& type) {
    static const QStringList types = {
        "application/ecmascript", "application/javascript", "application/x-ecmascript", "application/x-javascript",
        "text/ecmascript",        "text/javascript",        "text/javascript1.0",       "text/javascript1.1",
        "text/javascript1.2",     "text/javascript1.3",     "text/javascript1.4",       "text/javascript1.5",
        "text/jscript",           "text/livescript",        "text/x-ecmascript",        "text/x-javascript"};
    return types.contains(type);
}

// The data: URL types a browser shows, or plays, but never runs as markup or script, unless a
// script element takes them as its source (it runs any type): plain text (also when no type
// is given), images other than SVG, sound, video and fonts.
bool isInertDataType(const QString& type) {
    return type.isEmpty() || type == "text/plain" || type.startsWith("audio/") || type.startsWith("video/") ||
           type.startsWith("font/") || (type.startsWith("image/") && type != "image/svg+xml");
}

// A URL as the browser reads it: its scheme, and after "javascript:" a script, after
// "data:text/html," (or another markup type) a document, after "data:text/javascript," (or
// another JavaScript type) a script, each percent-decoded. The string a javascript: URL
// gives back becomes the frame's document, so a string there is markup too; its code, and
// the content of a data: URL of any other type or in base64, may run in ways no reader here
// follows, except an inert type's outside a script element's source.
class UrlReader : public PageContentReader {
public:
    explicit UrlReader(bool scriptSource) : scriptSource(scriptSource) {}
    void read(uint c) override;
    PagePlace place() const override;

private:
    enum Phase { Scheme, DataType, Content, UnreadData, Other };
    void byte(uchar b);  // a percent-decoded byte
    void decoded(uint c);
    void flushBytes();

    const bool scriptSource;  // a script element's source, which runs whatever it is given
    Phase phase = Scheme;
    bool javaScript = false;  // the content is a javascript: URL's script
    QString scheme, dataType;
    std::unique_ptr<PageContentReader> inner;
    QString percent;    // a '%' and the hex digits after it
    QByteArray bytes;   // of a UTF-8 sequence not yet complete
};

void UrlReader::read(uint c) {
    if (c == '\t' || c == '\n' || c == '\r') return;  // the URL parser drops them anywhere
    switch (phase) {
    case Scheme:
        if (scheme.isEmpty() && c <= ' ') return;  // and leading controls and spaces
        if (c == ':' && !scheme.isEmpty()) {
            const QString name = scheme.toLower();
            if (name == "javascript") {
                inner = std::make_unique<ScriptReader>();
                javaScript = true;
                phase = Content;
            } else {
                phase = name == "data" ? DataType : Other;
            }
        } else if (isAsciiLetter(c) ||
                   (!scheme.isEmpty() && (isAsciiDigit(c) || c == '+' || c == '-' || c == '.'))) {
            scheme += QChar(c);
        } else {
            phase = Other;
        }
        break;
    case DataType:
        if (c == ',') {
            const QStringList parts = dataType.split(';');
            const QString type = parts.first().trimmed().toLower();
            const bool base64 = parts.size() > 1 && parts.last().trimmed().compare("base64", Qt::CaseInsensitive) == 0;
            static const QStringList markup = {"text/html", "application/xhtml+xml", "image/svg+xml", "text/xml",
                                               "application/xml"};
            if (!scriptSource && isInertDataType(type)) {
                phase = Other;  // the content is shown or played as it is: only the URL's escape
            } else if (base64) {
                phase = UnreadData;
            } else if (markup.contains(type)) {
                inner = std::make_unique<PageReader>();
                phase = Content;
            } else if (isJavaScriptType(type)) {
                inner = std::make_unique<ScriptReader>();
                phase = Content;
            } else {
                phase = UnreadData;
            }
        } else {
            dataType += QChar(c);
        }
        break;
    case Content:
        if (!percent.isEmpty()) {
            if (isHexDigit(c)) {
                percent += QChar(c);
                if (percent.size() == 3) byte(uchar(percent.mid(1).toUInt(nullptr, 16)));
                break;
            }
            // No escape: the '%' and a digit after it stay as they are.
            const QString text = percent;
            percent.clear();
            for (QChar t : text) decoded(t.unicode());
        }
        if (c == '%')
            percent = "%";
        else
            decoded(c);
        break;
    case UnreadData:
    case Other:
        break;
    }
}

PagePlace UrlReader::place() const {
    if (phase == UnreadData) return {PageLayer::Unknown};
    PagePlace place = inner ? inner->place() : PagePlace();
    if (javaScript && place == PagePlace{PageLayer::ScriptCode}) return {PageLayer::Unknown};
    if (javaScript && place == PagePlace{PageLayer::ScriptString}) place.prepend(PageLayer::HtmlText);
    place << PageLayer::Url;
    return place;
}

void UrlReader::byte(uchar b) {
    percent.clear();
    if (b < 0x80) {
        decoded(b);
        return;
    }
    // A new UTF-8 sequence begins at a byte that does not continue one.
    if (!bytes.isEmpty() && (b & 0xC0) != 0x80) flushBytes();
    bytes += char(b);
    const uchar lead = uchar(bytes[0]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (bytes.size() >= length) flushBytes();
}

void UrlReader::decoded(uint c) {
    flushBytes();
    inner->read(c);
}

void UrlReader::flushBytes() {
    if (bytes.isEmpty()) return;
    const QString text = QString::fromUtf8(bytes);
    bytes.clear();
    for (uint c : text.toUcs4()) inner->read(c);
}

}  // namespace

PageReader::PageReader() = default;
PageReader::~PageReader() = default;

void PageReader::read(const QString& text) {
    for (uint c : text.toUcs4()) read(c);
}

void PageReader::read(uint c) {
    if (reference.active()) {
        QVector<uint> decoded;
        const CharacterReference::Outcome outcome = reference.read(c, inAttributeValue(), decoded);
        for (uint d : decoded) {
            if (inAttributeValue())
                valueCharacter(d);
            else
                textCharacter(d);
        }
        if (outcome != CharacterReference::EndedBefore) return;
    }
    // A script reads its text as the tokenizer goes; what turns out to be the end tag comes
    // after the last place inside it.
    if (elementReader && inElementContent()) elementReader->read(c);
    while (step(c)) {
    }
}

bool PageReader::inAttributeValue() const {
    return state == AttributeValueDoubleQuoted || state == AttributeValueSingleQuoted ||
           state == AttributeValueUnquoted;
}

bool PageReader::inElementContent() const { return state >= Rcdata; }

void PageReader::textCharacter(uint c) {
    if (!frames.empty() && frames.back().text) frames.back().text->read(c);
}

bool PageReader::step(uint c) {
    if (state >= ScriptData) return scriptStep(c);
    if (state >= MarkupDeclarationOpen && state <= CdataEnd) return commentStep(c);
    if (state >= TagOpen && state <= SelfClosingStartTag) return tagStep(c);
    switch (state) {
    case Data:
        if (c == '&')
            reference.start();
        else if (c == '<')
            state = TagOpen;
        else
            textCharacter(c);
        return false;
    case Rcdata:
    case Rawtext:
        if (c == '<') {
            rawState = state;
            state = RawLessThan;
        }
        return false;
    case Plaintext:
        return false;
    case RawLessThan:
        if (c == '/') {
            buffer.clear();
            state = RawEndTagOpen;
            return false;
        }
        if (rawState == ScriptData && c == '!') {
            state = ScriptEscapeStart;
            return false;
        }
        state = rawState;
        return true;
    case RawEndTagOpen:
        state = isAsciiLetter(c) ? RawEndTagName : rawState;
        return true;
    case RawEndTagName:
        if (isAsciiLetter(c)) {
            buffer += lowered(c);
            return false;
        }
        if ((isHtmlSpace(c) || c == '/' || c == '>') && buffer == rawElement) {
            elementReader.reset();
            startTag(true);
            tagName = buffer;
            state = BeforeAttributeName;
            return true;
        }
        state = rawState;
        return true;
    default:
        return false;
    }
}

bool PageReader::tagStep(uint c) {
    switch (state) {
    case TagOpen:
        if (c == '!') {
            buffer.clear();
            state = MarkupDeclarationOpen;
            return false;
        }
        if (c == '/') {
            state = EndTagOpen;
            return false;
        }
        if (isAsciiLetter(c)) {
            startTag(false);
            state = TagName;
            return true;
        }
        if (c == '?') {
            state = BogusComment;
            return false;
        }
        textCharacter('<');
        state = Data;
        return true;
    case EndTagOpen:
        if (isAsciiLetter(c)) {
            startTag(true);
            state = TagName;
            return true;
        }
        state = c == '>' ? Data : BogusComment;
        return false;
    case TagName:
        if (isHtmlSpace(c))
            state = BeforeAttributeName;
        else if (c == '/')
            state = SelfClosingStartTag;
        else if (c == '>')
            tagEnded();
        else
            tagName += lowered(c);
        return false;
    case BeforeAttributeName:
        if (isHtmlSpace(c)) return false;
        if (c == '/' || c == '>') {
            state = AfterAttributeName;
            return true;
        }
        attributeName.clear();
        state = AttributeName;
        if (c != '=') return true;
        attributeName = "=";
        return false;
    case AttributeName:
        if (isHtmlSpace(c) || c == '/' || c == '>') {
            endAttributeName();
            state = AfterAttributeName;
            return true;
        }
        if (c == '=') {
            endAttributeName();
            startValue();
        } else {
            attributeName += lowered(c);
        }
        return false;
    case AfterAttributeName:
        if (isHtmlSpace(c)) return false;
        if (c == '/') {
            state = SelfClosingStartTag;
        } else if (c == '=') {
            startValue();
        } else if (c == '>') {
            tagEnded();
        } else {
            attributeName.clear();
            state = AttributeName;
            return true;
        }
        return false;
    case BeforeAttributeValue:
        if (isHtmlSpace(c)) return false;
        if (c == '"') {
            state = AttributeValueDoubleQuoted;
        } else if (c == '\'') {
            state = AttributeValueSingleQuoted;
        } else if (c == '>') {
            endValue();
            tagEnded();
        } else {
            state = AttributeValueUnquoted;
            return true;
        }
        return false;
    case AttributeValueDoubleQuoted:
    case AttributeValueSingleQuoted:
        if (c == (state == AttributeValueDoubleQuoted ? '"' : '\'')) {
            endValue();
            state = AfterAttributeValueQuoted;
        } else if (c == '&') {
            reference.start();
        } else {
            valueCharacter(c);
        }
        return false;
    case AttributeValueUnquoted:
        if (isHtmlSpace(c)) {
            endValue();
            state = BeforeAttributeName;
        } else if (c == '>') {
            endValue();
            tagEnded();
        } else if (c == '&') {
            reference.start();
        } else {
            valueCharacter(c);
        }
        return false;
    case AfterAttributeValueQuoted:
        if (isHtmlSpace(c)) {
            state = BeforeAttributeName;
        } else if (c == '/') {
            state = SelfClosingStartTag;
        } else if (c == '>') {
            tagEnded();
        } else {
            state = BeforeAttributeName;
            return true;
        }
        return false;
    case SelfClosingStartTag:
        if (c == '>') {
            selfClosing = true;
            tagEnded();
            return false;
        }
        state = BeforeAttributeName;
        return true;
    default:
        return false;
    }
}

bool PageReader::commentStep(uint c) {
    switch (state) {
    case MarkupDeclarationOpen: {
        buffer += QChar(c);
        const QString doctype = QStringLiteral("doctype");
        const QString cdata = QStringLiteral("[CDATA[");
        if (buffer == "--") {
            state = CommentStart;
        } else if (buffer.compare(doctype, Qt::CaseInsensitive) == 0) {
            state = Doctype;
        } else if (buffer == cdata && inForeignContent()) {
            state = Cdata;
        } else if (!QStringLiteral("--").startsWith(buffer) && !doctype.startsWith(buffer, Qt::CaseInsensitive) &&
                   !(inForeignContent() && cdata.startsWith(buffer))) {
            state = BogusComment;  // whose text is what was read, and a '>' ends it at once
            return true;
        }
        return false;
    }
    case BogusComment:
    case Doctype:  // every state of a DOCTYPE ends at a '>', also inside its quotes
        if (c == '>') state = Data;
        return false;
    case CommentStart:
    case CommentStartDash:
        if (c == '-') {
            state = state == CommentStart ? CommentStartDash : CommentEnd;
            return false;
        }
        if (c == '>') {  // "<!-->" and "<!--->" are whole comments
            state = Data;
            return false;
        }
        state = Comment;
        return true;
    case Comment:
        if (c == '-') state = CommentEndDash;
        return false;
    case CommentEndDash:
        if (c == '-') {
            state = CommentEnd;
            return false;
        }
        state = Comment;
        return true;
    case CommentEnd:
    case CommentEndBang:
        if (c == '>') {  // "-->", and "--!>" too
            state = Data;
        } else if (c == '-') {
            state = state == CommentEnd ? CommentEnd : CommentEndDash;
        } else if (c == '!' && state == CommentEnd) {
            state = CommentEndBang;
        } else {
            state = Comment;
            return true;
        }
        return false;
    case Cdata:
        if (c == ']')
            state = CdataBracket;
        else
            textCharacter(c);
        return false;
    case CdataBracket:
        if (c == ']') {
            state = CdataEnd;
            return false;
        }
        textCharacter(']');
        state = Cdata;
        return true;
    case CdataEnd:
        if (c == '>') {
            state = Data;
            return false;
        }
        textCharacter(']');
        if (c == ']') return false;
        textCharacter(']');
        state = Cdata;
        return true;
    default:
        return false;
    }
}

bool PageReader::scriptStep(uint c) {
    switch (state) {
    case ScriptData:
        if (c == '<') {
            rawState = ScriptData;
            state = RawLessThan;
        }
        return false;
    case ScriptEscapeStart:
    case ScriptEscapeStartDash:
        if (c == '-') {
            state = state == ScriptEscapeStart ? ScriptEscapeStartDash : ScriptEscapedDashDash;
            return false;
        }
        state = ScriptData;
        return true;
    case ScriptEscaped:
    case ScriptEscapedDash:
    case ScriptEscapedDashDash:
        escapedScriptStep(c, ScriptEscaped);
        return false;
    case ScriptEscapedLessThan:
        buffer.clear();
        if (c == '/') {
            rawState = ScriptEscaped;
            state = RawEndTagOpen;
            return false;
        }
        state = isAsciiLetter(c) ? ScriptDoubleEscapeStart : ScriptEscaped;
        return true;
    case ScriptDoubleEscapeStart:
    case ScriptDoubleEscapeEnd: {
        // "<script" inside an escaped script begins a double escape, "</script" ends it.
        const bool start = state == ScriptDoubleEscapeStart;
        if (isHtmlSpace(c) || c == '/' || c == '>') {
            state = (buffer == "script") == start ? ScriptDoubleEscaped : ScriptEscaped;
            return false;
        }
        if (isAsciiLetter(c)) {
            buffer += lowered(c);
            return false;
        }
        state = start ? ScriptEscaped : ScriptDoubleEscaped;
        return true;
    }
    case ScriptDoubleEscaped:
    case ScriptDoubleEscapedDash:
    case ScriptDoubleEscapedDashDash:
        escapedScriptStep(c, ScriptDoubleEscaped);
        return false;
    case ScriptDoubleEscapedLessThan:
        if (c == '/') {
            buffer.clear();
            state = ScriptDoubleEscapeEnd;
            return false;
        }
        state = ScriptDoubleEscaped;
        return true;
    default:
        return false;
    }
}

// Inside an escaped (or doubly escaped) script: "-->" ends the escape. Each escape's states
// follow each other: the escape, after a '-', after "--", after a '<'.
void PageReader::escapedScriptStep(uint c, State escaped) {
    const State dash = State(escaped + 1), dashDash = State(escaped + 2), lessThan = State(escaped + 3);
    if (c == '-')
        state = state == escaped ? dash : dashDash;
    else if (c == '<')
        state = lessThan;
    else if (c == '>' && state == dashDash)
        state = ScriptData;
    else
        state = escaped;
}

// ---- tags ----

void PageReader::startTag(bool end) {
    endTag = end;
    selfClosing = false;
    tagName.clear();
    attributes.clear();
}

void PageReader::endAttributeName() {
    // A second attribute of one name is dropped by the browser; its value is still read.
    duplicateAttribute = attributes.contains(attributeName);
    if (!duplicateAttribute) attributes.insert(attributeName, QString());
}

void PageReader::startValue() {
    attributeValue.clear();
    valueReader = valueContent();
    state = BeforeAttributeValue;
}

void PageReader::valueCharacter(uint c) {
    attributeValue += QString::fromUcs4(&c, 1);
    valueReader->read(c);
}

void PageReader::endValue() {
    if (!duplicateAttribute) attributes[attributeName] = attributeValue;
    valueReader.reset();
}

void PageReader::tagEnded() {
    state = Data;
    if (endTag)
        endTagEnded();
    else
        startTagEnded();
}

void PageReader::startTagEnded() {
    if (inForeignContent()) {
        if (!breaksOutOfForeignContent(tagName, attributes)) {
            if (!selfClosing) frames.push_back(foreignFrame());
            return;
        }
        while (inForeignContent()) frames.pop_back();
    }
    if (tagName == "svg" || tagName == "math") {
        if (!selfClosing) frames.push_back(foreignFrame());
        return;
    }
    startElementContent();
}

void PageReader::endTagEnded() {
    if (frames.empty()) return;
    if (frames.back().html) {
        if (frames.back().name == tagName) frames.pop_back();
        return;
    }
    if (tagName == "br" || tagName == "p") {
        while (inForeignContent()) frames.pop_back();
        return;
    }
    for (size_t i = frames.size(); i > 0 && !frames[i - 1].html; --i) {
        if (frames[i - 1].name == tagName) {
            frames.erase(frames.begin() + long(i - 1), frames.end());
            return;
        }
    }
}

PageReader::Frame PageReader::foreignFrame() const {
    const bool svg = tagName == "svg" || (tagName != "math" && !frames.empty() && frames.back().svg);
    static const QStringList svgIntegration = {"foreignobject", "desc", "title"};
    static const QStringList mathIntegration = {"mi", "mo", "mn", "ms", "mtext"};
    const QString encoding = attributes.value("encoding").toLower();
    const bool html = svg ? svgIntegration.contains(tagName)
                          : mathIntegration.contains(tagName) ||
                                (tagName == "annotation-xml" &&
                                 (encoding == "text/html" || encoding == "application/xhtml+xml"));
    std::unique_ptr<PageContentReader> text;
    if (svg && tagName == "script") text = std::make_unique<ScriptReader>();
    if (svg && tagName == "style") text = styleContent();
    return Frame{svg, tagName, html, std::move(text)};
}

void PageReader::startElementContent() {
    static const QStringList rcdata = {"title", "textarea"};
    static const QStringList rawtext = {"style", "xmp", "iframe", "noembed", "noframes", "noscript"};
    rawElement = tagName;
    if (tagName == "script") {
        state = ScriptData;
        elementReader = scriptContent();
    } else if (rcdata.contains(tagName)) {
        state = Rcdata;
    } else if (rawtext.contains(tagName)) {
        state = Rawtext;  // a <noscript> too: the page runs with scripts on
        if (tagName == "style") elementReader = styleContent();
    } else if (tagName == "plaintext") {
        state = Plaintext;
    }
}

// A script of a JavaScript type, a module or JSON is read as script; any other type is a
// data block, whose text is markup for the library that uses it.
std::unique_ptr<PageContentReader> PageReader::scriptContent() const {
    QString type = attributes.value("type");
    if (!attributes.contains("type") && !attributes.value("language").isEmpty())
        type = "text/" + attributes.value("language");
    type = type.trimmed().toLower();
    if (type.isEmpty() || isJavaScriptType(type)) return std::make_unique<ScriptReader>();
    const QString essence = type.section(';', 0, 0).trimmed();
    if (type == "module" || type == "importmap" || type == "speculationrules" || essence == "application/json" ||
        essence == "text/json" || essence.endsWith("+json"))
        return std::make_unique<ScriptReader>(true);
    return std::make_unique<PageReader>();
}

// An event handler is a script, a style a style sheet, an iframe's srcdoc a document, and
// the attributes that hold a URL are read as one.
std::unique_ptr<PageContentReader> PageReader::valueContent() const {
    static const QStringList urls = {"src", "href", "action", "formaction", "poster", "cite", "background", "data",
                                     "codebase", "longdesc", "manifest", "usemap", "icon", "srcset", "ping",
                                     "xlink:href", "lowsrc", "dynsrc", "archive"};
    if (attributeName.startsWith("on")) return std::make_unique<ScriptReader>();
    if (attributeName == "style") return styleContent();
    if (attributeName == "srcdoc" && tagName == "iframe") return std::make_unique<PageReader>();
    if (urls.contains(attributeName)) return std::make_unique<UrlReader>(tagName == "script");
    return std::make_unique<FixedPlace>();
}

// ---- places ----

PagePlace PageReader::place() const {
    PagePlace place;
    switch (state) {
    case Data:
        if (!frames.empty() && frames.back().text) place = frames.back().text->place();
        place << PageLayer::HtmlText;
        return place;
    case Cdata:
    case CdataBracket:
    case CdataEnd:
        // Raw text: what an SVG script reads as it is.
        if (!frames.empty() && frames.back().text) return frames.back().text->place();
        return {PageLayer::HtmlText};
    case TagOpen:
    case EndTagOpen:
    case TagName:
    case BeforeAttributeName:
    case AttributeName:
    case AfterAttributeName:
    case AfterAttributeValueQuoted:
    case SelfClosingStartTag:
        return {PageLayer::HtmlWord};
    case BeforeAttributeValue:
    case AttributeValueUnquoted:
        place = valueReader->place();
        place << PageLayer::HtmlWord;
        return place;
    case AttributeValueDoubleQuoted:
    case AttributeValueSingleQuoted:
        place = valueReader->place();
        place << PageLayer::HtmlText;
        return place;
    default:
        if (inElementContent() && elementReader) return elementReader->place();
        return {PageLayer::HtmlText};
    }
}

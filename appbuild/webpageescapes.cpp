// The page escapes, and the placeholders of a page filled through the page reader.
#include "appbuild/webpageescapes.h"

#include <memory>

#include "appbuild/asciiclasses.h"
#include "appbuild/pagereader.h"

namespace {

QString hex(uint value, int digits = 1) { return QString::number(value, 16).toUpper().rightJustified(digits, '0'); }

// Each of characters kept when it is an ASCII letter or digit (or the space, where kept),
// otherwise written by escape.
template <typename Characters, typename Escape>
QString escapedEach(const Characters& characters, bool keepSpace, Escape escape) {
    QString out;
    for (const auto c : characters) {
        const uint code = uint(c);
        out += isAsciiAlphanumeric(code) || (keepSpace && code == ' ') ? QString(QChar(code)) : escape(code);
    }
    return out;
}

QString numericReference(uint c) { return "&#x" + hex(c) + ";"; }

}  // namespace

QString htmlEscaped(const QString& text) { return escapedEach(text.toUcs4(), true, numericReference); }

QString htmlWordEscaped(const QString& text) { return escapedEach(text.toUcs4(), false, numericReference); }

QString javaScriptEscaped(const QString& text) {
    QVector<uint> units;
    for (QChar c : text) units.append(c.unicode());
    return escapedEach(units, true, [](uint c) { return "\\u" + hex(c, 4); });
}

QString urlEscaped(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return escapedEach(QVector<uchar>(bytes.begin(), bytes.end()), false, [](uint c) { return "%" + hex(c, 2); });
}

QString cssEscaped(const QString& text) {
    return escapedEach(text.toUcs4(), false, [](uint c) { return "\\" + hex(c) + " "; });
}

QString escapedFor(const PagePlace& place, const QString& value) {
    QString text = value;
    for (PageLayer layer : place) {
        switch (layer) {
        case PageLayer::HtmlText: text = htmlEscaped(text); break;
        case PageLayer::HtmlWord: text = htmlWordEscaped(text); break;
        case PageLayer::Url: text = urlEscaped(text); break;
        case PageLayer::ScriptString: text = javaScriptEscaped(text); break;
        case PageLayer::ScriptCode: text = "\"" + javaScriptEscaped(text) + "\""; break;
        case PageLayer::Css: text = cssEscaped(text); break;
        }
    }
    return text;
}

PlaceholderPut pagePlaceholderPut(const QStringList& texts) {
    // The reader reads what the browser will: the page as filled so far.
    const auto reader = std::make_shared<PageReader>();
    return [reader, texts](const QString& before, const QString& placeholder, const QString& value) {
        reader->read(before);
        const QString put = texts.contains(placeholder) ? escapedFor(reader->place(), value) : value;
        reader->read(put);
        return put;
    };
}

QString filledPage(const QString& page, const QMap<QString, QString>& placeholders, const QStringList& texts) {
    return placeholdersFilled(page, placeholders, pagePlaceholderPut(texts));
}

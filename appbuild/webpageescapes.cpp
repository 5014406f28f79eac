// The page escapes, and the placeholders of a page filled through the page reader.
#include "appbuild/webpageescapes.h"

#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "appbuild/asciiclasses.h"
#include "appbuild/pagereader.h"
#include "base/qt/qtstrings.h"

namespace {

// Upper-case hex, left-padded with zeros to at least digits and never cut: hex(0x3C) is "3C",
// hex(0xA, 4) is "000A", hex(0x1F600, 4) is "1F600".
QString hex(uint value, int digits = 1) { return QString::number(value, 16).toUpper().rightJustified(digits, '0'); }

// Each of characters kept when it is an ASCII letter or digit (or the space, where kept),
// otherwise written by escape.
template <typename Characters, typename Escape>
QString escapedEach(const Characters& characters, bool keepSpace, Escape escape) {
    QString out;
    for (const auto c : characters) {
        // Each element becomes a uint, so the same loop walks UCS-4 code points, UTF-16 units or
        // UTF-8 bytes, whichever the caller passes.
        const uint code = uint(c);
        // Only ASCII letters, digits and the space are kept, so QChar(code) never receives a value
        // wider than one UTF-16 unit.
        out += isAsciiAlphanumeric(code) || (keepSpace && code == ' ') ? QString(QChar(code)) : escape(code);
    }
    return out;
}

// '<' (0x3C) becomes "&#x3C;".
QString numericReference(uint c) { return "&#x" + hex(c) + ";"; }

// As an editor counts them: CR LF, CR and LF each end a line.
int lineBreaks(const QString& text) {
    int count = 0;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++count;
    return count;
}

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
    // é becomes its two UTF-8 bytes, "%C3%A9".
    return escapedEach(QVector<uchar>(bytes.begin(), bytes.end()), false, [](uint c) { return "%" + hex(c, 2); });
}

QString cssEscaped(const QString& text) {
    // "a b" becomes "a\20 b": the space after each escape ends it, so a following hex letter such
    // as 'b' is not read into the code.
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
        // The quotes go around text that is already escaped, so no quote in the value can close
        // this literal.
        case PageLayer::ScriptCode: text = "\"" + javaScriptEscaped(text) + "\""; break;
        case PageLayer::Css: text = cssEscaped(text); break;
        case PageLayer::Unknown: throw std::invalid_argument("No escape is sure of this place in the page");
        }
    }
    return text;
}

PlaceholderPut pagePlaceholderPut(const QStringList& texts, const QString& pageName) {
    // The reader reads what the browser will: the page as filled so far. The line is the
    // template's: values are not counted.
    struct Filling {
        PageReader reader;
        int line = 1;
    };
    // Shared, because the returned function is copied by value: every copy advances the same
    // reader and line count.
    const auto filling = std::make_shared<Filling>();
    return [filling, texts, pageName](const QString& before, const QString& placeholder, const QString& value) {
        filling->reader.read(before);
        filling->line += lineBreaks(before);
        QString put = value;
        // A placeholder not in texts goes in unescaped, but it is still read below, so the
        // reader's state matches the page.
        if (texts.contains(placeholder)) {
            const PagePlace place = filling->reader.place();
            if (place.contains(PageLayer::Unknown))
                throw std::runtime_error(toStdStringLatin1("The template puts " + placeholder +
                                                           " where the browser would run it: " + pageName +
                                                           " line " + QString::number(filling->line)));
            put = escapedFor(place, value);
        }
        // The value as placed is read too, so the next placeholder's place reflects any markup
        // this one added.
        filling->reader.read(put);
        return put;
    };
}

QString filledPage(const QString& page, const QMap<QString, QString>& placeholders, const QStringList& texts,
                   const QString& pageName) {
    return placeholdersFilled(page, placeholders, pagePlaceholderPut(texts, pageName));
}

void checkPagePlaces(const QString& file, const QMap<QString, QString>& placeholders, const QStringList& texts) {
    // The filled page is discarded; only the exception a refused place throws matters here.
    filledPage(placeholderFileText(file), placeholders, texts, QFileInfo(file).fileName());
}

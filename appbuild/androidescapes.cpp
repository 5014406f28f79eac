// The escapes, one for each reader.
#include "appbuild/androidescapes.h"

namespace {

// Each of the five XML metacharacters becomes an entity. With quotes false, ' and " pass through
// unchanged for a caller that has already backslashed them. Any '&' becomes "&amp;", including one
// a caller wrote, so this step must run last.
QString entitiesEscaped(const QString& text, bool quotes) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quotes ? "&quot;" : "\""; break;
        case '\'': out += quotes ? "&apos;" : "'"; break;
        default: out += c;
        }
    }
    return out;
}

// \uXXXX, read back as the character by the packaging tool and by Java's properties.
QString unicodeEscape(QChar c) { return QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0')); }

}  // namespace

QString xmlEscaped(const QString& text) { return entitiesEscaped(text, true); }

QString androidAttributeEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.category() == QChar::Other_Control) {
            out += unicodeEscape(c);
            continue;
        }
        // Only the first character can start a reference: "@x" gives "\@x" and "a@x" stays as it
        // is. "a\b" gives "a\\b".
        if (c == '\\' || (i == 0 && (c == '@' || c == '?'))) out += '\\';
        out += c;
    }
    // The entities come after the backslashes, so these reach the XML as plain characters. For
    // example, "<" becomes "&lt;".
    return entitiesEscaped(out, true);
}

QString androidStringEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool reference = i == 0 && (c == '@' || c == '?');
        const bool spaceKept = c == ' ' && (i == 0 || i == text.size() - 1 || text[i - 1] == ' ');
        if (c == '%' || spaceKept || c.category() == QChar::Other_Control) {
            out += unicodeEscape(c);
            continue;
        }
        // "it's" gives "it\'s". A '@' or '?' after the first character gets no backslash.
        if (c == '\\' || c == '\'' || c == '"' || reference) out += '\\';
        out += c;
    }
    // The quotes are backslashed already; as entities they would be read back unescaped.
    return entitiesEscaped(out, false);
}

QString propertiesEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        ushort c = text[i].unicode();
        switch (c) {
        case '\\': out += "\\\\"; break;
        // A line break would end the value and start a property of the text's choosing.
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c == ' ' && i == 0)
                out += "\\ ";
            else if (c < 0x20 || c > 0x7e)
                out += unicodeEscape(QChar(c));
            else
                out += QChar(c);
        }
    }
    return out;
}

// Escaping adds no '$', so each '$' of the text is doubled exactly once.
QString antPropertiesEscaped(const QString& text) { return propertiesEscaped(text).replace('$', "$$"); }

QString distinguishedNameEscaped(const QString& text) {
    static const QString special = ",+=\"\\<>;";
    QString out;
    out.reserve(text.size() + 2);
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        bool leading = i == 0 && (c == '#' || c == ' ');
        bool trailing = i == text.size() - 1 && c == ' ';
        if (special.contains(c) || leading || trailing) out += '\\';
        out += c;
    }
    return out;
}

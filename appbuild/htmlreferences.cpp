// Character references by the HTML tokenizer's rules: the longest name of the standard's
// table, legacy names without their ';', and numbers mapped as browsers map them.
#include "appbuild/htmlreferences.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "appbuild/asciiclasses.h"

namespace {

// second is 0 when the name stands for a single character.
struct NamedReference {
    const char* name;
    uint first, second;
};

// The lower_bound lookup below needs this table sorted in strcmp order.
constexpr NamedReference namedReferences[] = {
#include "appbuild/htmlnamedreferences.inc"
};

// The longest name, ';' included.
constexpr int longestNameOf(const NamedReference* from, const NamedReference* end) {
    int longest = 0;
    for (; from != end; ++from) longest = std::max(longest, int(std::char_traits<char>::length(from->name)));
    return longest;
}
constexpr int longestName = longestNameOf(std::begin(namedReferences), std::end(namedReferences));

const NamedReference* namedReference(const QByteArray& name) {
    const auto end = std::end(namedReferences);
    const auto found =
        std::lower_bound(std::begin(namedReferences), end, name, [](const NamedReference& r, const QByteArray& n) {
            return std::strcmp(r.name, n.constData()) < 0;
        });
    // lower_bound only gives the first name not below the searched one, so an exact match is still
    // checked.
    return found != end && name == found->name ? found : nullptr;
}

// A number's character: 0, surrogates and numbers past Unicode are U+FFFD; 0x80 to 0x9F
// are read as windows-1252 (the C1 controls it leaves undefined stay themselves).
uint numberedCharacter(uint64_t number) {
    static const uint windows1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0xFFFD;
    // For example 0x80 gives windows1252[0], 0x20AC.
    if (number >= 0x80 && number <= 0x9F) return windows1252[number - 0x80];
    return uint(number);
}

}  // namespace

// Holding the '&' makes active() true and marks every reference's start.
void CharacterReference::start() { text = {'&'}; }

CharacterReference::Outcome CharacterReference::read(uint c, bool inAttribute, QVector<uint>& decoded) {
    auto endAsText = [&] {
        decoded += text;
        text.clear();
        return EndedBefore;
    };
    // Only the '&' is held so far; a character other than '#' or a letter or digit means no
    // reference at all.
    if (text.size() == 1) {
        if (c != '#' && !isAsciiAlphanumeric(c)) return endAsText();
        text.append(c);
        return More;
    }
    if (text[1] == '#') {
        const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
        if (text.size() == 2 && (c == 'x' || c == 'X')) {
            text.append(c);
            return More;
        }
        if (hex ? isHexDigit(c) : isAsciiDigit(c)) {
            text.append(c);
            return More;
        }
        const int digitsFrom = hex ? 3 : 2;
        // "&#" or "&#x" with no digits after it is given back unchanged as text.
        if (text.size() == digitsFrom) return endAsText();
        uint64_t number = 0;
        for (int i = digitsFrom; i < text.size(); ++i) {
            const uint d = text[i];
            // OR-ing 0x20 lowercases a hex letter, so 'A' and 'a' both give 10.
            number = number * (hex ? 16 : 10) + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
            // Clamping keeps a long run of digits from overflowing; anything clamped to 0x110000
            // later becomes U+FFFD.
            number = std::min<uint64_t>(number, 0x110000);  // past Unicode either way
        }
        decoded.append(numberedCharacter(number));
        text.clear();
        return c == ';' ? Ended : EndedBefore;
    }
    // Collecting stops past the longest name, since no longer run of letters can match.
    if (isAsciiAlphanumeric(c) && text.size() <= longestName) {
        text.append(c);
        return More;
    }
    // The longest name that the letters (and a ';' that follows them) begin with.
    QByteArray letters;
    for (int i = 1; i < text.size(); ++i) letters.append(char(text[i]));
    if (c == ';') letters.append(';');
    // Prefixes are tried longest first, so the longest name in the table wins.
    for (int length = letters.size(); length > 0; --length) {
        const NamedReference* reference = namedReference(letters.left(length));
        if (!reference) continue;
        const bool withSemicolon = reference->name[length - 1] == ';';
        // text[0] is '&', so the character after a prefix of length L is text[L+1], or c once the
        // prefix uses every held letter.
        const uint next = length < text.size() - 1 ? text[length + 1] : c;
        if (!withSemicolon && inAttribute && (next == '=' || isAsciiAlphanumeric(next))) return endAsText();
        decoded.append(reference->first);
        if (reference->second) decoded.append(reference->second);
        if (withSemicolon) {
            text.clear();
            return Ended;
        }
        // Letters past the matched name go back as text; c is read again by the tokenizer.
        decoded += text.mid(length + 1);
        text.clear();
        return EndedBefore;
    }
    return endAsText();
}

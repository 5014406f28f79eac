// Reading, decoding and line splitting of source files.
#include "compiler/sourcetext.h"

#include <cstdint>
#include <cstring>

#include "base/latin1.h"

namespace {

// Bytes means the file has no UTF-16 or UTF-32 mark, so the caller decides between UTF-8 and
// Latin-1.
enum class Encoding { Bytes, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// markLength is the number of bytes to skip before the first unit: 2 or 4 for a Unicode mark, 0
// for Bytes.
struct Marked {
    Encoding encoding;
    size_t markLength;
};

// UTF-32 LE first: its mark begins with UTF-16 LE's.
Marked unicodeMark(const std::string& bytes) {
    // Bytes shorter than the mark never match, so memcmp never reads past the end.
    auto startsWith = [&](const char* mark, size_t n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), mark, n) == 0;
    };
    if (startsWith("\xFF\xFE\0\0", 4)) return {Encoding::Utf32LE, 4};
    if (startsWith("\0\0\xFE\xFF", 4)) return {Encoding::Utf32BE, 4};
    if (startsWith("\xFF\xFE", 2)) return {Encoding::Utf16LE, 2};
    if (startsWith("\xFE\xFF", 2)) return {Encoding::Utf16BE, 2};
    return {Encoding::Bytes, 0};
}

// This is only meaningful for the four Unicode encodings; Bytes would also give 4.
size_t unitSize(Encoding encoding) {
    return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE ? 2 : 4;
}

// The caller must ensure that unitSize bytes exist at offset at. For example, UTF-16 LE bytes 41
// 00 and UTF-16 BE bytes 00 41 both give 0x0041, and the default branch is UTF-32 BE.
uint32_t unitAt(const std::string& bytes, size_t at, Encoding encoding) {
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    switch (encoding) {
    case Encoding::Utf16LE: return byte(0) | byte(1) << 8;
    case Encoding::Utf16BE: return byte(0) << 8 | byte(1);
    case Encoding::Utf32LE: return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    default: return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    }
}

// Encodes one code point in 1 to 4 bytes, chosen by range. For example, U+00E9 gives 0xC0|0x03 and
// 0x80|0x29, that is C3 A9.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

constexpr uint32_t replacementCharacter = 0xFFFD;

// A UTF-16 or UTF-32 text after its mark, as UTF-8: unpaired surrogates, values beyond
// U+10FFFF and a cut-off last unit each become U+FFFD.
std::string unicodeToUtf8(const std::string& bytes, Marked marked) {
    const size_t unit = unitSize(marked.encoding);
    std::string out;
    // This is a capacity guess of 1.5 bytes per unit, not a bound.
    out.reserve((bytes.size() - marked.markLength) / unit * 3 / 2);
    size_t at = marked.markLength;
    // Only whole units are read here; a trailing partial unit is handled after the loop.
    for (; at + unit <= bytes.size(); at += unit) {
        uint32_t code = unitAt(bytes, at, marked.encoding);
        // A high surrogate pairs only with a complete low unit after it. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit == 2 && code >= 0xD800 && code <= 0xDBFF && at + 4 <= bytes.size()) {
            uint32_t low = unitAt(bytes, at + 2, marked.encoding);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                // Together with the loop step, this moves past both units of the pair.
                at += 2;
            }
        }
        // This catches a high surrogate left unpaired, a lone low surrogate, and UTF-32 values
        // above U+10FFFF.
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = replacementCharacter;
        appendUtf8(out, code);
    }
    // Leftover bytes that do not fill a unit, such as one byte after the last UTF-16 unit, give a
    // single U+FFFD.
    if (at < bytes.size()) appendUtf8(out, replacementCharacter);
    return out;
}

// A zero unit of the file's own form.
bool holdsNulCharacter(const std::string& bytes) {
    Marked marked = unicodeMark(bytes);
    // Without a mark, any zero byte counts. With a mark, only a whole zero unit counts, since
    // UTF-16 ASCII text has a zero byte in nearly every unit.
    if (marked.encoding == Encoding::Bytes)
        return std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
    const size_t unit = unitSize(marked.encoding);
    for (size_t at = marked.markLength; at + unit <= bytes.size(); at += unit)
        if (unitAt(bytes, at, marked.encoding) == 0) return true;
    return false;
}

bool startsWithUtf8Mark(const std::string& bytes) {
    // On input shorter than three bytes, compare sees only what is there and reports a mismatch,
    // so it returns false.
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

}  // namespace

// This is a strict check: stray continuation bytes, overlong forms, surrogates, values beyond
// U+10FFFF and a sequence cut off at the end all give false.
bool isValidUtf8(const std::string& bytes) {
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned code;
        // C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            code = c & 0x07;
        } else {
            return false;  // continuation byte, overlong lead or beyond U+10FFFF
        }
        // The whole sequence must fit before the end of the input.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = bytes[i + k];
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong three- and four-byte forms are only visible from the decoded value. For
        // example, E0 80 80 decodes to 0, which is below 0x800, so it is rejected.
        if ((len == 3 && code < 0x800) || (len == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string decodeSourceText(const std::string& bytes) {
    Marked marked = unicodeMark(bytes);
    if (marked.encoding != Encoding::Bytes) return utf8ToLatin1(unicodeToUtf8(bytes, marked));
    // Invalid UTF-8 without a mark is returned as is, with each byte taken as one Latin-1
    // character.
    if (!isValidUtf8(bytes)) return bytes;
    // The UTF-8 mark is dropped first; otherwise it would become a '?' at the start of the first
    // line.
    return utf8ToLatin1(startsWithUtf8Mark(bytes) ? bytes.substr(3) : bytes);
}

// Works on its own copy of bytes, so a UTF-8 mark can be erased in place and the rest returned.
std::string decodeSourceTextUtf8(std::string bytes) {
    Marked marked = unicodeMark(bytes);
    if (marked.encoding != Encoding::Bytes) return unicodeToUtf8(bytes, marked);
    // Invalid UTF-8 is taken as Latin-1 and re-encoded, so every byte keeps a character.
    if (!isValidUtf8(bytes)) return latin1ToUtf8(bytes);
    if (startsWithUtf8Mark(bytes)) bytes.erase(0, 3);
    return bytes;
}

// For example, "a\r\nb\rc\n" gives "a", "b", "c" and a final empty line.
std::vector<std::string> splitSourceLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // A CR directly followed by LF is a single line end; skipping the LF here keeps it from
        // closing an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // This push always happens, so the result always has at least one line.
    lines.push_back(text.substr(start));
    return lines;
}

SourceFileRead readSourceFile(const std::string& osPath) {
    // status starts as Refused and stays so on every path that does not set it.
    SourceFileRead result;
    platform::FileRead read = platform::readRegularFile(osPath, maxSourceFileBytes);
    switch (read.status) {
    case platform::FileReadStatus::Read:
        // NUL is looked for in the file's own units; a refused file leaves bytes empty.
        if (holdsNulCharacter(read.bytes)) {
            result.reason = "Holds NUL characters: a binary file, not a program text";
            return result;
        }
        result.status = SourceFileRead::Read;
        result.bytes = std::move(read.bytes);
        result.stamp = read.stamp;
        return result;
    case platform::FileReadStatus::NotRegular:
        result.reason = "Not a regular file";
        return result;
    case platform::FileReadStatus::TooLarge:
        // maxSourceFileBytes shifted right by 20 gives the limit in MB, here 128.
        result.reason = "Larger than " + std::to_string(maxSourceFileBytes >> 20) +
                        " MB, the limit for program files";
        return result;
    case platform::FileReadStatus::Missing:
        // Both Missing and Failed take their reason from the system error number, and Failed keeps
        // the status Refused.
        result.status = SourceFileRead::Missing;
        break;
    case platform::FileReadStatus::Failed:
        break;
    }
    result.reason = std::strerror(read.error);
    return result;
}

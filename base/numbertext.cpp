// Locale-free number text: from_chars/to_chars never look at the user's locale.
#include "base/numbertext.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

std::string intToString(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

uint32_t readHex(const std::string& text, size_t pos) {
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        int digit = hexDigit(text[pos]);
        if (digit < 0) break;
        value = value * 16 + digit;
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return uint32_t(value);
}

// Hexadecimal digits at pos as a 32-bit word, negated after a "-": 0x80000000 to 0xFFFFFFFF
// are the negative integers with those bits, and more than 32 bits are 0xFFFFFFFF.
int32_t hexWord(const std::string& text, size_t pos, bool negative) {
    const uint32_t bits = readHex(text, pos);
    return int32_t(negative ? 0u - bits : bits);
}

bool startsWithHex(const std::string& text, size_t pos) {
    return text.size() >= pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X');
}

size_t skipSpace(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                 text[pos] == '\r' || text[pos] == '\v' || text[pos] == '\f'))
        ++pos;
    return pos;
}

// An optional sign at pos, stepped over; true for "-".
bool readSign(const std::string& text, size_t& pos) {
    if (pos >= text.size() || (text[pos] != '-' && text[pos] != '+')) return false;
    return text[pos++] == '-';
}

// The number that starts at pos (after its sign): hexadecimal digits after "0x" when they
// are allowed, or decimal digits with at most one point and an exponent that has digits.
struct NumberSpan {
    enum Kind { None, Decimal, Hexadecimal } kind = None;
    size_t begin = 0, end = 0;  // the digits, without "0x"; a decimal's with point and exponent
};

NumberSpan scanNumber(const std::string& text, size_t pos, bool hexadecimal) {
    const size_t size = text.size();
    if (hexadecimal && startsWithHex(text, pos) && pos + 2 < size && hexDigit(text[pos + 2]) >= 0) {
        size_t end = pos + 2;
        while (end < size && hexDigit(text[end]) >= 0) ++end;
        return {NumberSpan::Hexadecimal, pos + 2, end};
    }
    size_t end = pos, digits = 0;
    for (; end < size && isDigit(text[end]); ++end) ++digits;
    if (end < size && text[end] == '.')
        for (++end; end < size && isDigit(text[end]); ++end) ++digits;
    if (digits == 0) return {};
    if (end < size && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < size && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
        if (exponent < size && isDigit(text[exponent])) {
            while (exponent < size && isDigit(text[exponent])) ++exponent;
            end = exponent;
        }
    }
    return {NumberSpan::Decimal, pos, end};
}

// A decimal span as 0.DIGITS times 10 to the power pointAfter: 123 is 0.123e3 (pointAfter
// 3), 0.001 is 0.1e-2. The exponent is held to a range no number needs more of.
struct DecimalParts {
    std::string digits;   // the significant digits, without leading zeros or the point
    long pointAfter = 0;  // how many of them stand before the point, exponent applied
};

DecimalParts decimalParts(const std::string& text, const NumberSpan& span) {
    DecimalParts parts;
    long beforePoint = 0;
    bool inFraction = false;
    size_t pos = span.begin;
    for (; pos < span.end && (isDigit(text[pos]) || text[pos] == '.'); ++pos) {
        if (text[pos] == '.') {
            inFraction = true;
            continue;
        }
        if (parts.digits.empty() && text[pos] == '0') {
            if (inFraction) --beforePoint;  // a zero between the point and the first digit
            continue;
        }
        parts.digits += text[pos];
        if (!inFraction) ++beforePoint;
    }
    long exponent = 0;
    if (pos < span.end) {  // "e", a sign, digits
        ++pos;
        const bool negative = readSign(text, pos);
        for (; pos < span.end; ++pos) exponent = std::min(exponent * 10 + (text[pos] - '0'), 1000000L);
        if (negative) exponent = -exponent;
    }
    parts.pointAfter = beforePoint + exponent;
    return parts;
}

// A decimal span's value as a single; out of the singles' range, infinity or 0 by its size.
float spanToReal(const std::string& text, const NumberSpan& span, bool negative) {
    const char* first = text.data() + span.begin;
    const char* last = text.data() + span.end;
    float value = 0;
    if (std::from_chars(first, last, value, std::chars_format::general).ec == std::errc::result_out_of_range)
        value = decimalParts(text, span).pointAfter > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -value : value;
}

}  // namespace

int32_t stringToInt(const std::string& text) {
    if (startsWithHex(text, 0)) return hexWord(text, 2, false);
    if (!text.empty() && text[0] == '-' && startsWithHex(text, 1)) return hexWord(text, 3, true);

    size_t pos = skipSpace(text);
    const bool negative = readSign(text, pos);
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    return int32_t(value);
}

float stringToReal(const std::string& text) {
    size_t pos = skipSpace(text);
    const bool negative = readSign(text, pos);
    if (text.compare(pos, 3, "inf") == 0 || text.compare(pos, 3, "nan") == 0) {
        const float value = text[pos] == 'i' ? std::numeric_limits<float>::infinity()
                                             : std::numeric_limits<float>::quiet_NaN();
        return negative ? -value : value;
    }
    const NumberSpan span = scanNumber(text, pos, false);
    return span.kind == NumberSpan::None ? 0.0f : spanToReal(text, span, negative);
}

float leadingReal(const std::string& text) {
    size_t pos = skipSpace(text);
    const bool negative = readSign(text, pos);
    const NumberSpan span = scanNumber(text, pos, true);
    if (span.kind == NumberSpan::Hexadecimal) return float(hexWord(text, span.begin, negative));
    return span.kind == NumberSpan::None ? 0.0f : spanToReal(text, span, negative);
}

std::string realToString(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string realToExactString(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

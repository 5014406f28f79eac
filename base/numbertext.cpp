// Locale-free number text: from_chars/to_chars never look at the user's locale.
#include "base/numbertext.h"

#include <charconv>
#include <climits>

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

}  // namespace

int32_t stringToInt(const std::string& text) {
    if (startsWithHex(text, 0)) return int32_t(readHex(text, 2));
    if (!text.empty() && text[0] == '-' && startsWithHex(text, 1)) return int32_t(0u - readHex(text, 3));

    size_t pos = skipSpace(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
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
    if (pos < text.size() && text[pos] == '+') ++pos;
    float value = 0;
    std::from_chars(text.data() + pos, text.data() + text.size(), value, std::chars_format::general);
    return value;
}

std::string realToString(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// Decoding and line splitting of source file bytes.
#include "compiler/sourcetext.h"

#include "base/latin1.h"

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
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = bytes[i + k];
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        if ((len == 3 && code < 0x800) || (len == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string decodeSourceText(const std::string& bytes) {
    if (!isValidUtf8(bytes)) return bytes;
    bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    return utf8ToLatin1(bom ? bytes.substr(3) : bytes);
}

std::vector<std::string> splitSourceLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

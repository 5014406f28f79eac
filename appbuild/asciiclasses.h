// The ASCII character classes that the web page's readers and escapes test, by code point:
// the browser's tokenizers and the escapes keep to ASCII, whatever the text's own letters.
#pragma once

#include <QtGlobal>

inline bool isAsciiLetter(uint c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAsciiDigit(uint c) { return c >= '0' && c <= '9'; }
inline bool isAsciiAlphanumeric(uint c) { return isAsciiLetter(c) || isAsciiDigit(c); }
inline bool isHexDigit(uint c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

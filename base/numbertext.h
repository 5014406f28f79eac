// Numbers to text and back, locale-free, as the language and the debugger write them.
#pragma once

#include <cstdint>
#include <string>

std::string intToString(int32_t value);

// "0x"/"0X" hexadecimal, "-0x"/"-0X" negated hexadecimal, else decimal with an optional
// sign; reading stops at the first character that is not part of the number. Hexadecimal
// is read as an unsigned 32-bit value and reinterpreted, so "0xFFFFFFFF" is -1 and colour
// words keep their alpha bits; decimal text beyond the 32-bit range is clamped.
int32_t stringToInt(const std::string& text);

float stringToReal(const std::string& text);

// General notation with 6 significant digits, as a default output stream writes a float.
std::string realToString(float value);

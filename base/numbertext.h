// Numbers to text and back, locale-free, as the language and the debugger write them.
#pragma once

#include <cstdint>
#include <string>

std::string intToString(int32_t value);

// "0x"/"0X" hexadecimal, "-0x"/"-0X" negated hexadecimal, else decimal with an optional
// sign; reading stops at the first character that is not part of the number. Hexadecimal
// is a 32-bit word, so "0xFFFFFFFF" is -1 and colour words keep their alpha bits; more than
// 32 bits are 0xFFFFFFFF. Decimal text beyond the 32-bit range is clamped.
int32_t stringToInt(const std::string& text);

// A real as the compiler writes and reads them: decimal with an optional sign, point and
// exponent, and the texts realToString and realToExactString give infinities and NaNs.
// Beyond the largest single the value is infinity, below the smallest it is 0.
float stringToReal(const std::string& text);

// The number at the start of the text, as val reads it: after leading white space an
// optional sign, then "0x" and hexadecimal digits, read as stringToInt reads them (a 32-bit
// word), or decimal digits with at most one point and an optional exponent. Anything else
// gives 0: "inf", "nan" and other words are not numbers. Beyond the largest single the
// value is infinity.
float leadingReal(const std::string& text);

// General notation with 6 significant digits, as a default output stream writes a float.
std::string realToString(float value);

// The shortest text that stringToReal reads back as the same single (at most 9 significant
// digits): the value of a REAL constant where the program uses it.
std::string realToExactString(float value);

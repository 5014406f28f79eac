// One token of BASIC source, with the position the user sees for errors at it.
#pragma once

#include <cstdint>
#include <string>

#include "vm/vmvaltype.h"

// Stored and compared as these numbers.
enum compTokenKind : int32_t {
    TOKEN_CONSTANT = 0,          // number or string literal, a substituted constant, the lone "."
    TOKEN_NAME = 1,              // a name nothing else claimed: variable, label, field, type
    TOKEN_KEYWORD = 2,           // a reserved word
    TOKEN_FUNCTION = 3,          // a standard or library function
    TOKEN_USER_FUNCTION = 4,     // a user function or sub known at this point
    TOKEN_RUNTIME_FUNCTION = 5,  // a name declared with "runtime"
    TOKEN_SYMBOL = 6,            // operator or punctuation; " " at the end of the input
    TOKEN_EOL = 7,
    TOKEN_EOF = 8,
};

struct compToken {
    std::string text;
    int32_t kind = TOKEN_EOF;
    int32_t valueType = VTP_INT;  // a constant's INT, REAL or STRING; INT for every other kind
    bool newLine = false;          // first token on its line
    int32_t line = 0;              // of the first character, in the merged program
    int32_t column = 0;

    // The text is the one character c (a symbol, the lone "." constant); cheaper than == "c".
    bool is(char c) const { return text.size() == 1 && text[0] == c; }
};

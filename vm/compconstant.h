// A named constant as the compiler reads it: from a CONST statement or a function library.
#pragma once

#include <cstdint>
#include <string>

struct compConstant {
    int32_t basicType = 0;    // INT, REAL or STRING basic type code
    int32_t intValue = 0;
    float realValue = 0;
    std::string text;         // for STRING: "S" followed by the value (the token form)
};

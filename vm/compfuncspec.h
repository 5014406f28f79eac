// Function specifications as the compiler reads them: parameter and result types, call
// flags and the function's index; and one candidate found for a call.
#pragma once

#include "vm/vmvaltype.h"

#include <cstdint>
#include <vector>

struct compFuncSpec {
    std::vector<vmValType> params;
    bool brackets = true;               // arguments are written in brackets
    bool hasReturnValue = false;
    vmValType returnType;               // array and structure results are held by reference
    bool timeshare = false;             // the time slice always ends after the call
    bool conditionalTimeshare = false;  // ... when the call presented a frame
    bool freeTempData = false;          // the result lies in temporary data
    int32_t index = 0;                  // in its library (or the standard table)
};

struct compExtFuncSpec {
    const compFuncSpec* spec = nullptr;
    bool isStandard = false;
    int32_t libraryIndex = 0;           // the top 8 bits of the call's operand
};

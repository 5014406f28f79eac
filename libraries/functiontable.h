// A library's functions as a table of rows registered in row order by one loop: the order
// fixes each function's index, so the table is where it can be seen.
#pragma once

#include "vm/dllinterfaces.h"

#include <cstddef>

// A row's result when the function is a procedure.
constexpr int FN_NO_RESULT = -1;

enum FunctionFlags : int {
    FN_NO_FLAGS = 0,
    FN_TIMESHARE = 1,               // the time slice always ends after a call
    FN_CONDITIONAL_TIMESHARE = 2,   // the time slice ends after a call that presented a frame
};

// params: one item a parameter, left to right: a type letter (i integer, r real, s string),
// then "&" for a parameter by reference or a digit for an array of that many dimensions:
// "ir&i1" is (integer, real by reference, 1-D integer array).
struct FunctionRow {
    const char* name;
    DLLFunction fn;
    int result;           // a DLL_BASIC_* code, or FN_NO_RESULT
    const char* params;
    int flags = FN_NO_FLAGS;
    int resultDims = 0;   // above 0: the result is an array of that many dimensions
};

void registerFunctionRows(IDLL_Vornic_FunctionRegistry& registry, const FunctionRow* rows,
                          std::size_t count);

template <std::size_t N>
void registerFunctionRows(IDLL_Vornic_FunctionRegistry& registry, const FunctionRow (&rows)[N]) {
    registerFunctionRows(registry, rows, N);
}

// Registration of a function table: each row's opening call, parameters and flags.
#include "libraries/functiontable.h"

namespace {

// Letters other than r and s, the i of the table's strings included, give an integer.
int basicType(char letter) {
    return letter == 'r' ? DLL_BASIC_REAL : letter == 's' ? DLL_BASIC_STRING : DLL_BASIC_INT;
}

void registerParams(IDLL_Vornic_FunctionRegistry& r, const char* params) {
    for (const char* p = params; *p; ++p) {
        r.addParam(basicType(*p));
        // A suffix changes the parameter just added and is then skipped: "ir&i1" adds an integer,
        // then a real made by reference, then an integer made a 1-D array. At the string's end
        // p[1] is the terminator, which matches neither test.
        if (p[1] == '&') {
            r.makeParamByRef();
            ++p;
        } else if (p[1] >= '1' && p[1] <= '9') {
            r.makeParamArray(p[1] - '0');
            ++p;
        }
    }
}

}  // namespace

void registerFunctionRows(IDLL_Vornic_FunctionRegistry& r, const FunctionRow* rows, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const FunctionRow& row = rows[k];
        if (row.result == FN_NO_RESULT)
            r.registerVoidFunction(row.name, row.fn);
        else if (row.resultDims > 0)
            r.registerArrayFunction(row.name, row.fn, row.result, row.resultDims);
        else
            r.registerFunction(row.name, row.fn, row.result);
        // These calls name no function, so they come after the row's register call and before the
        // next row's.
        registerParams(r, row.params);
        if (row.flags & FN_TIMESHARE) r.setTimeshare();
        if (row.flags & FN_CONDITIONAL_TIMESHARE) r.setConditionalTimeshare();
    }
}

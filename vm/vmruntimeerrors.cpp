// The machine's run-time error texts.
#include "vm/vmruntimeerrors.h"

// Indexed by run-time error number, so a text is added or moved only together with that numbering.
// With fewer texts than VM_RUNTIME_ERROR_COUNT the remaining entries are null pointers, and with
// more the table does not compile.
const char* const vmRuntimeErrors[VM_RUNTIME_ERROR_COUNT] = {
    "Opcode not implemented",
    "Invalid opcode",
    "UnDIMmed variable",
    "Array index out of range",
    "ReDIMmed variable",
    "Variable declaration error",
    "Variable is too big",
    "Ran out of variable memory",
    "Operator cannot be applied to data type",
    "Return without gosub",
    "Stack error",
    "Unset pointer",
    "Stack overflow",
    "Array sizes are different",
    "Array size must be 0 or greater",
    "Out of DATA",
    "Expected to READ a number, got a text string instead",
    "Cannot execute RUN in dynamic code",
    "Ran out of function variable memory",
    "Function did not return a value",
    "Pointer scope error",
    "Runtime function not implemented",
    "Could not find runtime code to execute",
    "Function/sub pointer is incompatible",
};

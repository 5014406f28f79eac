// Small records of a loaded program: DATA elements and patched opcodes.
#pragma once

#include <cstdint>

// One DATA value: basic type INT, REAL or STRING; the integer, REAL bits or string-constant index.
struct vmProgramDataElement {
    int32_t basicType;
    int32_t value;
};

// An instruction overwritten with OP_BREAKPT and the opcode it held.
struct vmPatchedOpcode {
    int32_t index;
    uint8_t opcode;
};

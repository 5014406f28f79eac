// The opcodes, generated from vm/opcodes.def, and their names for disassembly and the debugger.
#pragma once

#include <cstdint>

enum vmOpcode : uint8_t {
#define OPCODE(number, name, meaning) name = number,
#include "vm/opcodes.def"
#undef OPCODE
};

// The opcode's name ("OP_PLUS"), or nullptr for a number that is no opcode.
const char* opcodeName(uint8_t opcode);
// The one-line meaning from the table, or nullptr.
const char* opcodeMeaning(uint8_t opcode);

// One machine instruction; the code is a vector of them indexed by the instruction pointer.
//
//   bytes 0-3   operand       int32   value, REAL bits, string-constant, jump-target, variable,
//                                     local, function, prototype, type-table, DATA or library index
//   bytes 4-7   sourceLine    int32   line of the merged program it was compiled from
//   bytes 8-9   sourceColumn  uint16  column in that line
//   byte  10    opcode        uint8   vm/opcodes.def
//   byte  11    type          int8    basic type of the operation (-5 INT, -4 REAL, -3 STRING,
//                                     -6 FUNC_PTR); ignored by opcodes that need none
//
// Registers: reg, reg2 (words; a REAL is held as its bits), regString, reg2String. An operator
// finds its left operand in reg2 and its right one in reg and leaves the result in reg.
#pragma once

#include <cstdint>

struct vmInstruction {
    int32_t operand = 0;
    int32_t sourceLine = 0;
    uint16_t sourceColumn = 0;
    uint8_t opcode = 0;
    int8_t type = 0;

    vmInstruction() = default;
    vmInstruction(uint8_t opcode, int8_t type, int32_t operand, int32_t sourceLine = 0, uint16_t sourceColumn = 0)
        : operand(operand), sourceLine(sourceLine), sourceColumn(sourceColumn), opcode(opcode), type(type) {}
};

static_assert(sizeof(vmInstruction) == 12, "an instruction is 12 bytes");

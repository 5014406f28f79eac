// Opcode names and meanings, generated from vm/opcodes.def.
#include "vm/vmopcodes.h"

namespace {

struct OpcodeInfo {
    const char* name;
    const char* meaning;
};

struct OpcodeTable {
    // Numbers absent from opcodes.def keep a null name and meaning, which the lookups below return
    // as is.
    OpcodeInfo info[256] = {};
    constexpr OpcodeTable() {
#define OPCODE(number, name, meaning) info[number] = {#name, meaning};
#include "vm/opcodes.def"
#undef OPCODE
    }
};

// Being constexpr, the table is filled at compile time.
constexpr OpcodeTable table;

}  // namespace

const char* opcodeName(uint8_t opcode) { return table.info[opcode].name; }
const char* opcodeMeaning(uint8_t opcode) { return table.info[opcode].meaning; }

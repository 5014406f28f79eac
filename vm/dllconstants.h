// Type codes shared by the function libraries and the machine: registry codes for BASIC
// values and the element codes of C data, with the C sizes every library is built against.
#pragma once

#include <cstdint>

// Registry type codes of parameters and results; any other code means no type.
enum : int {
    DLL_BASIC_INT = 0,
    DLL_BASIC_REAL = 1,
    DLL_BASIC_STRING = 2,
    DLL_BASIC_FUNC_REF = 3,   // an untyped function reference (user-function index + 1)
};

// Element codes of C data (structure fields, runtime C type descriptions). A code above 0
// is a structure id from registerStructure or findStructure.
enum : int {
    DLL_CTYPE_PADDING = -256,   // the declared number of bytes, skipped
    DLL_CTYPE_BYTE = -255,      // 1 byte, zero-extended into INT
    DLL_CTYPE_SHORT = -254,     // 2 bytes, sign-extended into INT
    DLL_CTYPE_INT = -253,       // 4 bytes
    DLL_CTYPE_LONG = -252,      // 8 bytes, sign-extended from INT, low 32 bits back
    DLL_CTYPE_FLOAT = -251,     // 4 bytes, REAL
    DLL_CTYPE_DOUBLE = -250,    // 8 bytes, REAL widened and narrowed
    DLL_CTYPE_STRING = -249,    // the declared length, NUL-terminated inside it
};

// The most dimensions a C array description (and a "dims..." argument list) can have.
constexpr int DLL_MAX_DIMS = 10;

// A value with a pointer level of its own inside C data always takes 4 bytes and is
// written as 0: pointers are never translated, whatever the host's pointer size.
constexpr int DLL_C_POINTER_SIZE = 4;

// The C-side representation of each fixed-size element code.
using dllByte = uint8_t;
using dllShort = int16_t;
using dllInt = int32_t;
using dllLong = int64_t;
using dllFloat = float;
using dllDouble = double;

// Bytes in C of a fixed-size element code; 0 for padding, strings and structures, whose
// size comes from their declaration.
constexpr int dllCTypeSize(int code) {
    switch (code) {
    case DLL_CTYPE_BYTE: return 1;
    case DLL_CTYPE_SHORT: return 2;
    case DLL_CTYPE_INT: return 4;
    case DLL_CTYPE_LONG: return 8;
    case DLL_CTYPE_FLOAT: return 4;
    case DLL_CTYPE_DOUBLE: return 8;
    default: return 0;
    }
}

static_assert(sizeof(int) == 4 && sizeof(float) == 4 && sizeof(bool) == 1,
              "the library interfaces pass 32-bit ints, single floats and one-byte bools");
static_assert(sizeof(dllByte) == dllCTypeSize(DLL_CTYPE_BYTE), "BYTE is 1 byte");
static_assert(sizeof(dllShort) == dllCTypeSize(DLL_CTYPE_SHORT), "SHORT is 2 bytes");
static_assert(sizeof(dllInt) == dllCTypeSize(DLL_CTYPE_INT), "INT is 4 bytes");
static_assert(sizeof(dllLong) == dllCTypeSize(DLL_CTYPE_LONG), "LONG is 8 bytes");
static_assert(sizeof(dllFloat) == dllCTypeSize(DLL_CTYPE_FLOAT), "FLOAT is 4 bytes");
static_assert(sizeof(dllDouble) == dllCTypeSize(DLL_CTYPE_DOUBLE), "DOUBLE is 8 bytes");

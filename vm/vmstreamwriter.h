// Little-endian writers for the program stream: integers, texts (a count, then the bytes)
// and value types (47 bytes), written field by field with no padding.
#pragma once

#include "vm/vmvaltype.h"

#include <cstdint>
#include <ostream>
#include <string>

class vmStreamWriter {
public:
    explicit vmStreamWriter(std::ostream& out) : out(out) {}

    void u8(uint8_t v) { out.put(static_cast<char>(v)); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void i32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) u8(static_cast<uint8_t>(u >> shift));
    }
    void text(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
    }
    // basicType, arrayLevel, pointerLevel, byRef, dims[0..9]; the prototype index stays out.
    void valType(const vmValType& t) {
        i32(t.basicType);
        u8(t.arrayLevel);
        u8(t.pointerLevel);
        u8(t.byRef ? 1 : 0);
        for (int32_t d : t.dims) i32(d);
    }

private:
    std::ostream& out;
};

// What a built program asks of its player: "program.vm" names each standard and library
// function the code calls, and the player links them again among the libraries it has, the
// IDE's libraries as they were first built. A statement compiles to calls of those alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/appbuild/kit/compiledprogram.h"

namespace {

// Reads the function lists after the program stream, little-endian as they were written.
class ListReader {
public:
    ListReader(const QByteArray& bytes, int at) : bytes(bytes), at(at) {}

    int32_t i32() {
        uint32_t value = 0;
        for (int k = 0; k < 4 && at + k < bytes.size(); ++k) value |= uint32_t(uint8_t(bytes[at + k])) << (8 * k);
        at += 4;
        return int32_t(value);
    }
    std::string text() {
        const int32_t size = i32();
        const std::string result = bytes.mid(at, size).toStdString();
        at += size;
        return result;
    }
    // A value type: its basic type, then array level, pointer level, by-reference and ten
    // dimensions (47 bytes).
    int32_t type() {
        const int32_t basic = i32();
        at += 3 + 10 * 4;
        return basic;
    }
    bool atEnd() const { return at >= bytes.size(); }
    uint8_t u8() { return at < bytes.size() ? uint8_t(bytes[at++]) : 0; }

private:
    const QByteArray& bytes;
    int at;
};

std::string typeName(int32_t basic) {
    return basic == VTP_INT ? "integer" : basic == VTP_REAL ? "real" : basic == VTP_STRING ? "string" : "?";
}

// One list, each entry as "library/index name(parameters) -> result".
void readList(ListReader& in, const std::string& library, std::vector<std::string>& named) {
    for (int32_t index = in.i32(); index != -1 && !in.atEnd(); index = in.i32()) {
        std::string entry = library + "/" + std::to_string(index) + " " + in.text() + "(";
        for (int32_t k = 0, count = in.i32(); k < count; ++k) entry += (k ? ", " : "") + typeName(in.type());
        entry += ")";
        if (in.u8()) entry += " -> " + typeName(in.type());
        named.push_back(entry);
    }
}

// The functions "program.vm" names: the compiler's standard ones as library "standard",
// each library's by its plug-in index.
std::vector<std::string> namedFunctions(const CompiledProgram& program) {
    std::ostringstream stream;
    program.vm->streamOut(stream);
    const QByteArray file = program.programVm();
    ListReader in(file, int(stream.str().size()));
    std::vector<std::string> named;
    readList(in, "standard", named);
    for (int32_t library = 0, count = in.i32(); library < count; ++library)
        readList(in, std::to_string(library), named);
    EXPECT_TRUE(in.atEnd());
    return named;
}

// input reads a number through input$ and val: an integer as a real does, val at its place
// in the standard library's table, so that every player links it. (The runner's stand-in for
// the text library registers input$ at another index than the IDE's library.)
TEST(ProgramVm, InputIntoANumberNamesOnlyInputAndVal) {
    CompiledProgram program;
    ASSERT_TRUE(program.compile("dim n, r#, s$\ninput n\ninput r#\ninput s$")) << program.errorText();
    EXPECT_EQ(namedFunctions(program),
              (std::vector<std::string>{"0/19 val(string) -> real", "2/3 input$() -> string"}));
}

}  // namespace

// The program stream and "program.vm", checked byte for byte against the layout, with the
// used-function lists and the two file errors.
#include "tests/vm/testplugin.h"
#include "tests/vm/vmasm.h"
#include "tests/writefailures.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"
#include "vm/vmstatefile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Registered for every plugin function; the tests only write and inspect code, so it is never run.
void noop(IDLL_Vornic_Runtime&) {}

// The expected bytes, written from the layout: little-endian, texts as count then bytes.
struct Bytes {
    // Builds the expected bytes one at a time, with every method chaining.
    std::string b;
    Bytes& u8(int v) {
        b.push_back(char(uint8_t(v)));
        return *this;
    }
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& i32(int64_t v) {
        // The cast keeps two's complement, so -1 becomes FF FF FF FF.
        uint32_t u = uint32_t(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    Bytes& text(const std::string& s) {
        // Writes the length, then the bytes with no terminator; an empty text is four zero bytes.
        i32(int64_t(s.size()));
        b += s;
        return *this;
    }
    // 47 bytes: basic type, array level, pointer level, by-reference, ten dimensions.
    Bytes& type(int32_t basic, int arrayLevel = 0, int pointerLevel = 0, bool byRef = false,
                std::vector<int32_t> dims = {}) {
        // 4 + 1 + 1 + 1 bytes, then dims padded with zeros to ten 4-byte entries: 47 in all.
        i32(basic).u8(arrayLevel).u8(pointerLevel).u8(byRef ? 1 : 0);
        dims.resize(10, 0);
        for (int32_t d : dims) i32(d);
        return *this;
    }
    Bytes& instr(int opcode, int type, int32_t operand, int32_t line, int col) {
        // 1 + 1 + 4 + 4 + 2 = 12 bytes per instruction.
        return u8(opcode).u8(type).i32(operand).i32(line).u16(col);
    }
};

// Supplies the standard function names and specs that writeVMState reads; both are empty unless a
// test fills them.
struct StandardTable : IStandardFunctionTable {
    std::multimap<std::string, int32_t> names;
    std::vector<compFuncSpec> specs;
    const std::multimap<std::string, int32_t>& standardFunctionIndex() const override { return names; }
    const std::vector<compFuncSpec>& standardFunctionSpecs() const override { return specs; }
};

class ProgramStream : public ::testing::Test {
protected:
    // Registration order gives alpha index 0 (int parameter, real result), beta index 1 (a string
    // and a two-dimension int array), and unused index 2.
    TestPlugin first{"first", nullptr, [](IDLL_Vornic_FunctionRegistry& r) {
                         r.registerFunction("alpha", noop, DLL_BASIC_REAL);   // 0
                         r.addParam(DLL_BASIC_INT);
                         r.registerVoidFunction("beta", noop);                 // 1
                         r.addParam(DLL_BASIC_STRING);
                         r.addArrayParam(DLL_BASIC_INT, 2);
                         r.registerVoidFunction("unused", noop);               // 2
                     }};
    TestPlugin second{"second", nullptr, [](IDLL_Vornic_FunctionRegistry& r) {
                          r.registerVoidFunction("gamma", noop);
                      }};
    PluginManager manager{true};
    std::unique_ptr<VelVM> vm;
    StandardTable standard;

    ProgramStream() {
        EXPECT_TRUE(manager.addLibrary(&first));
        EXPECT_TRUE(manager.addLibrary(&second));
        // The VM is built after both libraries are added, and resolveFunctionSpecs runs after
        // that.
        vm = std::make_unique<VelVM>(&manager, nullptr, 100000, 1000);
        manager.resolveFunctionSpecs();
    }

    // Only the program stream, without the function lists that state() adds after it.
    std::string stream() {
        std::ostringstream out;
        vm->streamOut(out);
        return out.str();
    }
    std::string state() {
        std::ostringstream out;
        writeVMState(out, *vm, standard);
        return out.str();
    }
    static Bytes header() {
        Bytes e;
        // A fixed text followed by the integer 3 starts every stream.
        e.text("Vornic stream").i32(3);
        return e;
    }
};

TEST_F(ProgramStream, AnEmptyProgramWritesEverySectionAsZero) {
    Bytes e = header();
    // Each of the ten sections writes only its count, 0.
    for (int section = 0; section < 10; ++section) e.i32(0);   // fields, structures ... blocks
    EXPECT_EQ(stream(), e.b);
    // Then no standard function used, two libraries, none of their functions used.
    e.i32(-1).i32(2).i32(-1).i32(-1);
    EXPECT_EQ(state(), e.b);
}

TEST_F(ProgramStream, EverySectionInItsLayout) {
    vmTypeLibrary& types = vm->typeLibrary;
    types.newStructure("Point");
    types.newField("X", vmValType(VTP_INT));
    vmValType names(VTP_STRING);
    names.addDimension(4);
    types.newField("names", names);
    types.structures[0].implemented = 1;

    VmAsm a(*vm);   // adds code block 0 (main program at 0)
    // Names are written in lower case: "Total" becomes "total", as "Point" and "X" do below.
    a.var("Total", vmValType(VTP_REAL));
    a.var("p", vmValType(0).byRefType());
    vm->addStringConstant("hello");
    // Pushed directly; dataString("d") later adds "d" as the third constant, index 2.
    vm->stringConstants.push_back("");
    a.type(vmValType(VTP_INT));
    a.line(3).col(7);
    // The operand holds the library in its top byte and the function below it: library 0, function
    // 1, which is beta.
    a.op(OP_CALL_DLL, 0, (0 << 24) | 1);
    a.line(4).col(0x1234);
    a.op(OP_CALL_DLL, 0, (0 << 24) | 1);   // called twice, listed once
    a.op(OP_CALL_DLL, 0, 0);
    // Marks standard function 1, the spec named "second".
    a.op(OP_CALL_FUNC, 0, 1);
    a.op(OP_JUMP, 0, -2);
    a.end();
    a.data(VTP_INT, -7);
    a.data(VTP_REAL, realBits(0.5f));
    a.dataString("d");

    vmUserFuncPrototype f;
    f.hasReturnValue = true;
    f.returnType = vmValType(VTP_INT);
    f.localTypes = {vmValType(VTP_STRING), vmValType(VTP_INT)};
    f.localNames["s"] = 0;   // local 1 has no name
    f.paramCount = 1;
    vmUserFuncPrototype sub;
    vm->prototypes = {f, sub};
    vmUserFunc uf;
    uf.prototypeIndex = 1;
    uf.programOffset = 5;
    vm->userFunctions = {uf};
    vmCodeBlock block;
    block.name = "extra";
    block.programOffset = 2;
    block.runtimeFunctions = {-1, 0};
    // Written in ascending name order, so alpha comes before zeta.
    block.functionNames["zeta"] = 0;
    block.functionNames["alpha"] = 3;
    vm->codeBlocks.push_back(block);

    StandardTable& st = standard;
    compFuncSpec s0, s1;
    s1.params = {vmValType(VTP_STRING)};
    s1.hasReturnValue = true;
    s1.returnType = vmValType(VTP_STRING);
    st.specs = {s0, s1};
    st.names = {{"first", 0}, {"second", 1}};

    Bytes e = header();
    // type library
    e.i32(2);
    e.text("x").type(VTP_INT).i32(0);
    e.text("names").type(VTP_STRING, 1, 0, false, {4}).i32(1);
    e.i32(1);
    e.text("point").i32(0).i32(2).i32(7).u8(1).u8(1);
    // variables
    e.i32(2);
    e.text("total").i32(0).type(VTP_REAL);
    e.text("p").i32(0).type(0, 0, 1, true);
    // string constants
    e.i32(3).text("hello").text("").text("d");
    // type table
    e.i32(1).type(VTP_INT);
    // code: opcode, type, operand, line, column
    e.i32(6);
    e.instr(0x45, 0, 1, 3, 7);
    e.instr(0x45, 0, 1, 4, 0x1234);
    e.instr(0x45, 0, 0, 4, 0x1234);
    e.instr(0x43, 0, 1, 4, 0x1234);
    e.instr(0x40, 0, -2, 4, 0x1234);
    e.instr(0x01, 0, 0, 4, 0x1234);
    // DATA
    e.i32(3).i32(VTP_INT).i32(-7).i32(VTP_REAL).i32(realBits(0.5f)).i32(VTP_STRING).i32(2);
    // prototypes
    e.i32(2);
    // f: has a result, its type, two locals each as name then type, then one parameter; sub after
    // it writes 0, with no result type, and zero locals and parameters.
    e.u8(1).type(VTP_INT).i32(2).text("s").type(VTP_STRING).text("???").type(VTP_INT).i32(1);
    e.u8(0).i32(0).i32(0);
    // user functions
    e.i32(1).i32(1).i32(5);
    // code blocks: names in ascending order
    e.i32(2);
    // Block 0, the main program, has an empty name and sorts first.
    e.text("").i32(0).i32(0).i32(0);
    e.text("extra").i32(2).i32(2).i32(-1).i32(0).i32(2).text("alpha").i32(3).text("zeta").i32(0);
    ASSERT_EQ(stream(), e.b);

    // program.vm: the stream, used standard functions, then each library's used functions.
    e.i32(1).text("second").i32(1).type(VTP_STRING).u8(1).type(VTP_STRING).i32(-1);
    // The first library lists two used functions; "unused" is never called and so is left out.
    e.i32(2);
    e.i32(0).text("alpha").i32(1).type(VTP_INT).u8(1).type(VTP_REAL);
    // beta's array parameter is written with array level 2, pointer level 1 and by-reference set,
    // and no result.
    e.i32(1).text("beta").i32(2).type(VTP_STRING).type(VTP_INT, 2, 1, true).u8(0);
    e.i32(-1);
    e.i32(-1);   // the second library: nothing called
    EXPECT_EQ(state(), e.b);

    // A breakpoint patched over a call changes neither the code written nor the marking.
    std::string before = state();
    // The patch keeps the original opcode, and the writer's output is unchanged, code and marking
    // alike.
    vm->patchedOpcodes.push_back({2, vm->code[2].opcode});
    vm->code[2].opcode = OP_BREAKPT;
    EXPECT_EQ(state(), before);
    vm->code[2].opcode = OP_CALL_DLL;
    vm->patchedOpcodes.clear();

    // Operands naming no function are skipped.
    vm->code[4] = vmInstruction(OP_CALL_DLL, 0, (7 << 24) | 0, 4, 0x1234);
    vm->code.insert(vm->code.begin() + 5, vmInstruction(OP_CALL_DLL, 0, (1 << 24) | 9, 4, 0x1234));
    vm->code.insert(vm->code.begin() + 5, vmInstruction(OP_CALL_FUNC, 0, 5, 4, 0x1234));
    std::string corrupt = state();
    EXPECT_EQ(corrupt.substr(corrupt.size() - 4), Bytes().i32(-1).b);
}

TEST(NamedFuncSpecTable, EntriesSitAtTheirIndexAndGapsStayBlank) {
    compFuncSpec a, c;
    a.hasReturnValue = true;
    a.returnType = vmValType(VTP_REAL);
    c.params = {vmValType(VTP_INT)};
    std::multimap<std::string, int32_t> names = {{"cee", 2}, {"ay", 0}};
    // One entry per spec index; names are placed by the index they map to, so index 1 stays
    // nameless and keeps index 0.
    auto table = buildNamedFuncSpecTable(names, {a, compFuncSpec(), c});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].name, "ay");
    EXPECT_TRUE(table[0].hasReturnValue);
    EXPECT_EQ(table[1].name, "");
    EXPECT_EQ(table[1].index, 0);
    EXPECT_EQ(table[2].index, 2);
    EXPECT_EQ(table[2].params.size(), 1u);
    for (const auto& entry : table) EXPECT_FALSE(entry.used);
}

TEST_F(ProgramStream, TheFileHoldsTheStateAndFailuresHaveTheirTexts) {
    std::string path = ::testing::TempDir() + "program_stream_test.vm";
    {
        std::ofstream old(path, std::ios::binary);
        // A longer old file proves that writing replaces the contents rather than appending.
        old << std::string(5000, 'x');   // replaced, not appended to
    }
    writeVMStateFile(path, *vm, standard);
    std::ifstream in(path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, state());
    std::remove(path.c_str());

    // The reason follows the text and the path; what is not a regular file is refused at once
    // (the FIFO's held reader keeps a faulty writer from hanging the test).
    HeldFifo fifo(::testing::TempDir() + "program_stream_fifo.vm");
    ASSERT_TRUE(fifo.ready());
    const std::string missing = ::testing::TempDir() + "no-such-folder/x/program.vm";
    struct Row {
        std::string path;
        std::string text;
    };
    // Each message gives the text, the path, then the reason.
    const Row rows[] = {
        {missing, "Error creating VM state file. " + missing + ": No such file or directory"},
        {"/dev/full", "Error creating VM state file. /dev/full: Not a regular file"},
        {fifo.path, "Error creating VM state file. " + fifo.path + ": Not a regular file"},
    };
    for (const Row& row : rows) {
        try {
            writeVMStateFile(row.path, *vm, standard);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << row.path << " was written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), row.text) << row.path;
        }
    }
    // The FIFO is refused before anything is written, so it stays a FIFO and its reader gets
    // nothing.
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");
}

// A write that fails part way leaves the old file whole.
TEST_F(ProgramStream, AFileThatCannotBeWrittenWholeStaysAsItWas) {
    const std::string path = ::testing::TempDir() + "program_stream_limit.vm";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old program";
    }
    // The state must be longer than the 16-byte limit for the write to fail part way.
    ASSERT_GT(state().size(), 16u);
    try {
        // The limit lasts only for this try block.
        FileSizeLimit limit(16);
        writeVMStateFile(path, *vm, standard);
        ADD_FAILURE() << "written past the limit";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), "Error writing VM state file. " + path + ": File too large");
    }
    std::ifstream in(path, std::ios::binary);
    // The failed write left the old contents whole.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old program");
    std::remove(path.c_str());
}

}  // namespace

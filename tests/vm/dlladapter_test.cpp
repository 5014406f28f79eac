// Library calls end to end: a test library registered through the real registry is called by
// OP_CALL_DLL from hand-assembled code and uses every part of the runtime it is given.
#include "tests/vm/testplugin.h"
#include "tests/vm/vmasm.h"
#include "vm/ivmlongrunningfndonenotified.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"
#include "vm/velvmdlladapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Hook = std::function<void(IDLL_Vornic_Runtime&)>;
// Registered functions are plain function pointers, so each test's capturing lambda goes into a
// slot here and is reached through trampoline<N>; the fixture destructor empties every slot,
// because the lambdas capture locals of a test that has finished.
Hook hooks[8];
template <int N>
void trampoline(IDLL_Vornic_Runtime& rt) {
    // An empty slot makes the library call do nothing, which leaves the register and value stack
    // as they were.
    if (hooks[N]) hooks[N](rt);
}

// The test structure "rec" as C lays it out (46 bytes) and as the machine does (12 words).
#pragma pack(push, 1)
struct CRec {
    uint8_t b;
    uint8_t pad[3];
    int32_t i;
    double d;
    char s[8];
    int16_t sh[3];
    float f;
    uint32_t ptr;
    int64_t l;
};
#pragma pack(pop)
// 1 + 3 + 4 + 8 + 8 + 3·2 + 4 + 4 + 8 = 46 bytes, matching the fields and padding that load()
// registers for "rec", in the same order.
static_assert(sizeof(CRec) == 46, "packed like the description");
// Packed fields may sit at odd addresses: compare copies, never references.
template <typename T>
T copy(T value) {
    return value;
}
// Word offsets in the machine's copy of "rec": the sh array takes 5 words (a 2-word header, then 3
// elements), so W_SH = 4, W_F = 9, W_PTR = 10, W_L = 11 and REC_WORDS = 12.
enum RecWord { W_B, W_I, W_D, W_S, W_SH, W_F = W_SH + 5, W_PTR, W_L, REC_WORDS };

struct Notifier : IVMLongRunningFnDoneNotified {
    std::vector<bool> told;
    // Records one entry per completion in order; the flag is true when the call was dropped rather
    // than finished.
    void longRunningFnDone(bool dropped) override { told.push_back(dropped); }
};

// A long-running call that finishes on its third poll with result 99.
struct Waiter : IDLL_Vornic_LongRunningFunction {
    IDLL_Vornic_Runtime* rt;
    std::vector<std::string>* log;
    std::string name;
    // needsPolling and deleteWhenDone report these two flags; a waiter on the stack clears owned
    // so the machine never deletes it.
    bool polling = true, owned = true;
    int polls = 0;
    Waiter(IDLL_Vornic_Runtime* rt, std::vector<std::string>* log, std::string name)
        : rt(rt), log(log), name(std::move(name)) {}
    // Logging the deletion lets tests check whether, and when, the machine deleted the object.
    ~Waiter() override { log->push_back(name + " deleted"); }
    bool needsPolling() override { return polling; }
    bool deleteWhenDone() override { return owned; }
    void poll() override {
        log->push_back(name + " poll");
        // The first two polls only log; the third sets the result and ends the call.
        if (++polls == 3) {
            rt->setIntResult(99);
            rt->endLongRunningFunction();   // may delete this: the last thing done here
        }
    }
    void cancel() override { log->push_back(name + " cancel"); }
};

class LibraryCalls : public ::testing::Test {
protected:
    std::vector<std::string> log;
    // The plugin's load callback is this fixture's load(), so adding the plugin in the constructor
    // registers the functions and structure and sets recId; log is declared first because the
    // plugin writes into it.
    TestPlugin plugin{"lib", &log, [this](IDLL_Vornic_FunctionRegistry& r) { load(r); }};
    PluginManager manager{true};
    std::unique_ptr<VelVM> vm;
    std::unique_ptr<VmAsm> a;
    int recId = 0;
    // Declared after vm, yet the destructor body resets vm first, so the machine never keeps a
    // pointer to a destroyed notifier.
    Notifier notifier;

    LibraryCalls() {
        EXPECT_TRUE(manager.addLibrary(&plugin));
        machine(1000000, 10000);
    }
    ~LibraryCalls() override {
        // The assembler was built on *vm, so it is released before the machine.
        a.reset();
        vm.reset();   // may be gone already
        for (Hook& h : hooks) h = nullptr;
    }

    void load(IDLL_Vornic_FunctionRegistry& r) {
        r.registerVoidFunction("f0", trampoline<0>);
        r.registerVoidFunction("f1", trampoline<1>);
        r.registerVoidFunction("f2", trampoline<2>);
        r.registerVoidFunction("f3", trampoline<3>);
        r.registerVoidFunction("wait", trampoline<7>);
        // Applies to "wait", the function begun last; tests emit the OP_TIMESHARE that goes with
        // it by hand.
        r.setTimeshare();
        // Registration order gives f0 to f3 the indices 0 to 3 and "wait" index 4, so call(4)
        // reaches hooks[7]; the fields below go to this structure in the order CRec lays them out.
        recId = r.registerStructure("rec", 1, 0);
        r.addStructureField("b", DLL_CTYPE_BYTE);
        // Three bytes skipped in the C copy; padding has no machine word, which is why b and i sit
        // in neighbouring words.
        r.addStructurePadding(3);
        r.addStructureField("i", DLL_CTYPE_INT);
        r.addStructureField("d", DLL_CTYPE_DOUBLE);
        r.addStructureStringField("s", 8);
        r.addStructureField("sh", DLL_CTYPE_SHORT);
        // One dimension of 3 elements for the most recently added field, sh.
        r.setFieldArrayDims(1, 3);
        r.addStructureField("f", DLL_CTYPE_FLOAT);
        r.addStructureField("ptr", DLL_CTYPE_INT);
        // ptr becomes a pointer field; the structure test shows it is copied as 0 in both
        // directions.
        r.setFieldPointerLevel(1);
        r.addStructureField("l", DLL_CTYPE_LONG);
    }

    void machine(int32_t maxData, int32_t stack) {
        // The old assembler is dropped before the machine it was built on is replaced.
        a.reset();
        vm = std::make_unique<VelVM>(&manager, nullptr, maxData, stack);
        vm->doneNotifier = &notifier;
        // Structure types are registered into the new type library before specs are resolved, so
        // resolved specs use this machine's structure indices.
        manager.registerStructureTypes(vm->typeLibrary);
        manager.resolveFunctionSpecs();
        a = std::make_unique<VmAsm>(*vm);
    }

    // OP_CALL_DLL takes the registered function index as operand; the returned instruction address
    // lets tests compare it with vm->ip.
    int32_t call(int function) { return a->op(OP_CALL_DLL, 0, function); }
    int32_t& word(int32_t address) { return vm->data.words[size_t(address)]; }
    int32_t address(int32_t variable) { return vm->variables.variables[size_t(variable)].dataIndex; }
    // An array variable with DIM bounds given outermost first.
    int32_t dim(const std::string& name, vmValType element, std::initializer_list<int32_t> bounds) {
        // One dimension per bound goes on the type before the variable is made; the sizes come
        // from the values pushed below at run time.
        for (size_t i = 0; i < bounds.size(); ++i) element.addDimension(0);
        int32_t v = a->var(name, element);
        for (int32_t b : bounds) {
            a->intConst(b);
            // Bounds go on the stack in the order given, outermost first, and OP_DECLARE consumes
            // them; a bound of 2 gives 3 elements (0 to 2), stored after a 2-word header.
            a->op(OP_PUSH, VTP_INT);
        }
        a->op(OP_DECLARE, 0, v);
        return v;
    }
    int32_t scalar(const std::string& name, const vmValType& type) {
        int32_t v = a->var(name, type);
        a->op(OP_DECLARE, 0, v);
        return v;
    }
    void pushAddress(int32_t variable) {
        // Leaves the variable's data address in the register and pushes it as an int, which a hook
        // reads with getIntParam and then uses with the *At calls.
        a->op(OP_LOAD_VAR, 0, variable);
        a->op(OP_PUSH, VTP_INT);
    }
    // restart and run one slice.
    void start() {
        vm->restart();
        // The slice can end earlier at an OP_TIMESHARE, which tests place to split the program
        // into phases they inspect in turn.
        vm->run(1000);
    }
    std::string setText(int32_t& w, const std::string& text) {
        // A 0 word has no string slot yet: a new slot is allocated and its number written back
        // through the reference into the data word.
        if (w == 0) w = vm->strings.alloc();
        vm->strings.assign(w, text);
        return text;
    }
};

// ---- parameters, results, errors ----

TEST_F(LibraryCalls, ParametersCountFromTheLastAndResultsReachTheRegisters) {
    int seen = 0;
    float real = 0;
    std::string text;
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
        // Parameters count from the last value pushed: 1 is "abc", 2 is 2.5 and 3 is the 7 pushed
        // first.
        seen = rt.getIntParam(3);
        real = rt.getRealParam(2);
        text = rt.getStringParam(1);
        rt.setIntResult(42);
    };
    hooks[1] = [](IDLL_Vornic_Runtime& rt) { rt.setRealResult(-1.25f); };
    hooks[2] = [](IDLL_Vornic_Runtime& rt) {
        std::string local = "made here";
        rt.setStringResult(local.c_str());   // copied at once
    };
    a->intConst(7);
    a->op(OP_PUSH, VTP_INT);
    a->realConst(2.5f);
    a->op(OP_PUSH, VTP_REAL);
    a->str("abc");
    a->op(OP_PUSH, VTP_STRING);
    call(0);
    a->op(OP_POP, VTP_STRING);
    a->op(OP_POP, VTP_REAL);
    a->op(OP_POP, VTP_INT);
    // Ends the first slice, so the int result can be checked before the next call overwrites the
    // register.
    a->op(OP_TIMESHARE);
    call(1);
    a->op(OP_TIMESHARE);
    call(2);
    a->end();
    start();
    EXPECT_FALSE(vm->error) << vm->errorText;
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(real, 2.5f);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(vm->reg, 42);
    EXPECT_TRUE(vm->valueStack.empty());
    vm->run(1000);
    // Real results share reg with ints; bitsReal reinterprets its bits as a float.
    EXPECT_EQ(bitsReal(vm->reg), -1.25f);
    vm->run(1000);
    EXPECT_EQ(vm->regString, "made here");
    EXPECT_TRUE(vm->programEnded());
}

TEST_F(LibraryCalls, FunctionErrorStopsOnTheCallingInstruction) {
    hooks[1] = [](IDLL_Vornic_Runtime& rt) { rt.functionError("file not open"); };
    a->op(OP_NOP);
    // Sets the source position recorded on the instructions that follow, here the call.
    a->line(12).col(5);
    int32_t at = call(1);
    a->line(13);
    a->op(OP_NOP);
    a->end();
    start();
    ASSERT_TRUE(vm->error);
    EXPECT_EQ(vm->errorText, "Function error: file not open");
    // The error leaves ip on the call instead of moving past it, so its line and column are the
    // call's 12 and 5.
    EXPECT_EQ(vm->ip, at);
    EXPECT_EQ(vm->code[size_t(vm->ip)].sourceLine, 12);
    EXPECT_EQ(vm->code[size_t(vm->ip)].sourceColumn, 5);
}

TEST_F(LibraryCalls, ACallOutsideTheRegisteredFunctionsIsRefused) {
    // 5 is one past the last registered index (0 to 4); 1 << 24 and -1 lie even further outside,
    // and each operand gets a fresh machine because the previous one stopped in error.
    for (int32_t operand : {5, 1 << 24, -1}) {
        machine(100000, 1000);
        call(operand);
        a->end();
        start();
        EXPECT_TRUE(vm->error) << operand;
        EXPECT_EQ(vm->errorText, "Invalid opcode") << operand;
    }
}

TEST_F(LibraryCalls, RequestTimeshareEndsTheSliceAtTheNextConditionalEnd) {
    hooks[0] = [](IDLL_Vornic_Runtime& rt) { rt.requestTimeshare(); };
    a->op(OP_COND_TIMESHARE);   // nothing presented yet: no effect
    call(0);
    a->op(OP_COND_TIMESHARE);
    a->op(OP_NOP);
    a->end();
    start();
    // Instructions are 0 the first conditional, 1 the call, 2 the second conditional, 3 the nop:
    // the request ends the slice at 2 and the nop has not run.
    EXPECT_EQ(vm->ip, 3);
    EXPECT_FALSE(vm->programEnded());
}

TEST_F(LibraryCalls, ScalarResultsFromDescribedCData) {
    struct Row {
        const char* name;
        int code;
        int length;
        std::vector<uint8_t> bytes;
        int32_t reg;
        std::string text;
    };
    // Little-endian bytes of the low n bytes of v, such as le(0xFFFE, 2) = {0xFE, 0xFF}.
    auto le = [](uint64_t v, int n) {
        std::vector<uint8_t> b;
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return b;
    };
    double tenth = 0.1;
    uint64_t tenthBits;
    // The exact bit pattern of double 0.1, taken with memcpy to avoid type-punning through
    // pointers.
    std::memcpy(&tenthBits, &tenth, 8);
    // The expected register value is the machine form: 0x0000000500000007 as LONG gives 7, and the
    // double 0.1 gives the bits of float 0.1f; string rows compare regString instead.
    const Row rows[] = {
        {"byte zero-extends", DLL_CTYPE_BYTE, 0, {0xFF}, 255, ""},
        {"short sign-extends", DLL_CTYPE_SHORT, 0, le(0xFFFE, 2), -2, ""},
        {"int", DLL_CTYPE_INT, 0, le(0x80000001u, 4), int32_t(0x80000001u), ""},
        {"long keeps the low 32 bits", DLL_CTYPE_LONG, 0, le(0x0000000500000007ull, 8), 7, ""},
        {"float", DLL_CTYPE_FLOAT, 0, le(uint32_t(realBits(1.5f)), 4), realBits(1.5f), ""},
        {"double narrows", DLL_CTYPE_DOUBLE, 0, le(tenthBits, 8), realBits(0.1f), ""},
        {"string to its NUL", DLL_CTYPE_STRING, 6, {'h', 'i', 0, 'x', 'y', 'z'}, 0, "hi"},
        {"string bounded by its length", DLL_CTYPE_STRING, 3, {'a', 'b', 'c', 'd', 'e', 0}, 0, "abc"},
    };
    for (const Row& row : rows) {
        machine(100000, 1000);
        // Capturing row by reference is fine because start() runs this hook before the loop moves
        // to the next row.
        hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
            // Only strings carry a length, so they start their description with beginCStringType;
            // every other row starts with its type code.
            if (row.code == DLL_CTYPE_STRING)
                rt.beginCStringType(row.length);
            else
                rt.beginCType(row.code);
            rt.writeResult(row.bytes.data());
        };
        call(0);
        a->end();
        start();
        EXPECT_FALSE(vm->error) << row.name;
        if (row.code == DLL_CTYPE_STRING)
            EXPECT_EQ(vm->regString, row.text) << row.name;
        else
            EXPECT_EQ(vm->reg, row.reg) << row.name;
    }
}

TEST_F(LibraryCalls, DoubleParametersWidenAndNarrow) {
    double widened = 0;
    float back = 0;
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
        // The call chains on the value beginCType returns; reading as DOUBLE widens the machine's
        // real 2.5 to the double 2.5.
        rt.beginCType(DLL_CTYPE_DOUBLE)->readParam(1, &widened);
        double d = 1.0 / 3.0;
        rt.writeParam(1, &d);   // into the argument word, which the caller discards
        // Reading back as a real narrows the 1/3 just written to float precision.
        back = rt.getRealParam(1);
    };
    a->realConst(2.5f);
    a->op(OP_PUSH, VTP_REAL);
    call(0);
    a->op(OP_POP, VTP_REAL);
    a->end();
    start();
    EXPECT_EQ(widened, 2.5);
    EXPECT_EQ(back, float(1.0 / 3.0));
}

// ---- data words by address ----

TEST_F(LibraryCalls, DataWordsByAddress) {
    int32_t n = scalar("n", vmValType(VTP_INT));
    int32_t s = scalar("s", vmValType(VTP_STRING));
    std::string full, cut, one;
    char untouched[4] = {'k', 'e', 'e', 'p'};
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
        int at = rt.getIntParam(1);
        rt.setStringAt(at, "hello");   // a 0 word gets a slot
        char buf[16];
        full = rt.getStringAt(at, buf, sizeof buf);
        // With a 3-byte buffer only 2 characters fit before the NUL, giving "he"; a 1-byte buffer
        // gives "".
        cut = rt.getStringAt(at, buf, 3);
        one = rt.getStringAt(at, buf, 1);
        // A size of 0 writes nothing and returns the buffer pointer itself; EXPECT_EQ compares the
        // two pointers.
        EXPECT_EQ(rt.getStringAt(at, untouched, 0), untouched);
        rt.setStringAt(at, "again");   // the same slot
    };
    hooks[1] = [&](IDLL_Vornic_Runtime& rt) {
        int at = rt.getIntParam(1);
        // The same word holds an int and then a real, so after the call it keeps the bits of
        // 0.75f.
        rt.setIntAt(at, 5);
        EXPECT_EQ(rt.getIntAt(at), 5);
        rt.setRealAt(at, 0.75f);
        EXPECT_EQ(rt.getRealAt(at), 0.75f);
    };
    pushAddress(s);
    call(0);
    a->op(OP_POP, VTP_INT);
    pushAddress(n);
    call(1);
    a->op(OP_POP, VTP_INT);
    a->end();
    start();
    EXPECT_FALSE(vm->error) << vm->errorText;
    EXPECT_EQ(full, "hello");
    EXPECT_EQ(cut, "he");
    EXPECT_EQ(one, "");
    EXPECT_EQ(std::string(untouched, 4), "keep");
    int32_t slot = word(address(s));
    // A positive slot shows setStringAt allocated one for the 0 word.
    EXPECT_GT(slot, 0);
    EXPECT_EQ(vm->strings.text(slot), "again");
    EXPECT_EQ(vm->strings.inUseCount(), 2);   // slot 0 and the one string
    EXPECT_EQ(bitsReal(word(address(n))), 0.75f);
}

// ---- whole arrays ----

TEST_F(LibraryCalls, ArrayParametersArePaddedOrCutToTheCSizes) {
    int32_t v = dim("v", vmValType(VTP_INT), {2});         // 3 elements
    int32_t m = dim("m", vmValType(VTP_INT), {1, 2});      // 2 by 3
    int32_t r = dim("r", vmValType(VTP_REAL), {1});        // 2 elements
    a->op(OP_TIMESHARE);
    pushAddress(v);
    pushAddress(m);
    pushAddress(r);
    call(0);
    a->end();
    // Each C buffer starts at -1, so the expected zeros show the copy writes every C element and
    // pads those past the machine's with 0.
    std::vector<int> five(5, -1), two(2, -1), grid(2 * 4, -1), tall(3 * 2, -1);
    std::vector<float> reals(3, -1);
    int dims[3] = {};
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
        // Parameter 3 is v, the first address pushed; a 5-element C buffer gets its 3 values and
        // two zeros, and a 2-element one gets only the first 2.
        rt.getIntArrayParam(3, five.data(), 1, 5);
        rt.getIntArrayParam(3, two.data(), 1, 2);
        // m is 2 by 3, the C grid 2 by 4: each row gets its 3 values and a trailing 0.
        rt.getIntArrayParam(2, grid.data(), 2, 2, 4);
        // A 3-by-2 C grid takes the first 2 of each of m's 2 rows; its third row has no machine
        // row and becomes zeros.
        rt.getIntArrayParam(2, tall.data(), 2, 3, 2);
        rt.getRealArrayParam(1, reals.data(), 1, 3);
        // Dimension 0 is the outermost: m's sizes come back as 2 and then 3.
        dims[0] = rt.getArrayDimension(2, 0);
        dims[1] = rt.getArrayDimension(2, 1);
        dims[2] = rt.getArrayDimension(3, 0);
    };
    // Stops at the OP_TIMESHARE after the declarations, so elements can be written before the call
    // runs.
    start();   // the declarations
    for (int j = 0; j < 3; ++j) word(address(v) + 2 + j) = 10 + j;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) word(address(m) + 2 + i * 5 + 2 + j) = 10 * (i + 1) + j;
    word(address(r) + 2) = realBits(0.5f);
    word(address(r) + 3) = realBits(-2);
    vm->run(1000);
    ASSERT_FALSE(vm->error) << vm->errorText;
    EXPECT_EQ(five, (std::vector<int>{10, 11, 12, 0, 0}));
    EXPECT_EQ(two, (std::vector<int>{10, 11}));
    EXPECT_EQ(grid, (std::vector<int>{10, 11, 12, 0, 20, 21, 22, 0}));
    EXPECT_EQ(tall, (std::vector<int>{10, 11, 20, 21, 0, 0}));
    EXPECT_EQ(reals, (std::vector<float>{0.5f, -2, 0}));
    EXPECT_EQ(dims[0], 2);
    EXPECT_EQ(dims[1], 3);
    EXPECT_EQ(dims[2], 3);
}

TEST_F(LibraryCalls, ArrayResultsAreNewTemporaryArraysThatCanBePassedBack) {
    const float src[2][3] = {{1, 2, 3}, {4, 5, 6}};
    const int ints[4] = {7, 8, 9, 10};
    int outer = 0, inner = 0;
    std::vector<float> back(6);
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) { rt.setRealArrayResult(&src[0][0], 2, 2, 3); };
    hooks[1] = [&](IDLL_Vornic_Runtime& rt) {
        outer = rt.getArrayDimension(1, 0);
        inner = rt.getArrayDimension(1, 1);
        rt.getRealArrayParam(1, back.data(), 2, 2, 3);
    };
    hooks[2] = [&](IDLL_Vornic_Runtime& rt) { rt.setIntArrayResult(ints, 1, 4); };
    call(0);
    // The first result's address, left in the register, becomes the parameter of the second call.
    a->op(OP_PUSH, VTP_INT);
    call(1);
    a->op(OP_POP, VTP_INT);
    a->op(OP_TIMESHARE);
    call(2);
    a->end();
    start();
    ASSERT_FALSE(vm->error) << vm->errorText;
    int32_t at = vm->reg2;   // the first result, popped after the second call
    EXPECT_EQ(at, 1);        // temporary data starts at word 1
    EXPECT_EQ(word(at), 2);
    // Each header pair holds the element count and the words per element: 2 rows of 5 words, then
    // the first row's 3 elements of 1 word.
    EXPECT_EQ(word(at + 1), 5);
    EXPECT_EQ(word(at + 2), 3);
    // Element (1, 2) sits at 1 + 2 + 5 + 2 + 2 = 12 and holds the last value, 6.
    EXPECT_EQ(bitsReal(word(at + 2 + 5 + 2 + 2)), 6.0f);
    // The first result takes 2 + 2·5 = 12 words, so the next free temporary word is 13.
    EXPECT_EQ(vm->data.tempTop, at + 12);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(back, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    vm->run(1000);
    int32_t list = vm->reg;
    // The second result starts where the first ends, so the first one's words are still in use;
    // its element 3 sits at 13 + 2 + 3 = 18.
    EXPECT_EQ(list, 13);
    EXPECT_EQ(word(list), 4);
    EXPECT_EQ(word(list + 1), 1);
    EXPECT_EQ(word(list + 5), 10);
}

TEST_F(LibraryCalls, ResultsThatDoNotFitStopTheProgram) {
    struct Row {
        const char* name;
        Hook hook;
    };
    static const int big[1] = {0};
    // These sizes fail in different ways: 2000 words exceed the free space, -1 is negative,
    // 0x10000 cubed overflows 32 bits, 5000 described ints exceed the free space, and the
    // described product of four sizes overflows.
    const Row rows[] = {
        {"more than the free words", [](IDLL_Vornic_Runtime& rt) { rt.setIntArrayResult(big, 1, 2000); }},
        {"negative size", [](IDLL_Vornic_Runtime& rt) { rt.setIntArrayResult(big, 2, 3, -1); }},
        {"overflowing size", [](IDLL_Vornic_Runtime& rt) {
             rt.setRealArrayResult(reinterpret_cast<const float*>(big), 3, 0x10000, 0x10000, 0x10000);
         }},
        {"described result", [](IDLL_Vornic_Runtime& rt) {
             rt.beginCType(DLL_CTYPE_INT)->setCArrayDims(1, 5000);
             rt.writeResult(big);
         }},
        {"overflowing description", [](IDLL_Vornic_Runtime& rt) {
             rt.beginCType(DLL_CTYPE_DOUBLE)->setCArrayDims(4, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 2);
             rt.writeResult(big);
         }},
    };
    for (const Row& row : rows) {
        machine(100000, 1000);   // under 1000 free words between the temporaries and the stack
        hooks[0] = row.hook;
        a->op(OP_NOP);
        call(0);
        a->end();
        start();
        EXPECT_TRUE(vm->error) << row.name;
        EXPECT_EQ(vm->errorText, "Ran out of function variable memory") << row.name;
        // ip is 1, the call, because instruction 0 is the NOP.
        EXPECT_EQ(vm->ip, 1) << row.name;
        // tempTop is back at 1: no partial result is left behind.
        EXPECT_EQ(vm->data.tempTop, 1) << row.name;
    }
}

TEST_F(LibraryCalls, StringsPastTheStoreBoundsStopTheProgramAndKeepNothing) {
    struct Row {
        const char* name;
        std::function<void(IDLL_Vornic_Runtime&, int32_t address)> hook;
    };
    static const char nine[] = "123456789";
    const Row rows[] = {
        {"result", [](IDLL_Vornic_Runtime& rt, int32_t) { rt.setStringResult(nine); }},
        {"described result", [](IDLL_Vornic_Runtime& rt, int32_t) { rt.beginCStringType(9)->writeResult(nine); }},
        {"data word", [](IDLL_Vornic_Runtime& rt, int32_t address) { rt.setStringAt(address, nine); }},
    };
    for (const Row& row : rows) {
        machine(100000, 1000);
        vm->strings = vmStore(8, 20);  // small bounds stand for 256 MiB and 1 GiB
        const int32_t s = scalar("s", vmValType(VTP_STRING));
        hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
            // The hook first sets a string and the register text so the test can check the failing
            // write changes neither.
            setText(word(address(s)), "kept");
            vm->regString = "register";
            row.hook(rt, address(s));
        };
        call(0);
        a->end();
        start();
        EXPECT_TRUE(vm->error) << row.name;
        EXPECT_EQ(vm->errorText, "String too long") << row.name;
        EXPECT_EQ(vm->ip, 1) << row.name;
        EXPECT_EQ(vm->regString, "register") << row.name;
        EXPECT_EQ(vm->strings.text(word(address(s))), "kept") << row.name;
    }
}

// ---- copies laid out by a C type description ----

TEST_F(LibraryCalls, StructuresCopyFieldByFieldAroundPaddingAndPointers) {
    ASSERT_GT(recId, 0);
    // The structure's registry id differs from its index in this machine's type library, which
    // variables use.
    int32_t recIndex = manager.structureStore.get(recId)->vmIndex;
    ASSERT_EQ(vm->typeLibrary.structures[size_t(recIndex)].dataSize, REC_WORDS);
    int32_t r = scalar("r", vmValType(recIndex));
    a->op(OP_TIMESHARE);
    pushAddress(r);
    call(0);
    a->op(OP_POP, VTP_INT);
    a->op(OP_TIMESHARE);
    call(1);
    a->end();

    CRec in;
    // Every byte starts as 0xAA, so a byte the copy skips, such as padding, stays visible.
    std::memset(&in, 0xAA, sizeof in);
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
        rt.beginCType(recId);
        rt.readParam(1, &in);
        CRec out = in;
        out.b = 0x80;
        out.i = -3;
        out.d = 0.25;
        std::memcpy(out.s, "12345678", 8);   // fills the field: no NUL inside
        out.sh[0] = -1;
        out.sh[2] = 300;
        out.f = 9.5f;
        out.ptr = 0xDEADBEEF;
        out.l = -2;
        rt.writeParam(1, &out);
    };
    CRec result;
    hooks[1] = [&](IDLL_Vornic_Runtime& rt) {
        std::memset(&result, 0, sizeof result);
        result.b = 7;
        result.i = 8;
        std::memcpy(result.s, "ok", 3);
        result.sh[1] = 9;
        rt.beginCType(recId)->writeResult(&result);
    };

    start();   // the declaration
    int32_t at = address(r);
    // 0x1FF is wider than a BYTE: only the low 8 bits, 0xFF, reach the C field.
    word(at + W_B) = 0x1FF;
    word(at + W_I) = 123456;
    word(at + W_D) = realBits(1.5f);
    // An 8-byte field takes at most 7 characters and a NUL, so this text arrives as "a long ".
    setText(word(at + W_S), "a long text");
    EXPECT_EQ(word(at + W_SH), 3);      // the array header written by the declaration
    EXPECT_EQ(word(at + W_SH + 1), 1);
    word(at + W_SH + 2) = 70000;        // a SHORT keeps the low 16 bits
    word(at + W_SH + 4) = -5;
    word(at + W_F) = realBits(-0.5f);
    word(at + W_PTR) = 77;              // a pointer inside the data is never translated
    word(at + W_L) = -9;
    vm->run(1000);
    ASSERT_FALSE(vm->error) << vm->errorText;

    EXPECT_EQ(copy(in.b), 0xFF);
    EXPECT_EQ(copy(in.pad[0]), 0xAA);         // padding is skipped, not written
    EXPECT_EQ(copy(in.i), 123456);
    EXPECT_EQ(copy(in.d), 1.5);
    EXPECT_STREQ(in.s, "a long ");      // at most length - 1 bytes and a NUL
    // 70000 & 0xFFFF = 4464: the C short gets the low 16 bits of the word.
    EXPECT_EQ(copy(in.sh[0]), int16_t(70000 & 0xFFFF));
    // Element 1 was never set and the declaration leaves it 0.
    EXPECT_EQ(copy(in.sh[1]), 0);
    EXPECT_EQ(copy(in.sh[2]), -5);
    EXPECT_EQ(copy(in.f), -0.5f);
    // 77 in the machine becomes a null pointer in C.
    EXPECT_EQ(copy(in.ptr), 0u);
    EXPECT_EQ(copy(in.l), -9);

    EXPECT_EQ(word(at + W_B), 0x80);    // BYTE zero-extends
    EXPECT_EQ(word(at + W_I), -3);
    EXPECT_EQ(bitsReal(word(at + W_D)), 0.25f);
    // All 8 bytes of a field without a NUL are read, bounded by the field length.
    EXPECT_EQ(vm->strings.text(word(at + W_S)), "12345678");
    EXPECT_EQ(word(at + W_SH + 2), -1);
    EXPECT_EQ(word(at + W_SH + 4), 300);
    EXPECT_EQ(bitsReal(word(at + W_F)), 9.5f);
    // The written 0xDEADBEEF comes back as 0.
    EXPECT_EQ(word(at + W_PTR), 0);
    EXPECT_EQ(word(at + W_L), -2);
    EXPECT_EQ(word(at + W_SH), 3);      // headers untouched

    vm->run(1000);
    ASSERT_FALSE(vm->error) << vm->errorText;
    int32_t made = vm->reg;
    EXPECT_GE(made, 1);
    // A structure result is a new record of 12 words in the temporary area.
    EXPECT_EQ(vm->data.tempTop, made + REC_WORDS);
    EXPECT_EQ(word(made + W_B), 7);
    EXPECT_EQ(word(made + W_I), 8);
    EXPECT_EQ(vm->strings.text(word(made + W_S)), "ok");
    // The new record gets the array header too, not just the copied values.
    EXPECT_EQ(word(made + W_SH), 3);
    EXPECT_EQ(word(made + W_SH + 1), 1);
    EXPECT_EQ(word(made + W_SH + 3), 9);
}

TEST_F(LibraryCalls, DescribedArraysCopyAsManyElementsAsBothSidesHave) {
    int32_t names = dim("names", vmValType(VTP_STRING), {2});   // 3 texts
    int32_t grid = dim("grid", vmValType(VTP_INT), {1, 2});     // 2 by 3
    a->op(OP_TIMESHARE);
    pushAddress(names);
    pushAddress(grid);
    call(0);
    a->end();
    char texts[2][4];
    std::memset(texts, '#', sizeof texts);
    uint8_t bytes[3][2];
    std::memset(bytes, 0xEE, sizeof bytes);
    hooks[0] = [&](IDLL_Vornic_Runtime& rt) {
        // C has 2 strings of 4 bytes and the machine 3 texts: only the first 2 are copied in
        // either direction.
        rt.beginCStringType(4)->setCArrayDims(1, 2);
        rt.readParam(2, texts);
        char replace[2][4] = {{'w', 'x', 'y', 'z'}, {'q', 0, 'r', 's'}};
        rt.writeParam(2, replace);
        rt.beginCType(DLL_CTYPE_BYTE)->setCArrayDims(2, 3, 2);
        rt.readParam(1, bytes);
        uint8_t put[3][2] = {{1, 2}, {3, 4}, {5, 6}};
        rt.writeParam(1, put);
    };
    start();
    setText(word(address(names) + 2), "hello");
    setText(word(address(names) + 4), "third");
    int32_t g = address(grid);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) word(g + 2 + i * 5 + 2 + j) = 0x100 * i + j + 1;
    vm->run(1000);
    ASSERT_FALSE(vm->error) << vm->errorText;
    EXPECT_STREQ(texts[0], "hel");
    // The second element had a 0 word, no string, so it reads as empty text.
    EXPECT_STREQ(texts[1], "");
    EXPECT_EQ(vm->strings.text(word(address(names) + 2)), "wxyz");
    EXPECT_EQ(vm->strings.text(word(address(names) + 3)), "q");   // a new slot for a 0 word
    // The third text lies past the C array and keeps its value.
    EXPECT_EQ(vm->strings.text(word(address(names) + 4)), "third");
    // C is 3 by 2, the machine 2 by 3: 2 rows of 2 each way; the rest stays as it was.
    const uint8_t expectRead[3][2] = {{1, 2}, {1, 2}, {0xEE, 0xEE}};
    EXPECT_EQ(std::memcmp(bytes, expectRead, sizeof bytes), 0);
    const int32_t expectGrid[2][3] = {{1, 2, 3}, {3, 4, 0x103}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(word(g + 2 + i * 5 + 2 + j), expectGrid[i][j]) << i << "," << j;
}

// ---- long-running calls ----

TEST_F(LibraryCalls, ALongRunningCallIsPolledUntilItCompletes) {
    Waiter* waiter = nullptr;
    hooks[7] = [&](IDLL_Vornic_Runtime& rt) {
        // Made on the heap because deleteWhenDone stays true and the machine deletes it when done.
        waiter = new Waiter(&rt, &log, "w");
        rt.beginLongRunningFunction(waiter);
    };
    // Function index 4 is "wait", which reaches hooks[7].
    call(4);
    a->op(OP_TIMESHARE);   // as the compiler emits it for a function registered with setTimeshare
    int32_t after = a->op(OP_NOP);
    a->end();
    log.clear();
    start();
    EXPECT_EQ(vm->pendingFunction, waiter);
    // The call is pending and the slice has passed the OP_TIMESHARE that follows it; ip rests on
    // the nop.
    EXPECT_EQ(vm->ip, after);
    vm->run(1000);
    vm->run(1000);
    EXPECT_EQ(vm->ip, after);             // no instruction runs while it is pending
    EXPECT_EQ(vm->pendingFunction, waiter);
    vm->run(1000);                        // the third poll completes and deletes it
    EXPECT_EQ(vm->pendingFunction, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"w poll", "w poll", "w poll", "w deleted"}));
    // One completion, reported as not dropped.
    EXPECT_EQ(notifier.told, std::vector<bool>{false});
    EXPECT_EQ(vm->reg, 99);
    vm->run(1000);
    EXPECT_TRUE(vm->programEnded());
    EXPECT_EQ(vm->reg, 99);
}

TEST_F(LibraryCalls, ACallThatNeedsNoPollingWaitsForItsOwnCompletion) {
    // A stack waiter with both flags cleared: the machine neither polls nor deletes it.
    Waiter waiter(vm->runtimeAdapter, &log, "w");
    waiter.polling = false;
    waiter.owned = false;
    hooks[7] = [&](IDLL_Vornic_Runtime& rt) { rt.beginLongRunningFunction(&waiter); };
    call(4);
    a->op(OP_TIMESHARE);
    a->end();
    log.clear();
    start();
    vm->run(1000);
    vm->run(1000);
    // No poll was logged, since needsPolling returns false.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(vm->pendingFunction, &waiter);
    vm->runtimeAdapter->endLongRunningFunction();   // say, from a key press
    EXPECT_EQ(vm->pendingFunction, nullptr);
    EXPECT_TRUE(log.empty());                        // not deleted: it did not ask
    vm->runtimeAdapter->endLongRunningFunction();    // nothing pending: nothing happens
    // A single completion, not dropped; the second end added none.
    EXPECT_EQ(notifier.told, std::vector<bool>{false});
    vm->run(1000);
    EXPECT_TRUE(vm->programEnded());
}

TEST_F(LibraryCalls, PendingCallsAreDroppedByANewCallARestartOrANewProgram) {
    IDLL_Vornic_Runtime& rt = *vm->runtimeAdapter;
    log.clear();
    Waiter* first = new Waiter(&rt, &log, "first");
    Waiter kept(&rt, &log, "kept");
    kept.owned = false;
    rt.beginLongRunningFunction(first);
    rt.beginLongRunningFunction(&kept);   // the first is cancelled and deleted
    rt.beginLongRunningFunction(&kept);   // already pending: nothing happens
    EXPECT_EQ(vm->pendingFunction, &kept);
    EXPECT_EQ(log, (std::vector<std::string>{"first cancel", "first deleted"}));
    // Replacing a pending call reports it as dropped.
    EXPECT_EQ(notifier.told, std::vector<bool>{true});
    vm->restart();
    EXPECT_EQ(vm->pendingFunction, nullptr);
    // restart cancels the pending call but keeps it, since it is not owned.
    EXPECT_EQ(log.back(), "kept cancel");
    rt.beginLongRunningFunction(new Waiter(&rt, &log, "third"));
    // newProgram drops the pending call too; this one is owned, so it is cancelled and then
    // deleted.
    vm->newProgram();
    EXPECT_EQ(vm->pendingFunction, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first cancel", "first deleted", "kept cancel",
                                             "third cancel", "third deleted"}));
    EXPECT_EQ(notifier.told, (std::vector<bool>{true, true, true}));
}

TEST_F(LibraryCalls, AMachineDestroyedWithACallPendingCancelsIt) {
    IDLL_Vornic_Runtime& rt = *vm->runtimeAdapter;
    log.clear();
    rt.beginLongRunningFunction(new Waiter(&rt, &log, "w"));
    // Destroying the machine cancels the owned pending call and deletes it.
    vm.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"w cancel", "w deleted"}));
    EXPECT_TRUE(notifier.told.empty());   // its owner is going away too
}

// ---- RUN ----

TEST_F(LibraryCalls, RunStopsAndStartsEveryLibraryAndGoesOnIfOneRefuses) {
    a->op(OP_NOP);
    a->op(OP_RUN);
    a->end();
    vm->restart();
    log.clear();
    // Makes the library's start fail with this error text.
    plugin.startResult = false;
    plugin.error = "busy";
    vm->run(1000);
    EXPECT_FALSE(vm->error);
    // OP_RUN ends and restarts every library and leaves the machine at the first instruction with
    // no machine error.
    EXPECT_EQ(vm->ip, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"lib.end", "lib.start"}));
    // The refused start reaches only the manager's errorText.
    EXPECT_EQ(manager.errorText, "Error initialising plugin Builtin library: busy");
}

}  // namespace

// Every run-time error text the machine raises, each from a minimal hand-assembled program:
// the exact text, and the failing instruction's index, line and column.
#include <climits>
#include <functional>

#include "tests/vm/vmfixture.h"

namespace {

// Builds one small hand-assembled program per table row, each ending in an instruction that raises
// a run-time error, then runs it and checks the reported text, instruction index, line and column.
// Each builder marks its failing instruction with failAt, which gives it the fixed line failLine
// and column failCol. The driver takes the last emitted instruction as the failing one and appends
// a NOP on the next line at column 0 before the end, so a position taken from any later
// instruction would not match. A second test pins the order and count of the machine's error-text
// table.
constexpr int32_t failLine = 99;
constexpr uint16_t failCol = 7;

// build gets both the assembler and the machine: rows that need a structure type or a smaller
// string store set them on the machine before any code runs.
struct ErrorRow {
    const char* text;
    std::function<void(VmAsm&, VelVM&)> build;  // marks the failing instruction with failAt()
};

// Sets the position that the next emitted instruction carries and returns the same assembler, so
// the failing op is chained straight on.
VmAsm& failAt(VmAsm& a) { return a.line(failLine).col(failCol); }

// DIM v(bounds...) for a global array of INT, bounds outermost first.
int32_t dimArray(VmAsm& a, const char* name, std::initializer_list<int32_t> bounds, vmValType element = T::Int()) {
    // Each bound adds a dimension of size 0 to the type only; the real sizes are pushed as values
    // below and read by OP_DECLARE, so {2, 4} gives a two-dimensional type with its bounds decided
    // at run time.
    vmValType t = element;
    for (size_t i = 0; i < bounds.size(); ++i) t.addDimension(0);  // sizes come at run time
    int32_t v = a.var(name, t);
    // Bounds are loaded and pushed outermost first, the order OP_DECLARE takes them from the
    // stack; a bound b gives indices 0 to b, as the index rows below rely on.
    for (int32_t b : bounds) {
        a.intConst(b);
        a.op(OP_PUSH, VTP_INT);
    }
    a.op(OP_DECLARE, 0, v);
    return v;
}

// Calls a new function with the given locals; its body follows at once.
int32_t enterFunction(VmAsm& a, std::initializer_list<std::pair<const char*, vmValType>> locals) {
    // The body sits right after OP_CALL_USER_FUNC, so the row's next instruction runs inside the
    // new frame with all its locals still undeclared.
    int32_t f = a.function({});
    for (auto& [name, t] : locals) a.local(f, name, t);
    a.op(OP_CREATE_USER_FRAME, 0, f);
    a.op(OP_CALL_USER_FUNC);
    a.body(f);
    return f;
}

const ErrorRow rows[] = {
    {"Invalid opcode", [](VmAsm& a, VelVM&) { failAt(a).op(0x44); }},
    {"UnDIMmed variable",
     [](VmAsm& a, VelVM&) {
         // Named but never declared, so the load fails.
         int32_t x = a.var("x", T::Int());
         failAt(a).op(OP_LOAD_VAR, 0, x);
     }},
    {"Array index out of range",
     [](VmAsm& a, VelVM&) {
         int32_t v = dimArray(a, "a", {2});
         // The array is pushed while the index constant is loaded and popped back after, so
         // OP_ARRAY_INDEX gets both; index 3 is one past the last element.
         a.op(OP_LOAD_VAR, 0, v);
         a.op(OP_PUSH, VTP_INT);
         a.intConst(3);  // three elements: 0 to 2
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_ARRAY_INDEX);
     }},
    {"Array index out of range",
     [](VmAsm& a, VelVM&) {
         int32_t v = dimArray(a, "a", {2});
         a.op(OP_LOAD_VAR, 0, v);
         a.op(OP_PUSH, VTP_INT);
         // One below the first element.
         a.intConst(-1);
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_ARRAY_INDEX);
     }},
    {"ReDIMmed variable",
     [](VmAsm& a, VelVM&) {
         int32_t x = a.var("x", T::Int());
         a.op(OP_DECLARE, 0, x);
         // The second declaration of the same variable is the failing one.
         failAt(a).op(OP_DECLARE, 0, x);
     }},
    {"Variable is too big",  // the largest bound: its count does not fit in 32 bits
     [](VmAsm& a, VelVM&) {
         // Bound INT_MAX means INT_MAX + 1 elements, a count that does not fit in 32 bits.
         int32_t v = a.var("a", T::Arr(T::Int(), {0}));
         a.intConst(INT_MAX);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_DECLARE, 0, v);
     }},
    {"Variable is too big",
     [](VmAsm& a, VelVM&) {
         a.intConst(30000);  // the machine holds 20000 words
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_ALLOC, 0, a.type(T::Arr(T::Int(), {1})));
     }},
    {"Ran out of variable memory",
     [](VmAsm& a, VelVM&) {
         // The first array already takes part of the 20000 words, so a second one of the same
         // bound no longer fits, though on its own it is not too big.
         dimArray(a, "a", {9000});
         a.intConst(9000);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_ALLOC, 0, a.type(T::Arr(T::Int(), {1})));
     }},
    {"Operator cannot be applied to data type", [](VmAsm& a, VelVM&) { failAt(a).op(OP_OP_MINUS, VTP_STRING); }},
    {"Unset pointer", [](VmAsm& a, VelVM&) { failAt(a).op(OP_DEREF, VTP_INT); }},
    {"Unset pointer",
     [](VmAsm& a, VelVM&) {
         int32_t x = a.var("x", T::Int());
         // x is declared but never set, so the address handed to OP_DEREF is unset.
         a.op(OP_DECLARE, 0, x);
         a.op(OP_LOAD_VAR, 0, x);
         failAt(a).op(OP_DEREF, VTP_VOID);
     }},
    {"Unset pointer", [](VmAsm& a, VelVM&) { failAt(a).op(OP_ADD_CONST, 0, 1); }},
    {"Unset pointer", [](VmAsm& a, VelVM&) { failAt(a).op(OP_ARRAY_INDEX); }},
    {"Unset pointer", [](VmAsm& a, VelVM&) { failAt(a).op(OP_SAVE, VTP_INT); }},
    {"Unset pointer",
     [](VmAsm& a, VelVM&) {
         // An address of -1 for a string save.
         a.intConst(-1);
         a.op(OP_PUSH, VTP_INT);
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_SAVE, VTP_STRING);
     }},
    {"Unset pointer",
     [](VmAsm& a, VelVM&) {
         int32_t x = a.var("x", T::Int());
         a.op(OP_DECLARE, 0, x);
         a.op(OP_LOAD_VAR, 0, x);
         a.op(OP_PUSH, VTP_INT);
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_SAVE, VTP_UNDEFINED);
     }},
    {"Unset pointer",
     [](VmAsm& a, VelVM&) {
         int32_t x = a.var("x", T::Int());
         a.op(OP_DECLARE, 0, x);
         a.op(OP_LOAD_VAR, 0, x);
         a.op(OP_PUSH, VTP_INT);
         // A source address of 0 for the array copy.
         a.intConst(0);
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_COPY, 0, a.type(T::Ref(T::Arr(T::Int(), {1}))));
     }},
    {"Unset pointer", [](VmAsm& a, VelVM&) { failAt(a).op(OP_COPY_USER_STACK, 0, a.type(T::Int())); }},
    {"Array sizes are different",
     [](VmAsm& a, VelVM&) {
         // Bound 2 against bound 3: three elements against four.
         int32_t x = dimArray(a, "x", {2});
         int32_t y = dimArray(a, "y", {3});
         a.op(OP_LOAD_VAR, 0, x);
         a.op(OP_PUSH, VTP_INT);
         a.op(OP_LOAD_VAR, 0, y);
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_COPY, 0, a.type(T::Ref(T::Arr(T::Int(), {0}))));
     }},
    {"Array sizes are different",  // outer counts agree, inner ones do not
     [](VmAsm& a, VelVM&) {
         int32_t x = dimArray(a, "x", {2, 4});
         int32_t y = dimArray(a, "y", {2, 5});
         a.op(OP_LOAD_VAR, 0, x);
         a.op(OP_PUSH, VTP_INT);
         a.op(OP_LOAD_VAR, 0, y);
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_COPY, 0, a.type(T::Ref(T::Arr(T::Int(), {0, 0}))));
     }},
    {"Array size must be 0 or greater",
     [](VmAsm& a, VelVM&) {
         // A bound of -1 is the one value below 0 that is tested here.
         int32_t v = a.var("a", T::Arr(T::Int(), {0}));
         a.intConst(-1);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_DECLARE, 0, v);
     }},
    {"Array size must be 0 or greater",
     [](VmAsm& a, VelVM&) {
         a.intConst(-1);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_ALLOC, 0, a.type(T::Arr(T::Int(), {1})));
     }},
    {"Out of DATA", [](VmAsm& a, VelVM&) { failAt(a).op(OP_DATA_READ, VTP_INT); }},
    {"Expected to READ a number, got a text string instead",
     [](VmAsm& a, VelVM&) {
         // The only DATA item is a string, read as a real.
         a.dataString("seven");
         failAt(a).op(OP_DATA_READ, VTP_REAL);
     }},
    {"Cannot execute RUN in dynamic code",
     [](VmAsm& a, VelVM&) {
         a.str("pending");
         a.op(OP_PUSH, VTP_STRING);
         failAt(a).op(OP_RUN);
     }},
    {"Ran out of function variable memory",
     [](VmAsm& a, VelVM&) {
         int32_t v = dimArray(a, "a", {1999});  // 2001 words, the stack holds 2000
         a.op(OP_LOAD_VAR, 0, v);
         failAt(a).op(OP_COPY_USER_STACK, 0, a.type(T::Arr(T::Int(), {0})));
     }},
    {"Ran out of function variable memory",
     [](VmAsm& a, VelVM&) {
         int32_t v = dimArray(a, "a", {1999});
         a.op(OP_LOAD_VAR, 0, v);
         // The same oversized array, moved to temporary data instead of copied onto the stack.
         failAt(a).op(OP_MOVE_TEMP, 0, a.type(T::Arr(T::Int(), {0})));
     }},
    {"UnDIMmed variable",
     [](VmAsm& a, VelVM&) {
         enterFunction(a, {{"x", T::Int()}});
         // Local 0 is read before OP_DECLARE_LOCAL has run for it.
         failAt(a).op(OP_LOAD_LOCAL_VAR, 0, 0);
     }},
    {"ReDIMmed variable",
     [](VmAsm& a, VelVM&) {
         enterFunction(a, {{"x", T::Int()}});
         // The second declaration of local 0 is the failing one.
         a.op(OP_DECLARE_LOCAL, 0, 0);
         failAt(a).op(OP_DECLARE_LOCAL, 0, 0);
     }},
    {"Array size must be 0 or greater",
     [](VmAsm& a, VelVM&) {
         enterFunction(a, {{"l", T::Arr(T::Int(), {0})}});
         a.intConst(-1);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_DECLARE_LOCAL, 0, 0);
     }},
    {"Variable is too big",
     [](VmAsm& a, VelVM&) {
         enterFunction(a, {{"l", T::Arr(T::Int(), {0})}});
         a.intConst(INT_MAX);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_DECLARE_LOCAL, 0, 0);
     }},
    {"Ran out of function variable memory",  // 2001 words, the stack holds 1999
     [](VmAsm& a, VelVM&) {
         enterFunction(a, {{"l", T::Arr(T::Int(), {0})}});
         a.intConst(1998);
         a.op(OP_PUSH, VTP_INT);
         failAt(a).op(OP_DECLARE_LOCAL, 0, 0);
     }},
    {"Ran out of function variable memory",  // a parameter with the stack full
     [](VmAsm& a, VelVM&) {
         enterFunction(a, {{"l", T::Arr(T::Int(), {0})}});
         a.intConst(1996);  // 1999 words: exactly the room there is
         a.op(OP_PUSH, VTP_INT);
         a.op(OP_DECLARE_LOCAL, 0, 0);
         // A second function with one INT parameter; its frame and parameter need room the full
         // stack no longer has.
         int32_t g = a.function({{"x", T::Int()}});
         a.op(OP_CREATE_USER_FRAME, 0, g);
         a.intConst(1);
         failAt(a).op(OP_SAVE_PARAM, VTP_INT, 0);
     }},
    {"Return without gosub", [](VmAsm& a, VelVM&) { failAt(a).op(OP_RETURN); }},
    {"Stack error",  // the frame is a function's, not yet called: no return address
     [](VmAsm& a, VelVM&) {
         // The frame is created but OP_CALL_USER_FUNC never runs.
         a.op(OP_CREATE_USER_FRAME, 0, a.function({}));
         failAt(a).op(OP_RETURN);
     }},
    {"Function did not return a value", [](VmAsm& a, VelVM&) { failAt(a).op(OP_NO_VALUE_RETURNED); }},
    {"Unset pointer", [](VmAsm& a, VelVM&) { failAt(a).op(OP_CREATE_FUNC_PTR_FRAME); }},
    {"Runtime function not implemented", [](VmAsm& a, VelVM&) { failAt(a).op(OP_CREATE_RUNTIME_FRAME, 0, 0); }},
    {"Could not find runtime code to execute", [](VmAsm& a, VelVM&) { failAt(a).op(OP_EXEC); }},
    {"Function/sub pointer is incompatible",
     [](VmAsm& a, VelVM&) {
         a.intConst(5);  // no such function
         failAt(a).op(OP_CHECK_FUNC_PTR, 0, 0);
     }},
    {"Pointer scope error",
     [](VmAsm& a, VelVM&) {
         int32_t p = a.var("p", T::Ptr(T::Int()));
         a.op(OP_DECLARE, 0, p);
         a.op(OP_LOAD_VAR, 0, p);
         a.op(OP_PUSH, VTP_INT);
         a.intConst(1500);  // an address in the function stack
         a.op(OP_POP, VTP_INT);
         failAt(a).op(OP_CHECK_PTR);
     }},
    {"Pointer scope error",
     [](VmAsm& a, VelVM& vm) {
         // Structure 0 has field n first, then pointer field p; g and h are both of that type.
         vm.typeLibrary.newStructure("holder");
         vm.typeLibrary.newField("n", T::Int());
         vm.typeLibrary.newField("p", T::Ptr(T::Int()));
         int32_t g = a.var("g", T::Struct(0));
         int32_t h = a.var("h", T::Struct(0));
         a.op(OP_DECLARE, 0, g);
         a.op(OP_DECLARE, 0, h);
         a.assign(g, VTP_INT, [&] {  // g.p := an address in temporary data
             a.intConst(1);
         });
         a.op(OP_LOAD_VAR, 0, g);
         // Offset 1 reaches field p, past the one word of n.
         a.op(OP_ADD_CONST, 0, 1);
         a.op(OP_PUSH, VTP_INT);
         // 3 is the address stored into g.p that the check must reject.
         a.intConst(3);
         a.op(OP_POP, VTP_INT);
         a.op(OP_SAVE, VTP_INT);
         a.op(OP_LOAD_VAR, 0, h);
         a.op(OP_PUSH, VTP_INT);
         a.op(OP_LOAD_VAR, 0, g);
         a.op(OP_POP, VTP_INT);
         // Copying g into h checks every pointer field of the structure; p holds the address
         // stored above.
         failAt(a).op(OP_CHECK_PTRS, 0, a.type(T::Struct(0)));
     }},
    // Small bounds of the string store stand for its 256 MiB and 1 GiB.
    {"String too long",  // a concatenation longer than the longest string
     [](VmAsm& a, VelVM& vm) {
         // Longest string 8, all strings together 20; "abcde" plus "fghij" makes 10.
         vm.strings = vmStore(8, 20);
         a.str("abcde");
         a.op(OP_PUSH, VTP_STRING);
         a.str("fghij");
         a.op(OP_POP, VTP_STRING);
         failAt(a).op(OP_OP_PLUS, VTP_STRING);
     }},
    {"String too long",  // a third string of 8 where all together hold 20
     [](VmAsm& a, VelVM& vm) {
         vm.strings = vmStore(8, 20);
         // Only the save of u carries failAt: 8 + 8 fit in 20, the third 8 would make 24.
         for (const char* name : {"s", "t", "u"}) {
             int32_t v = a.var(name, T::Str());
             a.op(OP_DECLARE, 0, v);
             a.op(OP_LOAD_VAR, 0, v);
             a.op(OP_PUSH, VTP_INT);
             a.str("12345678");
             a.op(OP_POP, VTP_INT);
             (std::string(name) == "u" ? failAt(a) : a).op(OP_SAVE, VTP_STRING);
         }
     }},
};

class RuntimeErrors : public VmFixture {};

TEST_F(RuntimeErrors, EachTextAtTheFailingInstruction) {
    for (const ErrorRow& row : rows) {
        // A fresh machine per row, so no variable, string or frame from an earlier row is left
        // over; the figures in the rows' comments, 20000 words of variables and a 2000-word
        // function stack, come from this call.
        machine(20000, 2000);
        row.build(*a, *vm);
        // here() is the next free index, so minus one is the instruction failAt just marked.
        int32_t failing = a->here() - 1;
        a->line(failLine + 1).col(0).op(OP_NOP);
        a->end();
        // The run must stop with the error at the failing instruction, before the appended NOP
        // runs.
        Outcome o = runToEnd();
        EXPECT_EQ(o.text, row.text);
        EXPECT_EQ(o.ip, failing) << row.text;
        EXPECT_EQ(o.line, failLine) << row.text;
        EXPECT_EQ(o.col, failCol) << row.text;
    }
}

TEST_F(RuntimeErrors, TheTextTableInOrder) {
    const char* expected[] = {"Opcode not implemented",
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
                              "String too long"};
    // A text added to or taken from the table without changing the count fails here before the
    // texts are compared.
    ASSERT_EQ(std::size(expected), size_t(VM_RUNTIME_ERROR_COUNT));
    // Rows above match errors by text, so comparing by index is what ties each error number to its
    // text.
    for (int i = 0; i < VM_RUNTIME_ERROR_COUNT; ++i) EXPECT_STREQ(vmRuntimeErrors[i], expected[i]) << i;
}

}  // namespace

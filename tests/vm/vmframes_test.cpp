// User functions on hand-assembled code: the call protocol with parameters by value and by
// reference, structure and array copies on the stack, string locals, array results,
// recursion to the frame limit, gosub, function pointers, runtime functions and code blocks.
#include "tests/vm/vmfixture.h"

namespace {

// ---- prototypes and code blocks ----

TEST(Prototype, LocalsAndParameters) {
    vmUserFuncPrototype p;
    EXPECT_EQ(p.newParameter("a", T::Int()), 0);
    EXPECT_EQ(p.newParameter("s", T::Str()), 1);
    EXPECT_EQ(p.newLocalVar("tmp", T::Real()), 2);
    EXPECT_EQ(p.paramCount, 2);
    EXPECT_EQ(p.getLocalVar("s"), 1);
    EXPECT_EQ(p.getLocalVar("nope"), -1);
    EXPECT_EQ(p.localName(2), "tmp");
    EXPECT_EQ(p.localName(3), "???");
    p.hasReturnValue = true;
    p.clear();
    EXPECT_TRUE(p.localTypes.empty());
    EXPECT_TRUE(p.localNames.empty());
    EXPECT_EQ(p.paramCount, 0);
    EXPECT_FALSE(p.hasReturnValue);
    EXPECT_EQ(p.returnType.basicType, VTP_UNDEFINED);
    EXPECT_EQ(p.returnType.prototypeIndex, -1);
}

TEST(Prototype, MatchingComparesTypesAndOptionallyNames) {
    // Builds a prototype from the given parameters and adds a string local that no comparison
    // below should notice. The result type is set only when result is true.
    auto make = [](std::initializer_list<std::pair<const char*, vmValType>> params, bool result,
                   vmValType resultType = T::Int()) {
        vmUserFuncPrototype p;
        for (auto& [name, t] : params) p.newParameter(name, t);
        p.newLocalVar("local", T::Str());  // locals are never compared
        p.hasReturnValue = result;
        if (result) p.returnType = resultType;
        return p;
    };
    // Each row is compared with base, (a INT, b STRING) returning INT: both ways round for
    // matches, and one way for matchesWithNames. Only identical names in identical order match
    // with names. Any difference in result, parameter count or parameter type fails both.
    const vmUserFuncPrototype base = make({{"a", T::Int()}, {"b", T::Str()}}, true);
    struct Row {
        const char* name;
        vmUserFuncPrototype other;
        bool matches, withNames;
    };
    const Row rows[] = {
        {"same", make({{"a", T::Int()}, {"b", T::Str()}}, true), true, true},
        {"other names", make({{"x", T::Int()}, {"y", T::Str()}}, true), true, false},
        {"names swapped", make({{"b", T::Int()}, {"a", T::Str()}}, true), true, false},
        {"a sub", make({{"a", T::Int()}, {"b", T::Str()}}, false), false, false},
        {"other result", make({{"a", T::Int()}, {"b", T::Str()}}, true, T::Real()), false, false},
        {"one parameter fewer", make({{"a", T::Int()}}, true), false, false},
        {"other parameter type", make({{"a", T::Int()}, {"b", T::Real()}}, true), false, false},
        {"by reference", make({{"a", T::Int()}, {"b", T::Ref(T::Arr(T::Str(), {3}))}}, true), false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(base.matches(r.other), r.matches) << r.name;
        EXPECT_EQ(r.other.matches(base), r.matches) << r.name;
        EXPECT_EQ(base.matchesWithNames(r.other), r.withNames) << r.name;
    }
    // By reference and by value differ even where the plain types are equal.
    vmUserFuncPrototype byValue = make({{"a", T::Arr(T::Int(), {3})}}, false);
    vmUserFuncPrototype byRef = make({{"a", T::Arr(T::Int(), {3})}}, false);
    // This flag is the only difference between the two prototypes.
    byRef.localTypes[0].byRef = true;
    EXPECT_FALSE(byValue.matches(byRef));
}

TEST(CodeBlock, NamesNormaliseAndSlotsGrow) {
    vmCodeBlock b;
    // setName lowercases the name and turns backslashes into slashes. hasName normalises its
    // argument the same way, so differences in case and separator still match, but a name without
    // the extension does not.
    b.setName("Lib\\Sprites\\Hero.VRX");
    EXPECT_EQ(b.name, "lib/sprites/hero.vrx");
    EXPECT_TRUE(b.hasName("lib/sprites/hero.vrx"));
    EXPECT_TRUE(b.hasName("LIB/Sprites\\hero.vrx"));
    EXPECT_FALSE(b.hasName("lib/sprites/hero"));

    b.runtimeFunctions = {4, 5};
    // Writing slot 7 of a two-entry table grows it to eight entries, fills the new ones with -1
    // and hands back slot 7 for the write. Reading slot 1 afterwards neither grows nor changes the
    // table.
    b.functionIndexSlot(7) = 9;
    EXPECT_EQ(b.runtimeFunctions, (std::vector<int32_t>{4, 5, -1, -1, -1, -1, -1, 9}));
    EXPECT_EQ(b.functionIndexSlot(1), 5);
    EXPECT_EQ(b.runtimeFunctions.size(), 8u);
}

TEST(CodeBlock, NewBlocksBecomeCurrentAndStartAtTheEndOfTheCode) {
    VelVM vm(nullptr, nullptr, 100000, 1000);
    // A new machine has no code block. Each newCodeBlock returns its index, makes the block
    // current and starts it at code.size(), which is 2 here after the two NOPs. Negative and
    // past-the-end indexes are invalid.
    EXPECT_FALSE(vm.isCodeBlockIndexValid(0));
    EXPECT_EQ(vm.newCodeBlock(), 0);
    vm.code.emplace_back(OP_NOP, 0, 0);
    vm.code.emplace_back(OP_NOP, 0, 0);
    EXPECT_EQ(vm.newCodeBlock(), 1);
    EXPECT_EQ(vm.currentCodeBlock, 1);
    EXPECT_EQ(vm.codeBlocks[1].programOffset, 2);
    EXPECT_TRUE(vm.codeBlocks[1].name.empty());
    EXPECT_TRUE(vm.isCodeBlockIndexValid(1));
    EXPECT_FALSE(vm.isCodeBlockIndexValid(2));
    EXPECT_FALSE(vm.isCodeBlockIndexValid(-1));
}

// ---- calls ----

// What the machine looked like at an OP_CALL_FUNC inside a test program.
struct Probe {
    size_t frames;
    int32_t currentFrame, tempBase, tempTop, stackTop, slots;
};
// SetUp registers probe as a standard function, so each OP_CALL_FUNC emitted by probeHere appends
// a snapshot here in run order. A snapshot holds frames, current frame, data bounds and in-use
// string slots. SetUp clears the list for each test.
std::vector<Probe> probes;
void probe(VelVM& vm) {
    probes.push_back({vm.frames.size(), vm.currentFrame, vm.data.tempBase, vm.data.tempTop, vm.data.stackTop,
                      vm.strings.inUseCount()});
}

class Calls : public VmFixture {
protected:
    void SetUp() override {
        probes.clear();
        vm->standardFunctions.push_back(probe);
    }
    void probeHere() { a->op(OP_CALL_FUNC, 0, 0); }

    // The function's body is skipped by the main flow, as compiled code lays it out.
    template <class Body>
    void define(int32_t f, Body body) {
        // Emits a jump over the body, the body under its function label, and an
        // OP_NO_VALUE_RETURNED. That last instruction runs only if the body ends without
        // returning.
        std::string after = "after" + std::to_string(f);
        a->jump(OP_JUMP, after);
        a->body(f);
        body();
        a->op(OP_NO_VALUE_RETURNED);
        a->label(after);
    }

    // The machine is back at the top level with nothing left on the stack or in temporaries.
    void expectTopLevel() {
        // After a finished run: no frame is left, currentFrame is -1, stackTop is back at
        // permanentBase, temporary data is empty from word 1, and no clean-up entry is pending.
        EXPECT_TRUE(vm->frames.empty());
        EXPECT_EQ(vm->currentFrame, -1);
        EXPECT_EQ(vm->data.stackTop, vm->data.permanentBase);
        EXPECT_EQ(vm->data.tempBase, 1);
        EXPECT_EQ(vm->data.tempTop, 1);
        EXPECT_TRUE(vm->stackDestructors.empty());
        EXPECT_TRUE(vm->tempDestructors.empty());
    }
};

TEST_F(Calls, ParametersByValueAndTheFrameProtocol) {
    int32_t f = a->function({{"a", T::Int()}, {"b", T::Real()}}, T::Int());
    int32_t r = a->var("r", T::Int());
    a->op(OP_DECLARE, 0, r);
    a->assign(r, VTP_INT, [&] {
        // Probe 0 sees the new frame pushed but currentFrame still -1 and no stack used. Only
        // OP_CALL_USER_FUNC makes the frame current and moves the stack.
        a->op(OP_CREATE_USER_FRAME, 0, f);
        probeHere();  // 0: the frame exists but is not current
        a->intConst(7);
        a->op(OP_SAVE_PARAM, VTP_INT, 0);
        a->realConst(2.5f);
        a->op(OP_SAVE_PARAM, VTP_REAL, 1);
        a->op(OP_CALL_USER_FUNC);
        probeHere();  // 2: back in the caller
    });
    define(f, [&] {
        probeHere();  // 1: inside, the newest frame is current
        a->binary(OP_OP_MINUS, VTP_INT, [&] { a->loadLocal(0, VTP_INT); },
                  [&] {
                      a->loadLocal(1, VTP_REAL);
                      // Converting 2.5 gives 2 here, so r = 7 - 2 = 5. That result also shows that
                      // parameter 0 holds a and parameter 1 holds b.
                      a->op(OP_CONV_REAL_INT);
                  });
        // The second operand 1 drops the function's temporaries on return. The array-result test
        // below passes 0 to keep its result there.
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varWord(r), 5);  // 7 - 2: the parameters in their order
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0].frames, 1u);
    EXPECT_EQ(probes[0].currentFrame, -1);
    EXPECT_EQ(probes[0].stackTop, vm->data.permanentBase);
    EXPECT_EQ(probes[1].currentFrame, 0);
    EXPECT_EQ(probes[1].stackTop, vm->data.permanentBase - 2);  // one word per parameter
    EXPECT_EQ(probes[2].frames, 0u);
    EXPECT_EQ(probes[2].currentFrame, -1);
    expectTopLevel();
}

TEST_F(Calls, ParameterByReferenceChangesTheCallersVariable) {
    int32_t inc = a->function({{"x", T::Ref(T::Int())}});
    int32_t g = a->var("g", T::Int());
    a->op(OP_DECLARE, 0, g);
    a->assign(g, VTP_INT, [&] { a->intConst(41); });
    a->op(OP_CREATE_USER_FRAME, 0, inc);
    // OP_LOAD_VAR leaves g's address in reg, and OP_SAVE_PARAM_PTR stores that address as
    // parameter 0. The body's load and store of x therefore reach g, and 41 becomes 42.
    a->op(OP_LOAD_VAR, 0, g);
    a->op(OP_SAVE_PARAM_PTR, 0, 0);
    a->op(OP_CALL_USER_FUNC);
    define(inc, [&] {
        a->assignLocal(0, VTP_INT, [&] {
            a->binary(OP_OP_PLUS, VTP_INT, [&] { a->loadLocal(0, VTP_INT); }, [&] { a->intConst(1); });
        });
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    a->end();
    ASSERT_TRUE(runToEnd().ended);
    EXPECT_EQ(varWord(g), 42);
    expectTopLevel();
}

TEST_F(Calls, StringParametersLocalsAndResultsFreeTheirSlots) {
    // greet$(name$): dim s$: s$ = "hello " + name$: return s$
    int32_t f = a->function({{"name", T::Str()}}, T::Str());
    int32_t s = a->local(f, "s", T::Str());
    int32_t strType = a->type(T::Str());
    int32_t g = a->var("g", T::Str());
    a->op(OP_DECLARE, 0, g);
    // The probes run before the call (0), inside the body after s is set (1), and after g is
    // assigned (2). Comparing their slot counts shows what the return frees.
    probeHere();  // 0
    a->assign(g, VTP_STRING, [&] {
        a->op(OP_CREATE_USER_FRAME, 0, f);
        a->str("bob");
        a->op(OP_SAVE_PARAM, VTP_STRING, 0);
        // This clean-up entry for the saved string parameter frees its slot when the frame goes.
        // The local s gets one the same way after its declaration.
        a->op(OP_REG_DESTRUCTOR, 0, strType);
        a->op(OP_CALL_USER_FUNC);
    });
    probeHere();  // 2
    define(f, [&] {
        a->op(OP_DECLARE_LOCAL, 0, s);
        a->op(OP_REG_DESTRUCTOR, 0, strType);
        a->assignLocal(s, VTP_STRING, [&] {
            a->binary(OP_OP_PLUS, VTP_STRING, [&] { a->str("hello "); }, [&] { a->loadLocal(0, VTP_STRING); });
        });
        probeHere();  // 1: the parameter's and the local's slots are in use
        a->loadLocal(s, VTP_STRING);
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    a->end();
    Outcome o = runToEnd();  // checks that no slot leaked
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varString(g), "hello bob");
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[1].slots, probes[0].slots + 2);  // the parameter's and the local's
    EXPECT_EQ(probes[2].slots, probes[0].slots + 1);  // only g's own
    expectTopLevel();
}

TEST_F(Calls, StructureAndArrayArgumentsAreCopiedOntoTheStack) {
    // rec has n at offset 0 and s at offset 1. A list's element 1 sits at offset 3, after the two
    // header words and element 0.
    vmTypeLibrary& lib = vm->typeLibrary;
    lib.newStructure("rec");
    lib.newField("n", T::Int());
    lib.newField("s", T::Str());
    const vmValType rec = T::Struct(0), list = T::Arr(T::Str(), {2});
    int32_t recType = a->type(rec), listType = a->type(list);
    int32_t change = a->function({{"r", rec}, {"l", list}});
    int32_t g = a->var("g", rec), gl = a->var("gl", list);
    a->op(OP_DECLARE, 0, g);
    a->intConst(1);  // dim gl$(1)
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_DECLARE, 0, gl);
    a->op(OP_LOAD_VAR, 0, g);  // g.s = "mine"
    a->op(OP_ADD_CONST, 0, 1);
    // The target address is pushed while the string is built, then popped back so OP_SAVE stores
    // the string there.
    a->op(OP_PUSH, VTP_INT);
    a->str("mine");
    a->op(OP_POP, VTP_INT);
    a->op(OP_SAVE, VTP_STRING);
    a->op(OP_LOAD_VAR, 0, gl);  // gl(1) = "kept"
    a->op(OP_ADD_CONST, 0, 3);
    a->op(OP_PUSH, VTP_INT);
    a->str("kept");
    a->op(OP_POP, VTP_INT);
    a->op(OP_SAVE, VTP_STRING);

    // Each argument is copied onto the stack, the copy is registered for clean-up, and its address
    // is saved as a pointer parameter. The body therefore writes into the copies: the globals keep
    // "mine" and "kept", and the final leak check shows the copies' strings freed.
    a->op(OP_CREATE_USER_FRAME, 0, change);
    for (auto [variable, type, param] : {std::tuple{g, recType, 0}, std::tuple{gl, listType, 1}}) {
        a->op(OP_LOAD_VAR, 0, variable);
        a->op(OP_COPY_USER_STACK, 0, type);
        a->op(OP_REG_DESTRUCTOR, 0, type);
        a->op(OP_SAVE_PARAM_PTR, 0, param);
    }
    a->op(OP_CALL_USER_FUNC);
    define(change, [&] {
        for (auto [param, offset, text] : {std::tuple{0, 1, "changed"}, std::tuple{1, 3, "gone"}}) {
            a->op(OP_LOAD_LOCAL_VAR, 0, param);
            a->op(OP_ADD_CONST, 0, offset);
            a->op(OP_PUSH, VTP_INT);
            a->str(text);
            a->op(OP_POP, VTP_INT);
            a->op(OP_SAVE, VTP_STRING);
        }
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varString(g, 1), "mine");
    EXPECT_EQ(varString(gl, 3), "kept");
    expectTopLevel();
}

TEST_F(Calls, ArrayResultsLiveInTheCallersTemporaries) {
    // make$(): dim l$(2): l$(1) = "b": return l$   (the result moved into temporary data)
    const vmValType list = T::Arr(T::Str(), {0});
    int32_t listType = a->type(list), refType = a->type(T::Ref(list));
    int32_t make = a->function({}, list);
    int32_t l = a->local(make, "l", list);
    int32_t g = a->var("g", list);
    // Dimensioning with 2 gives elements 0 to 2, so each list takes 2 header words plus 3
    // elements. g's count word reads 3 at the end.
    a->intConst(2);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_DECLARE, 0, g);
    // g's address is pushed before the call and popped back after it as OP_COPY's destination.
    a->op(OP_LOAD_VAR, 0, g);
    a->op(OP_PUSH, VTP_INT);
    a->op(OP_CREATE_USER_FRAME, 0, make);
    a->op(OP_CALL_USER_FUNC);
    // afterCall is the first instruction after the return; the stepping loop below inspects the
    // result there.
    int32_t afterCall = a->op(OP_POP, VTP_INT);
    // OP_COPY with the reference type copies the temporary result into g. OP_FREE_TEMP then
    // releases the temporary copy, so nothing is left for the leak check.
    a->op(OP_COPY, 0, refType);  // g = make$()
    a->op(OP_FREE_TEMP);
    define(make, [&] {
        a->intConst(2);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_DECLARE_LOCAL, 0, l);
        a->op(OP_REG_DESTRUCTOR, 0, listType);
        a->op(OP_LOAD_LOCAL_VAR, 0, l);
        a->op(OP_ADD_CONST, 0, 3);
        a->op(OP_PUSH, VTP_INT);
        a->str("b");
        a->op(OP_POP, VTP_INT);
        a->op(OP_SAVE, VTP_STRING);
        a->op(OP_LOAD_LOCAL_VAR, 0, l);
        // The result moves from l into the caller's temporary data, and the moved copy gets a
        // clean-up entry of its own.
        a->op(OP_MOVE_TEMP, 0, listType);
        a->op(OP_REG_DESTRUCTOR, 0, listType);
        a->op(OP_RETURN_USER_FUNC, 0, 0);  // keep the temporaries: the result is there
    });
    a->end();
    vm->restart();
    Outcome o;
    bool sawResult = false;
    // Single-step slices let the loop stop exactly at afterCall. runToEnd is not used, so the leak
    // check is called directly afterwards.
    while (!(o = slice(1)).ended && !o.error) {
        // Right after the return the result sits in the caller's temporary data.
        if (vm->ip == afterCall) {
            sawResult = true;
            EXPECT_EQ(vm->reg, 1);
            // The result fills temporary words 1 to 5: header words at 1 and 2, elements at 3, 4
            // and 5. So tempTop is 6, and element 1 is at reg + 3.
            EXPECT_EQ(vm->data.tempTop, 1 + 2 + 3);
            EXPECT_EQ(vm->strings.text(word(vm->reg + 3)), "b");
            EXPECT_EQ(vm->data.stackTop, vm->data.permanentBase);
        }
    }
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_TRUE(sawResult);
    EXPECT_EQ(varWord(g), 3);
    EXPECT_EQ(varString(g, 3), "b");
    checkNoLeaks();
    expectTopLevel();
}

// f(n): if n = 0 then return 0 else return f(n - 1) + 1
class Recursion : public Calls {
protected:
    // createAt records the recursive OP_CREATE_USER_FRAME, where the overflow test expects the
    // error.
    int32_t f = -1, r = -1;
    int32_t createAt = -1;

    // Builds r = f(n). A nonzero n jumps to the recursive call. Its result is pushed, 1 is loaded,
    // and the pushed result is popped back and added, so f(2) = f(1) + 1 = f(0) + 2 = 2.
    void build(int32_t n) {
        f = a->function({{"n", T::Int()}}, T::Int());
        r = a->var("r", T::Int());
        a->op(OP_DECLARE, 0, r);
        a->assign(r, VTP_INT, [&] {
            a->op(OP_CREATE_USER_FRAME, 0, f);
            a->intConst(n);
            a->op(OP_SAVE_PARAM, VTP_INT, 0);
            a->op(OP_CALL_USER_FUNC);
        });
        define(f, [&] {
            a->loadLocal(0, VTP_INT);
            a->jump(OP_JUMP_TRUE, "recurse");
            a->intConst(0);
            a->op(OP_RETURN_USER_FUNC, 0, 1);
            a->label("recurse");
            createAt = a->op(OP_CREATE_USER_FRAME, 0, f);
            a->binary(OP_OP_MINUS, VTP_INT, [&] { a->loadLocal(0, VTP_INT); }, [&] { a->intConst(1); });
            a->op(OP_SAVE_PARAM, VTP_INT, 0);
            a->op(OP_CALL_USER_FUNC);
            a->op(OP_PUSH, VTP_INT);
            a->intConst(1);
            a->op(OP_POP, VTP_INT);
            a->op(OP_OP_PLUS, VTP_INT);
            a->op(OP_RETURN_USER_FUNC, 0, 1);
        });
        a->end();
    }
};

TEST_F(Recursion, TenThousandFramesDeepReturns) {
    build(VM_MAX_FRAMES - 1);  // f(9999) down to f(0): 10000 frames
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varWord(r), VM_MAX_FRAMES - 1);
    expectTopLevel();
}

TEST_F(Recursion, TheFrameOnePastTheLimitIsAStackOverflow) {
    // f(VM_MAX_FRAMES) needs one frame more than the limit. The deepest call reached is f(1), with
    // every frame in use and the newest one current. Its OP_CREATE_USER_FRAME for f(0) is the one
    // that fails.
    build(VM_MAX_FRAMES);
    Outcome o = runToEnd();
    EXPECT_EQ(o.text, "Stack overflow");
    EXPECT_EQ(o.ip, createAt);
    EXPECT_EQ(vm->frames.size(), size_t(VM_MAX_FRAMES));
    EXPECT_EQ(vm->currentFrame, VM_MAX_FRAMES - 1);
}

TEST_F(Calls, RecursiveLocalArraysTakeTheirExtentsFromTheData) {
    // f(n): dim l(n): l(n) = n: if n then f(n - 1): return l(n)
    // The prototype's dims describe the deepest allocation; the outer calls must not care.
    int32_t f = a->function({{"n", T::Int()}}, T::Int());
    // Each OP_DECLARE_LOCAL sizes l from the n pushed before it. The prototype's dims end as the
    // last declaration, f(0)'s, left them.
    int32_t l = a->local(f, "l", T::Arr(T::Int(), {0}));
    int32_t r = a->var("r", T::Int());
    a->op(OP_DECLARE, 0, r);
    a->assign(r, VTP_INT, [&] {
        a->op(OP_CREATE_USER_FRAME, 0, f);
        a->intConst(3);
        a->op(OP_SAVE_PARAM, VTP_INT, 0);
        a->op(OP_CALL_USER_FUNC);
    });
    auto element = [&] {  // reg := address of l(n)
        a->op(OP_LOAD_LOCAL_VAR, 0, l);
        a->op(OP_PUSH, VTP_INT);
        a->loadLocal(0, VTP_INT);
        a->op(OP_POP, VTP_INT);
        // l's address is pushed, n is loaded, and the address is popped back for OP_ARRAY_INDEX.
        a->op(OP_ARRAY_INDEX);
    };
    define(f, [&] {
        a->loadLocal(0, VTP_INT);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_DECLARE_LOCAL, 0, l);
        element();
        a->op(OP_PUSH, VTP_INT);
        a->loadLocal(0, VTP_INT);
        a->op(OP_POP, VTP_INT);
        a->op(OP_SAVE, VTP_INT);
        a->loadLocal(0, VTP_INT);
        a->jump(OP_JUMP_FALSE, "done");
        a->op(OP_CREATE_USER_FRAME, 0, f);
        a->binary(OP_OP_MINUS, VTP_INT, [&] { a->loadLocal(0, VTP_INT); }, [&] { a->intConst(1); });
        a->op(OP_SAVE_PARAM, VTP_INT, 0);
        a->op(OP_CALL_USER_FUNC);
        a->label("done");
        // Back from the deeper call, this frame indexes its own l(n) after deeper calls have
        // redeclared l. For example, l in f(3) has 4 elements while the prototype ends up saying
        // 1.
        element();
        a->op(OP_DEREF, VTP_INT);
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    // Each level returns its own n read back from l(n), so f(3) gives 3.
    EXPECT_EQ(varWord(r), 3);
    EXPECT_EQ(a->prototype(f).localTypes[size_t(l)].dims[0], 1);  // f(0)'s l(0)
    expectTopLevel();
}

// ---- gosub ----

TEST_F(Calls, GosubReturnsAfterTheCall) {
    // Each OP_CALL pushes a frame and the sub's OP_RETURN pops it, so calling the sub twice adds 1
    // twice: g = 2. The probe inside sees one frame while currentFrame stays -1.
    int32_t g = a->var("g", T::Int());
    a->op(OP_DECLARE, 0, g);
    a->jump(OP_CALL, "sub");
    a->jump(OP_CALL, "sub");
    a->jump(OP_JUMP, "end");
    a->label("sub");
    probeHere();
    a->assign(g, VTP_INT, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(g, VTP_INT); }, [&] { a->intConst(1); });
    });
    a->op(OP_RETURN);
    a->label("end");
    a->end();
    ASSERT_TRUE(runToEnd().ended);
    EXPECT_EQ(varWord(g), 2);
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0].frames, 1u);
    EXPECT_EQ(probes[0].currentFrame, -1);  // a gosub has no locals of its own
    expectTopLevel();
}

TEST_F(Calls, GosubPastTheFrameLimitOverflows) {
    a->label("again");
    // A gosub that calls itself without returning pushes one frame per call until the list holds
    // VM_MAX_FRAMES. The next call fails at the call instruction itself.
    int32_t call = a->jump(OP_CALL, "again");
    a->end();
    Outcome o = runToEnd();
    EXPECT_EQ(o.text, "Stack overflow");
    EXPECT_EQ(o.ip, call);
    EXPECT_EQ(vm->frames.size(), size_t(VM_MAX_FRAMES));
}

TEST_F(Calls, AGosubReturnPopsAFunctionFrameTooThenFails) {
    // The only frame belongs to a function: OP_CREATE_USER_FRAME pushed it and no call followed.
    // OP_RETURN pops it anyway, then fails with Stack error at its own address.
    a->op(OP_CREATE_USER_FRAME, 0, a->function({}));
    int32_t at = a->op(OP_RETURN);
    a->end();
    Outcome o = runToEnd();
    EXPECT_EQ(o.text, "Stack error");
    EXPECT_EQ(o.ip, at);
    EXPECT_TRUE(vm->frames.empty()) << "popped before the return address was looked at";
}

// A gosub made inside a function keeps the function's locals in scope: storing a pointer to
// one local into another passes the pointer check there as it does in the function's body.
// Storing it into a global fails in both places.
TEST_F(Calls, GosubInsideAFunctionKeepsItsLocalsInScope) {
    // Each row rebuilds the machine and the program. The body either stores &x inline and jumps
    // back, or does the store in a gosub and returns to the same label.
    struct Row {
        const char* name;
        bool viaGosub, intoGlobal;
        const char* error;
    };
    const Row rows[] = {
        {"in the body, into a local", false, false, ""},
        {"in a gosub, into a local", true, false, ""},
        {"in the body, into a global", false, true, "Pointer scope error"},
        {"in a gosub, into a global", true, true, "Pointer scope error"},
    };
    for (const Row& row : rows) {
        machine(100000, 1000);
        int32_t f = a->function({});
        int32_t x = a->local(f, "x", T::Int());
        int32_t p = a->local(f, "p", T::Ptr(T::Int()));
        int32_t gp = a->var("gp", T::Ptr(T::Int()));
        a->op(OP_DECLARE, 0, gp);
        a->op(OP_CREATE_USER_FRAME, 0, f);
        a->op(OP_CALL_USER_FUNC);
        a->jump(OP_JUMP, "end");
        a->body(f);
        a->op(OP_DECLARE_LOCAL, 0, x);
        a->op(OP_DECLARE_LOCAL, 0, p);
        a->jump(row.viaGosub ? OP_CALL : OP_JUMP, "store");
        a->label("back");
        a->op(OP_RETURN_USER_FUNC, 0, 1);
        a->label("store");  // p (or gp) = &x
        a->op(row.intoGlobal ? OP_LOAD_VAR : OP_LOAD_LOCAL_VAR, 0, row.intoGlobal ? gp : p);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_LOAD_LOCAL_VAR, 0, x);
        a->op(OP_POP, VTP_INT);
        // The rows expect OP_CHECK_PTR to accept &x bound for the local p in both places, and to
        // raise Pointer scope error when the target is the global gp.
        a->op(OP_CHECK_PTR);
        a->op(OP_SAVE, VTP_INT);
        if (row.viaGosub)
            a->op(OP_RETURN);
        else
            a->jump(OP_JUMP, "back");
        a->label("end");
        a->end();
        Outcome o = runToEnd();
        EXPECT_EQ(o.text, row.error) << row.name;
        // An empty expected error means the program must end normally; any other error means it
        // must not end.
        EXPECT_EQ(o.ended, !*row.error) << row.name;
    }
}

// ---- function pointers ----

TEST_F(Calls, CallsThroughFunctionPointersRunTheFunctionPointedTo) {
    // Two functions of one signature in separate prototypes, and a sub of another.
    int32_t times10 = a->function({{"x", T::Int()}}, T::Int());
    int32_t plus100 = a->function({{"y", T::Int()}}, T::Int());
    int32_t r = a->var("r", T::Int());
    // fp's type takes times10's prototype, yet the loop also assigns plus100 and checks it against
    // that prototype. The run must still end, so functions of equal signature in separate
    // prototypes pass the check.
    vmValType pointerType(VTP_FUNC_PTR);
    pointerType.prototypeIndex = vm->userFunctions[size_t(times10)].prototypeIndex;
    int32_t fp = a->var("fp", pointerType);
    a->op(OP_DECLARE, 0, r);
    a->op(OP_DECLARE, 0, fp);
    for (int32_t target : {plus100, times10}) {
        a->assign(fp, VTP_FUNC_PTR, [&] {
            // A function pointer holds the function index plus one, which leaves 0 for unset.
            a->intConst(target + 1);
            a->op(OP_CHECK_FUNC_PTR, 0, pointerType.prototypeIndex);
        });
        a->assign(r, VTP_INT, [&] {
            a->binary(OP_OP_PLUS, VTP_INT, [&] { a->load(r, VTP_INT); },
                      [&] {
                          a->load(fp, VTP_FUNC_PTR);
                          // The frame is built for the function the loaded pointer names, and
                          // parameter 0 then gets 5.
                          a->op(OP_CREATE_FUNC_PTR_FRAME);
                          a->intConst(5);
                          a->op(OP_SAVE_PARAM, VTP_INT, 0);
                          a->op(OP_CALL_USER_FUNC);
                      });
        });
    }
    define(times10, [&] {
        a->binary(OP_OP_TIMES, VTP_INT, [&] { a->loadLocal(0, VTP_INT); }, [&] { a->intConst(10); });
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    define(plus100, [&] {
        a->binary(OP_OP_PLUS, VTP_INT, [&] { a->loadLocal(0, VTP_INT); }, [&] { a->intConst(100); });
        a->op(OP_RETURN_USER_FUNC, 0, 1);
    });
    a->end();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    // plus100(5) adds 105 in the first pass, and times10(5) adds 50 in the second.
    EXPECT_EQ(varWord(r), 105 + 50);
    expectTopLevel();
}

TEST_F(Calls, FunctionPointerChecks) {
    // Pointer values: 0 unset, function index + 1, anything a library may hand out.
    struct Row {
        int32_t pointer;
        const char* check;   // OP_CHECK_FUNC_PTR against the INT -> INT prototype
        const char* create;  // OP_CREATE_FUNC_PTR_FRAME
    };
    // Function 0 is INT -> INT and function 1 is a sub. Pointer 2 names the sub, so the check
    // fails but a frame can still be made. Pointers naming no function fail both, and creating a
    // frame from them reports them as unset, like 0.
    const Row rows[] = {
        {0, "", "Unset pointer"},
        {1, "", ""},                                      // the INT -> INT function
        {2, "Function/sub pointer is incompatible", ""},  // a sub
        {3, "Function/sub pointer is incompatible", "Unset pointer"},
        {1000000, "Function/sub pointer is incompatible", "Unset pointer"},
        {-1, "Function/sub pointer is incompatible", "Unset pointer"},
        {INT32_MIN, "Function/sub pointer is incompatible", "Unset pointer"},
    };
    for (const Row& row : rows) {
        for (bool create : {false, true}) {
            // Each pointer runs twice on a fresh machine: once checked, once turned into a frame.
            machine(100000, 1000);
            int32_t f = a->function({{"x", T::Int()}}, T::Int());
            a->function({{"x", T::Int()}});
            a->intConst(row.pointer);
            int32_t at = create ? a->op(OP_CREATE_FUNC_PTR_FRAME)
                                : a->op(OP_CHECK_FUNC_PTR, 0, vm->userFunctions[size_t(f)].prototypeIndex);
            a->end();
            Outcome o = runToEnd();
            EXPECT_EQ(o.text, create ? row.create : row.check) << row.pointer << (create ? " create" : " check");
            if (o.error) {
                EXPECT_EQ(o.ip, at);
            } else if (create) {
                EXPECT_EQ(vm->frames.size(), 1u);
            }
        }
    }
}

// ---- runtime functions and code blocks ----

class CodeBlocks : public Calls {
protected:
    // Functions returning 1, 2 and 3; block 0 implements runtime function 0 with the first
    // and 1 with the third; block 1 (with main code) implements 0 with the second; block 2
    // has no code.
    int32_t fns[3] = {};
    int32_t g = -1;

    // Creates the three functions and declares g on the current machine. A test that rebuilds the
    // machine calls this again.
    void SetUp() override {
        Calls::SetUp();
        for (int i = 0; i < 3; ++i) fns[i] = a->function({}, T::Int());
        g = a->var("g", T::Int());
        a->op(OP_DECLARE, 0, g);
    }
    // g := g * 10 + runtimeFunction()
    void callRuntime(int32_t runtimeFunction) {
        a->assign(g, VTP_INT, [&] {
            a->binary(OP_OP_PLUS, VTP_INT,
                      [&] { a->binary(OP_OP_TIMES, VTP_INT, [&] { a->load(g, VTP_INT); }, [&] { a->intConst(10); }); },
                      [&] {
                          // The expected results show the runtime function being looked up in the
                          // bound block first, then in block 0.
                          a->op(OP_CREATE_RUNTIME_FRAME, 0, runtimeFunction);
                          a->op(OP_CALL_USER_FUNC);
                      });
        });
    }
    void bind(int32_t block) {
        // The block index is loaded as a constant just before OP_BINDCODE.
        a->intConst(block);
        a->op(OP_BINDCODE);
    }
    // The function bodies and block 1's main code (g = -g), after the main program.
    void finish() {
        // Main code ends here, before the function bodies and block 1's code, which run only
        // through calls and OP_EXEC. Block 1's code ends in OP_RETURN, as a gosub would.
        a->end();
        for (int i = 0; i < 3; ++i) {
            a->body(fns[i]);
            a->intConst(i + 1);
            a->op(OP_RETURN_USER_FUNC, 0, 1);
        }
        vmCodeBlock one;
        one.programOffset = a->here();
        a->assign(g, VTP_INT, [&] {
            a->load(g, VTP_INT);
            a->op(OP_OP_NEG, VTP_INT);
        });
        a->op(OP_RETURN);
        // Labels are resolved once all code is emitted. Blocks 1 and 2 are appended after the
        // machine's block 0.
        a->resolve();
        vmCodeBlock two;
        // Block 2 also maps runtime function 0, to the second function. Yet the test expects block
        // 0's result while block 2 is bound, so a block without code is passed over in the lookup.
        two.functionIndexSlot(0) = fns[1];
        one.functionIndexSlot(0) = fns[1];
        vm->codeBlocks[0].functionIndexSlot(0) = fns[0];
        vm->codeBlocks[0].functionIndexSlot(1) = fns[2];
        vm->codeBlocks.push_back(one);
        vm->codeBlocks.push_back(two);
    }
};

TEST_F(CodeBlocks, ABoundBlockOverridesTheMainProgramsRuntimeFunctions) {
    // Each runtime result becomes one digit of g: 1, 2, 3, 1 give 1231, and OP_EXEC of block 1
    // negates it to -1231.
    callRuntime(0);  // block 0: 1
    bind(1);
    callRuntime(0);  // block 1's own: 2
    callRuntime(1);  // only in block 0: 3
    bind(2);
    callRuntime(0);  // block 2 has no code: block 0's, 1
    bind(1);
    a->op(OP_EXEC);  // g = -g
    finish();
    Outcome o = runToEnd();
    ASSERT_TRUE(o.ended) << o.text;
    EXPECT_EQ(varWord(g), -1231);
    // Block 1 stays bound after its code returns.
    EXPECT_EQ(vm->currentCodeBlock, 1);
    expectTopLevel();
}

TEST_F(CodeBlocks, RuntimeFunctionAndExecErrors) {
    struct Row {
        const char* name;
        int32_t block;        // bound before the call
        bool exec;            // OP_EXEC, else runtime function 4
        const char* error;
    };
    const Row rows[] = {
        {"unimplemented in block 0", 0, false, "Runtime function not implemented"},
        {"unimplemented in a bound block and block 0", 1, false, "Runtime function not implemented"},
        {"exec of the main program", 0, true, "Could not find runtime code to execute"},
        {"exec of a block without code", 2, true, "Could not find runtime code to execute"},
        {"exec of no block", 3, true, "Could not find runtime code to execute"},
        {"exec of a negative block", -1, true, "Could not find runtime code to execute"},
    };
    for (const Row& row : rows) {
        machine(100000, 1000);
        // machine() replaced the machine and the assembler, so SetUp runs again to register probe
        // and to create the functions and g on them.
        SetUp();
        bind(row.block);
        // Runtime function 4 is mapped in no block. OP_EXEC needs a bound block with code. Binding
        // block 3 or -1 raises no error of its own, because the error is expected at this
        // instruction.
        int32_t at = row.exec ? a->op(OP_EXEC) : a->op(OP_CREATE_RUNTIME_FRAME, 0, 4);
        finish();
        Outcome o = runToEnd();
        EXPECT_EQ(o.text, row.error) << row.name;
        EXPECT_EQ(o.ip, at) << row.name;
        // Neither kind of failure leaves a frame behind.
        EXPECT_TRUE(vm->frames.empty()) << row.name;
        if (!row.exec) {
            // Looking up slot 4 in block 0 grows its table from 2 to 5 entries, even though the
            // call fails.
            EXPECT_EQ(vm->codeBlocks[0].runtimeFunctions.size(), 5u) << "the lookup grows the table";
        }
    }
}

}  // namespace

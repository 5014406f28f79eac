// A small assembler for hand-written machine code in tests: labels, source positions,
// types, variables, string constants and DATA, written straight into a VelVM.
#pragma once

#include <cstring>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vm/velvm.h"

// Type helpers: T::Arr(T::Int(), {4, 5}) is an INT array of 4 by 5 elements (outermost first).
struct T {
    static vmValType Int() { return vmValType(VTP_INT); }
    static vmValType Real() { return vmValType(VTP_REAL); }
    static vmValType Str() { return vmValType(VTP_STRING); }
    static vmValType Struct(int32_t index) { return vmValType(index); }
    static vmValType Arr(vmValType element, std::initializer_list<int32_t> countsOuterFirst) {
        for (int32_t c : countsOuterFirst) element.addDimension(c);
        return element;
    }
    static vmValType Ref(const vmValType& t) { return t.byRefType(); }
    static vmValType Ptr(vmValType t) {
        t.pointerLevel++;
        return t;
    }
};

inline int32_t realBits(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

inline float bitsReal(int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

class VmAsm {
public:
    explicit VmAsm(VelVM& vm) : vm(vm) {
        if (vm.codeBlocks.empty()) {  // block 0 is the main program, as the compiler makes it
            vmCodeBlock main;
            main.programOffset = 0;
            vm.codeBlocks.push_back(main);
        }
    }

    VmAsm& line(int32_t l) {
        sourceLine = l;
        return *this;
    }
    VmAsm& col(uint16_t c) {
        sourceColumn = c;
        return *this;
    }
    int32_t here() const { return int32_t(vm.code.size()); }

    int32_t op(uint8_t opcode, int8_t type = 0, int32_t operand = 0) {
        vm.code.emplace_back(opcode, type, operand, sourceLine, sourceColumn);
        return here() - 1;
    }
    int32_t intConst(int32_t v) { return op(OP_LOAD_CONST, VTP_INT, v); }
    int32_t realConst(float f) { return op(OP_LOAD_CONST, VTP_REAL, realBits(f)); }
    int32_t str(const std::string& text) { return op(OP_LOAD_CONST, VTP_STRING, vm.addStringConstant(text)); }

    VmAsm& label(const std::string& name) {
        labels[name] = here();
        return *this;
    }
    int32_t jump(uint8_t opcode, const std::string& target) {
        fixups.emplace_back(op(opcode, 0, -1), target);
        return here() - 1;
    }

    int32_t var(const std::string& name, const vmValType& type) {
        vmVariable v;
        v.name = toLowerCase(name);
        v.type = type;
        vm.variables.variables.push_back(v);
        return int32_t(vm.variables.variables.size()) - 1;
    }
    int32_t type(const vmValType& t) { return vm.typeTableIndex(t); }
    void data(int32_t basicType, int32_t value) { vm.programData.push_back({basicType, value}); }
    void dataString(const std::string& text) { data(VTP_STRING, vm.addStringConstant(text)); }

    // A user function with a prototype of its own: parameters first, then locals added with
    // local(). Its code starts where body() is called.
    int32_t function(std::initializer_list<std::pair<const char*, vmValType>> params) {
        vmUserFuncPrototype p;
        for (auto& [name, t] : params) p.newParameter(name, t);
        vm.prototypes.push_back(p);
        vmUserFunc f;
        f.prototypeIndex = int32_t(vm.prototypes.size()) - 1;
        vm.userFunctions.push_back(f);
        return int32_t(vm.userFunctions.size()) - 1;
    }
    int32_t function(std::initializer_list<std::pair<const char*, vmValType>> params, const vmValType& result) {
        int32_t f = function(params);
        prototype(f).hasReturnValue = true;
        prototype(f).returnType = result;
        return f;
    }
    vmUserFuncPrototype& prototype(int32_t function) {
        return vm.prototypes[size_t(vm.userFunctions[size_t(function)].prototypeIndex)];
    }
    int32_t local(int32_t function, const char* name, const vmValType& t) { return prototype(function).newLocalVar(name, t); }
    void body(int32_t function) {
        vm.userFunctions[size_t(function)].programOffset = here();
        vm.userFunctions[size_t(function)].implemented = true;
    }

    // Common sequences, as the compiler emits them.
    // variable := the value the emitter leaves in reg / regString
    template <class Emit>
    void assign(int32_t variable, int8_t type, Emit value) {
        op(OP_LOAD_VAR, 0, variable);
        op(OP_PUSH, VTP_INT);
        value();
        op(OP_POP, VTP_INT);
        op(OP_SAVE, type);
    }
    // reg / regString := the variable's value
    void load(int32_t variable, int8_t type) {
        op(OP_LOAD_VAR, 0, variable);
        op(OP_DEREF, type);
    }
    // reg := reg2-op-reg with both operands given as emitters
    template <class Left, class Right>
    void binary(uint8_t opcode, int8_t type, Left left, Right right) {
        left();
        op(OP_PUSH, type);
        right();
        op(OP_POP, type);
        op(opcode, type);
    }

    // reg / regString := local's value in the current frame
    void loadLocal(int32_t local, int8_t type) {
        op(OP_LOAD_LOCAL_VAR, 0, local);
        op(OP_DEREF, type);
    }
    // local := the value the emitter leaves in reg / regString
    template <class Emit>
    void assignLocal(int32_t local, int8_t type, Emit value) {
        op(OP_LOAD_LOCAL_VAR, 0, local);
        op(OP_PUSH, VTP_INT);
        value();
        op(OP_POP, VTP_INT);
        op(OP_SAVE, type);
    }

    // Resolves the jumps so far (code may follow, as a function after the main program).
    void resolve() {
        for (auto& [index, target] : fixups) {
            auto it = labels.find(target);
            if (it == labels.end()) throw std::runtime_error("undefined label " + target);
            vm.code[size_t(index)].operand = it->second;
        }
        fixups.clear();
    }

    // Appends OP_END and resolves the jumps.
    int32_t end() {
        int32_t at = op(OP_END);
        resolve();
        return at;
    }

private:
    VelVM& vm;
    int32_t sourceLine = 0;
    uint16_t sourceColumn = 0;
    std::map<std::string, int32_t> labels;
    std::vector<std::pair<int32_t, std::string>> fixups;
};

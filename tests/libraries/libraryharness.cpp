// The library test harness: arguments pushed and results read as the compiled call does.
#include "tests/libraries/libraryharness.h"

#include "vm/velvmdlladapter.h"

#include <gtest/gtest.h>

#include <cstring>

// Each builder sets the kind and its own field only; all other fields keep their defaults.
Arg I(int32_t v) {
    Arg a;
    a.kind = Arg::Int;
    a.i = v;
    return a;
}
Arg R(float v) {
    Arg a;
    a.kind = Arg::Real;
    a.r = v;
    return a;
}
Arg S(std::string v) {
    Arg a;
    a.kind = Arg::Str;
    a.s = std::move(v);
    return a;
}
Arg V(std::vector<float> v) {
    Arg a;
    a.kind = Arg::Vec;
    a.reals = std::move(v);
    return a;
}
Arg M(std::vector<float> columns) {
    Arg a;
    a.kind = Arg::Mat;
    a.reals = std::move(columns);
    // The resize pads a short list with zeros or drops values past 16, so M({1,2,3,4}) fills the
    // first column and leaves the rest 0.
    a.reals.resize(16);
    return a;
}
Arg IA(std::vector<int32_t> v) {
    Arg a;
    a.kind = Arg::IntArray;
    a.ints = std::move(v);
    return a;
}

Arg IG(int32_t outer, int32_t inner, std::vector<int32_t> values) {
    Arg a;
    a.kind = Arg::IntGrid;
    a.outer = outer;
    a.inner = inner;
    a.ints = std::move(values);
    // The product is taken in size_t before the resize. IG(2, 3, {1, 2}) is padded with zeros to
    // six values.
    a.ints.resize(size_t(outer) * size_t(inner));
    return a;
}

namespace {

// Vec and Mat differ from each other only in arrayLevel, and so do IntArray and IntGrid. A kind
// not listed in the switch falls through to false.
bool matches(const vmValType& param, const Arg& arg) {
    switch (arg.kind) {
    case Arg::Int: return param.basicType == VTP_INT && param.arrayLevel == 0;
    case Arg::Real: return param.basicType == VTP_REAL && param.arrayLevel == 0;
    case Arg::Str: return param.basicType == VTP_STRING && param.arrayLevel == 0;
    case Arg::Vec: return param.basicType == VTP_REAL && param.arrayLevel == 1;
    case Arg::Mat: return param.basicType == VTP_REAL && param.arrayLevel == 2;
    case Arg::IntArray: return param.basicType == VTP_INT && param.arrayLevel == 1;
    case Arg::IntGrid: return param.basicType == VTP_INT && param.arrayLevel == 2;
    }
    return false;
}

// REAL values travel on the value stack and in reg as their 32-bit pattern. This and asWord copy
// those bits unchanged, with no numeric conversion.
float asReal(int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

int32_t asWord(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

}  // namespace

// A library's position in the list is the index later given to call. Specs are resolved only after
// every library is added, and the machine is restarted once so a call can be made at once.
LibraryHarness::LibraryHarness(std::vector<IDLL_Vornic_Plugin*> libraries) {
    for (IDLL_Vornic_Plugin* library : libraries) EXPECT_TRUE(manager.addLibrary(library)) << manager.errorText;
    manager.resolveFunctionSpecs();
    vm = std::make_unique<VelVM>(&manager, nullptr, 1000000, 10000);
    vm->restart();
}

// The machine is released first, while the manager it was built with still exists.
LibraryHarness::~LibraryHarness() { vm.reset(); }

bool LibraryHarness::startProgram() {
    vm->restart();
    return manager.startAll();
}

void LibraryHarness::endProgram() { manager.stopAll(); }

const compFuncSpec* LibraryHarness::spec(int library, const std::string& name,
                                         const std::vector<Arg>& args) const {
    const PluginLibrary& lib = *manager.libraries[size_t(library)];
    auto range = lib.functionNames.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        const compFuncSpec& s = lib.registeredSpecs[size_t(it->second)];
        if (s.params.size() != args.size()) continue;
        bool all = true;
        for (size_t k = 0; k < args.size(); ++k) all = all && matches(s.params[k], args[k]);
        if (all) return &s;
    }
    return nullptr;
}

CallResult LibraryHarness::call(int library, const std::string& name, const std::vector<Arg>& args) {
    CallResult result;
    const compFuncSpec* s = spec(library, name, args);
    // An unmatched call returns with found false and touches neither stack.
    if (!s) return result;
    result.found = true;
    EXPECT_EQ(vm->pendingFunction, nullptr) << "a wait is still pending before " << name;
    VelVMDLLAdapter& rt = *vm->runtimeAdapter;
    vm->error = false;
    vm->data.tempTop = vm->data.tempBase;   // a new statement's temporaries
    // Arguments are pushed first to last. An array is first written into the machine's data
    // through the adapter, which leaves its address in reg, and that address is what gets pushed.
    for (const Arg& a : args) {
        switch (a.kind) {
        case Arg::Int: vm->valueStack.push(a.i); break;
        case Arg::Real: vm->valueStack.push(asWord(a.r)); break;
        case Arg::Str: vm->valueStack.pushString(a.s); break;
        case Arg::Vec:
            rt.setRealArrayResult(a.reals.data(), 1, int(a.reals.size()));
            vm->valueStack.push(vm->reg);
            break;
        case Arg::Mat:
            rt.setRealArrayResult(a.reals.data(), 2, 4, 4);
            vm->valueStack.push(vm->reg);
            break;
        case Arg::IntArray:
            rt.setIntArrayResult(a.ints.data(), 1, int(a.ints.size()));
            vm->valueStack.push(vm->reg);
            break;
        case Arg::IntGrid:
            rt.setIntArrayResult(a.ints.data(), 2, int(a.outer), int(a.inner));
            vm->valueStack.push(vm->reg);
            break;
        }
    }
    vm->reg = 0x5EED;   // a result the call does not set shows up as this
    vm->regString = "<unset>";
    // The callback is chosen by the spec's index in the library's function table.
    manager.libraries[size_t(library)]->functions[size_t(s->index)](rt);
    result.error = vm->error;
    result.errorText = vm->error ? vm->getError() : "";
    result.pending = vm->pendingFunction != nullptr;
    result.i = vm->reg;
    result.r = asReal(vm->reg);
    result.s = vm->regString;
    // Starting at address at, w[at] is the outer count and elements begin at at+2. For two levels,
    // w[at+1] is the stride between inner arrays. Each inner array holds its own count and then
    // its elements from two words on, and w[at+2] is the first one's count. Every element is read
    // back as a REAL bit pattern.
    if (s->hasReturnValue && s->returnType.arrayLevel > 0 && !result.error) {
        const std::vector<int32_t>& w = vm->data.words;
        int32_t at = vm->reg;
        result.dims.push_back(w[size_t(at)]);
        if (s->returnType.arrayLevel == 1) {
            for (int32_t j = 0; j < w[size_t(at)]; ++j) result.array.push_back(asReal(w[size_t(at + 2 + j)]));
        } else {
            int32_t step = w[size_t(at + 1)];
            result.dims.push_back(w[size_t(at + 2)]);
            for (int32_t i = 0; i < w[size_t(at)]; ++i) {
                int32_t inner = at + 2 + i * step;
                for (int32_t j = 0; j < w[size_t(inner)]; ++j)
                    result.array.push_back(asReal(w[size_t(inner + 2 + j)]));
            }
        }
    }
    // Popping in reverse, with strings taken from the string stack, leaves both stacks as they
    // were before the call.
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (it->kind == Arg::Str)
            vm->valueStack.popString();
        else
            vm->valueStack.pop();
    }
    return result;
}

// When nothing is pending this returns 0 without running. Otherwise it stops as soon as the
// pending call clears or after maxPolls rounds.
int LibraryHarness::pollUntilDone(int maxPolls) {
    int polls = 0;
    while (vm->pendingFunction && polls < maxPolls) {
        vm->run(1000);   // a pending call is polled instead of running instructions
        ++polls;
    }
    return polls;
}

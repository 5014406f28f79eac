// Calls of library (and standard) functions: candidates by name, brackets by language mode,
// overloads resolved greedily argument by argument, the call and its argument pops.
#include "compiler/velbasiccompiler.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

namespace {

// Keeps the entries pred accepts, in order.
template <typename Pred>
void keepIf(std::vector<compExtFuncSpec>& list, Pred pred) {
    // The entries are compacted in place and keep their order; an entry may be copied onto itself,
    // and resize then drops the tail.
    size_t n = 0;
    for (const compExtFuncSpec& c : list)
        if (pred(c)) list[n++] = c;
    list.resize(n);
}

}  // namespace

bool VelBasicCompiler::compileFunctionCall(bool needValue) {
    // The name is copied before getToken replaces the token.
    const std::string name = token.text;
    if (!getToken()) return false;
    // Mode 0 reads its arguments from the source text.
    return compileFunction(name, 0, needValue);
}

bool VelBasicCompiler::compileFunction(const std::string& name, int mode, bool needValue) {
    // name [ "(" ] [ expr { "," expr } ] [ ")" ]
    std::vector<compExtFuncSpec> candidates;
    // Standard functions are collected first, up to COMP_MAX_CANDIDATES. When a value is needed,
    // those without a return value are skipped.
    auto standard = standardFunctionIndex.equal_range(name);
    for (auto it = standard.first; it != standard.second && candidates.size() < COMP_MAX_CANDIDATES; ++it) {
        const compFuncSpec& spec = standardFunctionSpecs[size_t(it->second)];
        if (needValue && !spec.hasReturnValue) continue;
        candidates.push_back({&spec, true, 0});
    }
    if (candidates.size() < COMP_MAX_CANDIDATES) {
        // Found straight into the vector: a buffer on the stack would weigh on every level
        // of nested calls.
        const size_t standardCount = candidates.size();
        // The vector is grown so the plugin manager can write into it, then cut back to the count
        // that findFunctions reports.
        candidates.resize(COMP_MAX_CANDIDATES);
        int count = 0;
        pluginManager.findFunctions(name, candidates.data() + standardCount, count,
                                    int(COMP_MAX_CANDIDATES - standardCount));
        candidates.resize(standardCount + size_t(count));
    }
    if (candidates.empty()) return fail(name + " is not a recognised function name");
    if (needValue) {
        // This filters the plugin candidates as well, which the loop above did not check.
        keepIf(candidates, [](const compExtFuncSpec& c) { return c.spec->hasReturnValue; });
        if (candidates.empty()) return fail(name + " does not return a value");
    }

    // Brackets are required if any candidate asks for them and the syntax mode calls for them, or
    // if that candidate returns a value and takes parameters.
    bool brackets = false;
    for (const compExtFuncSpec& c : candidates)
        brackets |= c.spec->brackets && (syntax == SYNTAX_VORNIC || syntax == SYNTAX_TRADITIONAL_PRINT ||
                                         (c.spec->hasReturnValue && !c.spec->params.empty()));
    // A lone parameterless function that returns a value reads no arguments, even when tokens
    // follow it.
    const bool singleParameterless =
        candidates.size() == 1 && candidates[0].spec->hasReturnValue && candidates[0].spec->params.empty();

    if (mode == 0 && brackets) {
        if (!token.is('(')) return fail("Expected '('");
        if (!getToken()) return false;
    }

    size_t pushes = 0;
    for (size_t i = 0;; ++i) {
        if (mode == 0 && (token.is(')') || atSeparatorOrEnd() || singleParameterless)) break;
        // In mode 1 the only argument is the register; in mode 2 the two are the registers; mode 0
        // stops at ")" or at the end of the statement.
        if (mode == 1 && i == 1) break;
        if (mode == 2 && i == 2) break;

        // Only candidates with a parameter at position i remain. If none are left, there are too
        // many arguments, and the operator modes fail silently.
        keepIf(candidates, [i](const compExtFuncSpec& c) { return c.spec->params.size() > i; });
        if (candidates.empty()) {
            if (mode != 0) return false;
            return fail(brackets ? "Expected ')'" : "Expected ':' or end of line");
        }

        if (mode == 0) {
            if (i > 0) {
                if (!token.is(',')) return fail("Expected ','");
                if (!getToken()) return false;
            }
            if (!compileExpression()) return false;
        } else if (mode == 2) {
            // On entry reg2 is the left operand and the register the right one. The first swap
            // brings left into the register to be pushed; the second brings right back, so the
            // arguments are pushed left, then right.
            compileSwap();
        }

        // The first candidate whose parameter takes the value decides its type.
        const vmValType argType = regType;
        const size_t codeBefore = size_t(instructionCount());
        const std::vector<int32_t> derefsBefore = removableDerefs;
        const compExtFuncSpec* accepted = nullptr;
        std::string lastError;
        for (const compExtFuncSpec& c : candidates) {
            regType = argType;
            if (convertTo(c.spec->params[i])) {
                accepted = &c;
                break;
            }
            lastError = errorText;
            error = false;
            // Each failed conversion is rolled back before the next candidate is tried, and the
            // last error is kept for the report.
            vm.code.resize(codeBefore);
            removableDerefs = derefsBefore;
        }
        if (!accepted) {
            regType = argType;
            return fail(lastError);
        }
        const vmValType param = accepted->spec->params[i];
        // The choice is greedy: only candidates with the same type at position i remain, and later
        // arguments never revisit it.
        keepIf(candidates, [i, &param](const compExtFuncSpec& c) { return c.spec->params[i].equals(param); });
        compilePush();
        ++pushes;
    }

    const compExtFuncSpec* chosen = nullptr;
    // The first remaining candidate whose parameter count matches the arguments pushed is taken.
    for (const compExtFuncSpec& c : candidates)
        if (c.spec->params.size() == pushes) {
            chosen = &c;
            break;
        }
    if (!chosen) {
        if (mode != 0) return false;
        return fail(pushes == 0 ? "Expected function parameter" : "Expected ','");
    }
    const compExtFuncSpec function = *chosen;
    const compFuncSpec& spec = *function.spec;

    if (mode == 0 && brackets) {
        if (!token.is(')')) return fail("Expected ')'");
        if (!getToken()) return false;
    }

    emitCall(function);
    if (spec.hasReturnValue) {
        regType = spec.returnType;
        // A result held by value (an array, or a type code of 0 or more, not a pointer) that
        // contains strings gets a destructor registered.
        const bool byValue = regType.pointerLevel == 0 && (regType.arrayLevel > 0 || regType.basicType >= 0);
        if (byValue && vm.typeLibrary.containsString(regType))
            addInstruction(OP_REG_DESTRUCTOR, VTP_INT, vm.typeTableIndex(regType));
        if (!compilePostfix(false)) return false;
    }
    tempDataUsed |= spec.freeTempData;
    // One pop per push clears the arguments after the call and any postfix, keeping operandStack
    // balanced.
    for (size_t i = 0; i < pushes; ++i)
        if (!compilePop()) return false;
    emitTimeshare(spec);
    return true;
}

bool VelBasicCompiler::lookupFunction(const std::string& name, bool hasParam, int32_t paramType,
                                      compExtFuncSpec& found) {
    compExtFuncSpec candidates[COMP_MAX_CANDIDATES];
    int count = 0;
    // Plugin functions are searched before standard ones here, the reverse of compileFunction. The
    // first candidate with one fitting parameter, or none when hasParam is false, is taken; a
    // paramType of -1 accepts any parameter type.
    pluginManager.findFunctions(name, candidates, count, COMP_MAX_CANDIDATES);
    auto standard = standardFunctionIndex.equal_range(name);
    for (auto it = standard.first; it != standard.second && count < COMP_MAX_CANDIDATES; ++it)
        candidates[count++] = {&standardFunctionSpecs[size_t(it->second)], true, 0};
    for (int k = 0; k < count; ++k) {
        const compExtFuncSpec& c = candidates[k];
        const std::vector<vmValType>& params = c.spec->params;
        bool fits = hasParam ? params.size() == 1 && (paramType == -1 || params[0].equals(vmValType(paramType)))
                             : params.empty();
        if (fits) {
            found = c;
            return true;
        }
    }
    return fail("'" + name + "' function not found");
}

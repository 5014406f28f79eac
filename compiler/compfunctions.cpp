// User functions and subs: headers (definitions, forward and runtime declarations, function-
// pointer signatures), parameters, returns, calls by name and through pointers, and "&f".
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

namespace {

// A name ending in one of these characters takes its type from that character instead of from an
// "as" clause.
bool isSuffix(char c) { return c == '$' || c == '%' || c == '#' || c == '!'; }

// '$' gives STRING, '%' gives INT, and both '#' and '!' fall to REAL. Callers test isSuffix first,
// so the default only ever sees those two.
int32_t suffixType(char c) {
    switch (c) {
    case '$': return VTP_STRING;
    case '%': return VTP_INT;
    default: return VTP_REAL;
    }
}

// A parameter or function name may already be classed by the tokenizer as a user or runtime
// function name, so all three kinds count as a name here.
bool isNameKind(int32_t kind) {
    return kind == TOKEN_NAME || kind == TOKEN_USER_FUNCTION || kind == TOKEN_RUNTIME_FUNCTION;
}

// Arrays and structures held as values: passed and returned as copies.
bool isByValueData(const vmValType& t) { return t.pointerLevel == 0 && (t.arrayLevel > 0 || t.basicType >= 0); }

}  // namespace

// ---- names and prototypes ----

int32_t VelBasicCompiler::userFunctionIndex(const std::string& name) const {
    // The current code block's own table is searched first, so a name it defines hides a
    // same-named entry in globalFunctionNames. The result is -1 when neither table knows the name.
    if (vm.isCodeBlockIndexValid(currentCodeBlock)) {
        const auto& names = vm.codeBlocks[size_t(currentCodeBlock)].functionNames;
        auto it = names.find(name);
        if (it != names.end()) return it->second;
    }
    auto it = globalFunctionNames.find(name);
    return it == globalFunctionNames.end() ? -1 : it->second;
}

// Prototypes are shared by structural match, so every function-pointer type with the same
// signature gets one index. A new signature is appended, and its index is the new size minus one.
int32_t VelBasicCompiler::findOrAddPrototype(const vmUserFuncPrototype& prototype) {
    for (size_t i = 0; i < vm.prototypes.size(); ++i)
        if (vm.prototypes[i].matches(prototype)) return int32_t(i);
    vm.prototypes.push_back(prototype);
    return int32_t(vm.prototypes.size()) - 1;
}

// ---- declarations ----

bool VelBasicCompiler::compileDeclare() {
    // declare (function | sub) header | declare (struc | type) name
    if (!getToken()) return false;
    // compileUserFunctionHeader writes its type argument only in mode 3, so modes 1 and 2 are
    // given a throwaway.
    vmValType unused;
    // Mode 1 records a forward declaration: a prototype and an unimplemented function entry, with
    // no code emitted.
    if (token.text == "function" || token.text == "sub") return compileUserFunctionHeader(1, unused);
    return fail("Expected 'function', 'sub', 'struc' or 'type'");
}

bool VelBasicCompiler::compileRuntime() {
    // runtime (function | sub) header
    if (!getToken()) return false;
    vmValType unused;
    // Mode 2 records a runtime declaration. A later definition of the same name fills the defining
    // code block's slot for it.
    return compileUserFunctionHeader(2, unused);
}

// typed says the name already got a type from a suffix or a structure prefix; a second type from
// "as" is refused.
bool VelBasicCompiler::compileTypeAs(const std::string& name, vmValType& type, bool typed) {
    // as (integer | single | double | string | structure | function signature | sub signature)
    if (typed) return fail("'" + name + "'s type has already been defined. Cannot use 'as' here.");
    if (!getToken()) return false;
    const std::string word = token.text;
    if (token.kind != TOKEN_NAME && token.kind != TOKEN_KEYWORD)
        return fail("Expected 'single', 'double', 'integer', 'string' or type name");
    if (word == "function" || word == "sub") {
        // The signature leaves the token after it current.
        vmValType pointer;
        // Mode 3 parses only a signature and returns VTP_FUNC_PTR with the shared prototype index.
        // Only basicType and prototypeIndex are copied, so pointer and array levels already set on
        // type are kept.
        if (!compileUserFunctionHeader(3, pointer)) return false;
        type.basicType = pointer.basicType;
        type.prototypeIndex = pointer.prototypeIndex;
        return true;
    }
    if (word == "integer")
        type.basicType = VTP_INT;
    else if (word == "single" || word == "double")
        type.basicType = VTP_REAL;
    else if (word == "string")
        type.basicType = VTP_STRING;
    else if (token.kind == TOKEN_NAME && vm.typeLibrary.findStructure(word) >= 0)
        type.basicType = vm.typeLibrary.findStructure(word);
    else
        return fail("Expected 'single', 'double', 'integer', 'string' or type name");
    // The keyword branches leave the type word current, so the next token is read here to match
    // the signature branch.
    return getToken();
}

bool VelBasicCompiler::compileParameter(vmUserFuncPrototype& prototype) {
    // [structure] ["&"] name[suffix] { "(" { "," } ")" } [as type]
    vmValType type;
    bool typed = false;
    if (!compileTypePrefix(type, typed)) return false;
    if (!isNameKind(token.kind)) return fail("Expected name");
    // The kind is saved before getToken replaces the token, so a name already known as a function
    // is refused as a parameter.
    const bool isName = token.kind == TOKEN_NAME;
    const std::string name = token.text;
    if (!getToken()) return false;
    if (!isName) return fail("Expected variable name");
    if (isSuffix(name.back())) {
        if (typed) return fail("\"" + name + "\" is a structure variable, and cannot end with #, $, % or !");
        type.basicType = suffixType(name.back());
        typed = true;
    }

    // Each bracket group adds one dimension per slot. For example, "a(,)" gives 2, and "a()()"
    // also gives 2. Only the count is stored, so a parameter accepts arrays of any size.
    int32_t dims = 0;
    while (token.is('(')) {
        for (;;) {
            if (dims >= VM_MAX_DIMENSIONS)
                return fail("Arrays cannot have more than " + std::to_string(VM_MAX_DIMENSIONS) + " dimensions.");
            if (!getToken()) return false;
            // For a pointer parameter, each group must be the empty "()", so "&a(,)" fails at the
            // comma.
            if (type.pointerLevel && !token.is(')')) return fail("Use '()' to declare a pointer to an array");
            ++dims;
            if (token.is(')')) break;
            if (!token.is(',')) return fail("Expected ')' or ','");
        }
        if (!getToken()) return false;
    }
    if (token.text == "as") {
        if (!compileTypeAs(name, type, typed)) return false;
        typed = true;
    }
    // With no suffix, structure or "as", the default type is REAL under suffix syntax and INT
    // otherwise.
    if (!typed) type.basicType = syntax == SYNTAX_TRADITIONAL_SUFFIX ? VTP_REAL : VTP_INT;
    // The dimension count is applied after "as", so "a() as string" is a one-dimensional string
    // array.
    type.arrayLevel = uint8_t(dims);
    if (!checkName(name)) return false;

    // Duplicate names are caught against the locals the prototype already holds, which at this
    // point are only earlier parameters.
    if (prototype.getLocalVar(name) >= 0) return fail("There is already a function parameter called '" + name + "'");
    // A structure held by value must already be implemented. A pointer to a structure that is only
    // declared is allowed.
    if (type.pointerLevel == 0 && type.isStructure() &&
        !vm.typeLibrary.structures[size_t(type.basicType)].implemented)
        return fail("Structure type '" + vm.typeLibrary.structures[size_t(type.basicType)].name +
                    "' has not been defined yet");
    prototype.newParameter(name, type);
    return true;
}

// An empty "()" gives no parameters. The loop expects a comma before every parameter but the
// first, and the closing ')' is consumed on return.
bool VelBasicCompiler::compileParameterList(vmUserFuncPrototype& prototype) {
    // "(" [ param { "," param } ] ")"
    if (!token.is('(')) return fail("Expected '('");
    if (!getToken()) return false;
    for (bool first = true; !token.is(')'); first = false) {
        // A line end or separator before ')' fails here instead of running into the next
        // statement.
        if (atSeparatorOrEnd()) return fail("Expected ')'");
        if (!first) {
            if (!token.is(',')) return fail("Expected ','");
            if (!getToken()) return false;
        }
        if (!compileParameter(prototype)) return false;
    }
    return getToken();
}

// Mode 1 is DECLARE, mode 2 is RUNTIME, and mode 3 is an unnamed signature inside "as" that only
// yields type. Any other mode is a definition with a body.
bool VelBasicCompiler::compileUserFunctionHeader(int mode, vmValType& type) {
    // function [structure] ["&"] name[suffix] "(" params ")" { "()" } [as type]
    // sub name "(" params ")"
    const NestingLevel level(*this);
    if (!level.ok()) return false;
    const bool isFunction = token.text == "function";
    if (!isFunction && token.text != "sub") return fail("Expected 'sub' or 'function'");
    // Signatures may appear inside a body, so only named headers are refused there.
    // markReaderPosition records where the header starts.
    if (mode != 3) {
        if (inFunction) return fail("Cannot define a function or subroutine inside another function or subroutine");
        if (!checkOpenFlow()) return false;
        markReaderPosition(functionLine, functionColumn);
    }
    if (!getToken()) return false;

    vmUserFuncPrototype prototype;
    vmValType returnType;
    bool typed = false;
    std::string name;
    if (mode != 3) {
        // A structure name before the function name gives a structure return type, and a following
        // "&" makes it a pointer to one.
        if (isFunction && token.kind == TOKEN_NAME && vm.typeLibrary.findStructure(token.text) >= 0) {
            returnType.basicType = vm.typeLibrary.findStructure(token.text);
            typed = true;
            if (!getToken()) return false;
        }
        if (isFunction && token.is('&')) {
            returnType.pointerLevel = 1;
            if (!getToken()) return false;
        }
        if (!isNameKind(token.kind)) return fail("Expected name");
        name = token.text;
        if (isSuffix(name.back())) {
            if (!isFunction) return fail(std::string("Subroutine names cannot end with: ") + name.back());
            if (typed) return fail("\"" + name + "\" is a structure variable, and cannot end with #, $, % or !");
            returnType.basicType = suffixType(name.back());
            typed = true;
        }
        if (!getToken()) return false;
        // Function names may not reuse a variable name or a structure name.
        if (findVariable(name) >= 0) return fail("'" + name + "' has already been used as a variable name");
        if (vm.typeLibrary.findStructure(name) >= 0)
            return fail("'" + name + "' has already been used as a structure name");
    }

    if (!compileParameterList(prototype)) return false;

    // Each "()" pair after the parameter list adds one dimension to the result. For example,
    // "function f()() as string" returns a one-dimensional string array.
    if (isFunction) {
        int32_t dims = 0;
        while (token.is('(')) {
            if (dims >= VM_MAX_DIMENSIONS)
                return fail("Arrays cannot have more than " + std::to_string(VM_MAX_DIMENSIONS) + " dimensions.");
            if (!getToken()) return false;
            if (!token.is(')')) return fail("')' expected");
            if (!getToken()) return false;
            ++dims;
        }
        if (token.text == "as") {
            if (!compileTypeAs(name, returnType, typed)) return false;
            typed = true;
        }
        if (!typed) returnType.basicType = syntax == SYNTAX_TRADITIONAL_SUFFIX ? VTP_REAL : VTP_INT;
        returnType.arrayLevel = uint8_t(dims);
        if (returnType.pointerLevel == 0 && returnType.isStructure() &&
            !vm.typeLibrary.structures[size_t(returnType.basicType)].implemented)
            return fail("Structure type '" + vm.typeLibrary.structures[size_t(returnType.basicType)].name +
                        "' has not been defined yet");
        prototype.hasReturnValue = true;
        prototype.returnType = returnType;
    } else {
        prototype.hasReturnValue = false;
    }

    // A signature stops here. It creates no function, and equal signatures share one prototype.
    if (mode == 3) {
        type = vmValType(VTP_FUNC_PTR);
        type.prototypeIndex = findOrAddPrototype(prototype);
        return true;
    }

    vmCodeBlock& block = vm.codeBlocks[size_t(currentCodeBlock)];
    auto runtime = runtimeFunctionIndexes.find(name);
    // Declarations push their own prototype, not a shared one. A runtime declaration indexes
    // runtimePrototypes, apart from userFunctions. A DECLAREd function gets an unimplemented entry
    // that a later same-named definition completes.
    if (mode == 1 || mode == 2) {
        if (block.functionNames.count(name))
            return fail("'" + name + "' has already been used as a function/subroutine name");
        if (runtime != runtimeFunctionIndexes.end())
            return fail("'" + name + "' has already been used as a runtime function/subroutine name");
        vm.prototypes.push_back(prototype);
        const int32_t prototypeIndex = int32_t(vm.prototypes.size()) - 1;
        if (mode == 2) {
            runtimePrototypes.push_back(prototypeIndex);
            runtimeFunctionIndexes[name] = int32_t(runtimePrototypes.size()) - 1;
            return true;
        }
        vmUserFunc function;
        function.prototypeIndex = prototypeIndex;
        vm.userFunctions.push_back(function);
        currentFunction = int32_t(vm.userFunctions.size()) - 1;
        block.functionNames[name] = currentFunction;
        globalFunctionNames.emplace(name, currentFunction);
        functionNamesByIndex[currentFunction] = name;
        return true;
    }

    // A definition: the main flow jumps over its body.
    functionJumpIndex = instructionCount();
    addInstruction(OP_JUMP, VTP_INT, 0);
    // start is the body's first instruction, stored as the function's programOffset.
    const int32_t start = instructionCount();
    int32_t index;
    // Defining a RUNTIME-declared name fills this code block's slot for that runtime index. The
    // slot can be filled once per block, and the definition must match the declaration, parameter
    // names included.
    if (runtime != runtimeFunctionIndexes.end()) {
        int32_t& slot = block.functionIndexSlot(runtime->second);
        if (slot != -1) return fail("Runtime function/sub '" + name + "' has already been implemented");
        if (!prototype.matchesWithNames(vm.prototypes[size_t(runtimePrototypes[size_t(runtime->second)])]))
            return fail("Function/sub does not match its RUNTIME declaration");
        vm.prototypes.push_back(prototype);
        vmUserFunc function;
        function.prototypeIndex = int32_t(vm.prototypes.size()) - 1;
        function.implemented = true;
        function.programOffset = start;
        vm.userFunctions.push_back(function);
        index = int32_t(vm.userFunctions.size()) - 1;
        slot = index;
    } else {
        // A DECLAREd function is completed in place and keeps its index, so calls compiled earlier
        // still reach it. Otherwise a new implemented entry is appended.
        auto declared = block.functionNames.find(name);
        if (declared != block.functionNames.end()) {
            index = declared->second;
            vmUserFunc& function = vm.userFunctions[size_t(index)];
            if (function.implemented)
                return fail("'" + name + "' has already been used as a function/subroutine name");
            if (!prototype.matchesWithNames(vm.prototypes[size_t(function.prototypeIndex)]))
                return fail("Function/subroutine does not match how it was DECLAREd");
            function.implemented = true;
            function.programOffset = start;
        } else {
            vm.prototypes.push_back(prototype);
            vmUserFunc function;
            function.prototypeIndex = int32_t(vm.prototypes.size()) - 1;
            function.implemented = true;
            function.programOffset = start;
            vm.userFunctions.push_back(function);
            index = int32_t(vm.userFunctions.size()) - 1;
        }
        block.functionNames[name] = index;
        globalFunctionNames.emplace(name, index);
    }
    // A runtime implementation is not callable by name, but it still shows in the call stack.
    functionNamesByIndex[index] = name;
    // Until compileEndFunction clears inFunction, returns and the end check work against
    // currentFunction.
    currentFunction = index;
    inFunction = true;
    return true;
}

// ---- the end of a body and returns ----

bool VelBasicCompiler::compileEndFunction(bool isFunction) {
    // endfunction | endsub | end function | end sub
    bool matching = false;
    // The end keyword must match the open body: "endfunction" needs a prototype with a return
    // value, and "endsub" one without. Outside a body, matching stays false.
    if (inFunction && currentFunction >= 0)
        matching = vm.prototypes[size_t(vm.userFunctions[size_t(currentFunction)].prototypeIndex)].hasReturnValue ==
                   isFunction;
    if (!matching) return fail(isFunction ? "'endfunction' without 'function'" : "'endsub' without 'sub'");
    if (!checkOpenFlow()) return false;
    if (!getToken()) return false;
    // A sub has no result to keep in its temporary data.
    if (isFunction)
        addInstruction(OP_NO_VALUE_RETURNED, VTP_INT, 0);
    else
        addInstruction(OP_RETURN_USER_FUNC, VTP_INT, 1);
    // The jump before the body is patched to the next instruction. For example, with the jump at
    // 10 and the closing instruction at 21, the operand becomes 22, so the main flow skips the
    // whole body.
    setOperand(functionJumpIndex, instructionCount());
    inFunction = false;
    return true;
}

// This reads currentFunction's prototype, so it applies only inside a body.
bool VelBasicCompiler::compileFunctionReturn() {
    // return expr (function) | return (sub); the token after "return" is current
    const vmUserFuncPrototype& prototype =
        vm.prototypes[size_t(vm.userFunctions[size_t(currentFunction)].prototypeIndex)];
    // In a sub, "return" takes no expression.
    if (!prototype.hasReturnValue) {
        addInstruction(OP_RETURN_USER_FUNC, VTP_INT, 1);
        return true;
    }
    const vmValType returnType = prototype.returnType;
    if (!compileExpression()) return false;
    // The value is converted to the return type's byRefType, the same type a caller's register
    // gets after the call.
    if (!convertTo(returnType.byRefType())) return false;
    // A by-value array or structure is first moved into temporary data by its type-table index and
    // returned with operand 0. Other values return with operand 1, the form a sub uses, which
    // keeps no temporary data.
    if (isByValueData(returnType)) {
        addInstruction(OP_MOVE_TEMP, VTP_INT, vm.typeTableIndex(returnType));
        addInstruction(OP_RETURN_USER_FUNC, VTP_INT, 0);
    } else {
        addInstruction(OP_RETURN_USER_FUNC, VTP_INT, 1);
    }
    return true;
}

// ---- calls ----

bool VelBasicCompiler::compileUserFunctionCall(bool needValue, bool isRuntime, bool viaPointer) {
    // name [ "(" ] [ arg { "," arg } ] [ ")" ]   (brackets by mode) | pointer "(" args ")"
    std::string name = "[Function pointer]";
    // index is the user function or runtime slot the frame instruction needs. Through a pointer it
    // stays 0, and the prototype comes from regType, the type of the pointer expression just
    // compiled.
    int32_t prototypeIndex, index = 0;
    if (viaPointer) {
        prototypeIndex = regType.prototypeIndex;
    } else {
        name = token.text;
        if (!getToken()) return false;
        if (isRuntime) {
            index = runtimeFunctionIndexes[name];
            prototypeIndex = runtimePrototypes[size_t(index)];
        } else {
            index = userFunctionIndex(name);
            prototypeIndex = vm.userFunctions[size_t(index)].prototypeIndex;
        }
    }
    // A pointer type that carried no valid prototype index cannot be called.
    if (prototypeIndex < 0 || size_t(prototypeIndex) >= vm.prototypes.size())
        return fail("INTERNAL COMPILER ERROR: Function pointer without a prototype");
    const bool hasReturnValue = vm.prototypes[size_t(prototypeIndex)].hasReturnValue;
    const int32_t paramCount = vm.prototypes[size_t(prototypeIndex)].paramCount;
    if (needValue && !hasReturnValue) return fail("'" + name + "' does not return a value");

    // The frame is created before any argument is evaluated, so each SAVE_PARAM writes into this
    // frame.
    if (viaPointer)
        addInstruction(OP_CREATE_FUNC_PTR_FRAME, VTP_INT, 0);
    else if (isRuntime)
        addInstruction(OP_CREATE_RUNTIME_FRAME, VTP_INT, index);
    else
        addInstruction(OP_CREATE_USER_FRAME, VTP_INT, index);
    regType = vmValType(VTP_INT);

    const bool traditional = syntax == SYNTAX_TRADITIONAL || syntax == SYNTAX_TRADITIONAL_SUFFIX;
    // Traditional syntax lets a call omit brackets unless the callee returns a value and has
    // parameters. For example, "s 1, 2" calls a sub, while "x = f(1, 2)" needs them. Other
    // syntaxes and pointer calls always need brackets.
    const bool brackets = viaPointer || !traditional || (hasReturnValue && paramCount > 0);
    if (brackets) {
        if (!token.is('(')) return fail("Expected '('");
        if (!getToken()) return false;
    }
    // Exactly paramCount arguments are read. An extra comma is left current, and the closing ')'
    // check then fails.
    for (int32_t i = 0; i < paramCount; ++i) {
        if (i > 0) {
            if (!token.is(',')) return fail("Expected ','");
            if (!getToken()) return false;
        }
        if (!compileArgument(prototypeIndex, i)) return false;
    }
    if (brackets) {
        if (!token.is(')')) return fail("Expected ')'");
        if (!getToken()) return false;
    }
    addInstruction(OP_CALL_USER_FUNC, VTP_INT, 0);

    if (!hasReturnValue) {
        regType = vmValType(VTP_VOID);
        return true;
    }
    const vmValType returnType = vm.prototypes[size_t(prototypeIndex)].returnType;
    // A by-value result lives in temporary data. If it holds strings, a destructor is registered
    // for it, and tempDataUsed records that temporary data was used.
    if (isByValueData(returnType)) {
        if (vm.typeLibrary.containsString(returnType))
            addInstruction(OP_REG_DESTRUCTOR, VTP_INT, vm.typeTableIndex(returnType));
        tempDataUsed = true;
    }
    regType = returnType.byRefType();
    // Through a pointer the caller's postfix loop goes on by itself.
    if (viaPointer) return true;
    // callAsStatement tells compilePostfix whether the result is needed. compilePostfix then
    // continues with whatever follows the call.
    callAsStatement = !needValue;
    return compilePostfix(false);
}

bool VelBasicCompiler::compileArgument(int32_t prototypeIndex, int32_t i) {
    const vmValType p = vm.prototypes[size_t(prototypeIndex)].localTypes[size_t(i)];
    // A parameter is passed in one of three ways. A pointer parameter takes an address, a by-value
    // array or structure takes a copy, and anything else is converted and passed as a plain value.
    if (p.effectivePointerLevel() == 1) {
        // null loads 0 with the parameter's own type, so it fits any pointer parameter.
        if (token.text == "null" && token.kind == TOKEN_KEYWORD) {
            addInstruction(OP_LOAD_CONST, VTP_INT, 0);
            regType = p;
            if (!getToken()) return false;
        } else {
            if (!compileExpression()) return false;
            // A variable passed to a pointer parameter passes its address.
            if (regType.effectivePointerLevel() == 0 && !compileTakeAddress()) return false;
            // Pointer arguments get no conversion: the pointer level, array level and basic type
            // must all match exactly.
            if (regType.pointerLevel != p.pointerLevel || regType.arrayLevel != p.arrayLevel ||
                regType.basicType != p.basicType)
                return fail("Types do not match");
        }
        addInstruction(OP_SAVE_PARAM, VTP_INT, i);
    } else if (isByValueData(p)) {
        if (!compileExpression()) return false;
        // The expression must give a reference to matching data (pointer level 1, byRef). The
        // callee's copy is then made on the user stack, and its pointer is saved.
        if (regType.pointerLevel != 1 || !regType.byRef || regType.arrayLevel != p.arrayLevel ||
            regType.basicType != p.basicType)
            return fail("Types do not match");
        // The callee's own copy.
        addInstruction(OP_COPY_USER_STACK, VTP_INT, vm.typeTableIndex(p));
        addInstruction(OP_SAVE_PARAM_PTR, VTP_INT, i);
    } else {
        if (!compileExpression()) return false;
        if (!convertTo(p)) return fail("Types do not match");
        addInstruction(OP_SAVE_PARAM, int8_t(p.basicType), i);
    }
    // When the parameter holds strings, a destructor is registered after the save.
    if (vm.typeLibrary.containsString(p)) addInstruction(OP_REG_DESTRUCTOR, VTP_INT, vm.typeTableIndex(p));
    return true;
}

bool VelBasicCompiler::compileFunctionPointer() {
    // "&" name   (the "&" already read)
    const int32_t index = userFunctionIndex(token.text);
    if (!getToken()) return false;
    addInstruction(OP_LOAD_CONST, int8_t(VTP_FUNC_PTR), index + 1);
    regType = vmValType(VTP_FUNC_PTR);
    regType.prototypeIndex = vm.userFunctions[size_t(index)].prototypeIndex;
    return true;
}

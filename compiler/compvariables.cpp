// Variables: DIM of globals, locals and structure fields, variable references with field
// access and indexing.
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

namespace {

// The four type suffixes a variable name may end with.
bool isSuffix(char c) { return c == '$' || c == '%' || c == '#' || c == '!'; }

// '$' gives a string, '%' an integer, and both '#' and '!' a real. It is only called after
// isSuffix holds, so the default case covers just '#' and '!'.
int32_t suffixType(char c) {
    switch (c) {
    case '$': return VTP_STRING;
    case '%': return VTP_INT;
    default: return VTP_REAL;
    }
}

}  // namespace

// Searches the globals only, by exact name, and gives -1 when the name is absent. Locals are found
// through the current function's prototype instead.
int32_t VelBasicCompiler::findVariable(const std::string& name) const {
    auto it = variableIndex.find(name);
    return it == variableIndex.end() ? -1 : it->second;
}

// Appends to the VM's variable table and indexes the name. emplace keeps an index already present
// for the same name, which is why declareVariable calls findVariable first.
int32_t VelBasicCompiler::newVariable(const std::string& name, const vmValType& type) {
    vmVariable v;
    v.name = name;
    v.type = type;
    vm.variables.variables.push_back(v);
    int32_t index = int32_t(vm.variables.variables.size()) - 1;
    variableIndex.emplace(name, index);
    return index;
}

// Also compiles a structure's field lines (fieldMode), where the word "dim" is optional and
// skipped only when present. Each comma-separated declaration becomes either a field of the type
// library's current structure or a variable through declareVariable.
bool VelBasicCompiler::compileDim(bool fieldMode) {
    // dim decl ["=" expr] { "," decl ["=" expr] }   (a field line: decl { "," decl })
    if (token.text == "dim" && !getToken()) return false;
    // "dim" with nothing after it is an error, not an empty statement.
    if (atSeparatorOrEnd()) return fail("Expected variable declaration");
    for (bool first = true; !atSeparatorOrEnd(); first = false) {
        if (!first) {
            if (!token.is(',')) return fail("Expected ','");
            if (!getToken()) return false;
        }
        std::string name;
        vmValType type;
        if (!compileDeclaration(fieldMode, name, type)) return false;
        if (!checkName(name)) return false;
        if (fieldMode) {
            const int32_t structure = vm.typeLibrary.currentStructure;
            const std::string& structureName = vm.typeLibrary.structures[size_t(structure)].name;
            // A field name may appear only once in a structure; the same name in another structure
            // is a separate field.
            if (vm.typeLibrary.findField(structure, name) >= 0)
                return fail("Field '" + name + "' has already been DIMmed in structure '" + structureName + "'");
            // A field holding a structure by value needs that structure's full size, so the
            // structure must already be implemented. A pointer to a structure that is only
            // declared is accepted.
            if (type.isStructure() && type.pointerLevel == 0 &&
                !vm.typeLibrary.structures[size_t(type.basicType)].implemented)
                return fail("Cannot include not yet implemented structure '" +
                            vm.typeLibrary.structures[size_t(type.basicType)].name + "'");
            vm.typeLibrary.newField(name, type);
            continue;
        }
        if (!declareVariable(name, type)) return false;
    }
    return true;
}

// OP_DECLARE of a global, or OP_DECLARE_LOCAL of a local inside a function, then the
// initialiser when "=" follows. The bounds were pushed by compileDeclaration.
bool VelBasicCompiler::declareVariable(const std::string& name, const vmValType& type) {
    // A variable cannot hold a structure that has only been declared.
    if (type.isStructure() && !vm.typeLibrary.structures[size_t(type.basicType)].implemented)
        return fail("Structure type '" + vm.typeLibrary.structures[size_t(type.basicType)].name +
                    "' has not been defined yet");
    // A variable is local only in a function body with a known currentFunction; otherwise it is
    // global, including at top level.
    const bool local = inFunction && currentFunction >= 0;
    int32_t index;
    if (local) {
        vmUserFuncPrototype& prototype = vm.prototypes[size_t(vm.userFunctions[size_t(currentFunction)].prototypeIndex)];
        index = prototype.getLocalVar(name);
        // A second DIM of the same name with an equal type reuses the slot and emits the declare
        // again; a different type fails.
        if (index >= 0) {
            if (!prototype.localTypes[size_t(index)].equals(type))
                return fail("Local variable '" + name + "' has already been allocated as a different type.");
        } else {
            index = prototype.newLocalVar(name, type);
        }
        addInstruction(OP_DECLARE_LOCAL, VTP_INT, index);
        // The frame frees the local's strings when it ends.
        if (vm.typeLibrary.containsString(type)) addInstruction(OP_REG_DESTRUCTOR, VTP_INT, vm.typeTableIndex(type));
    } else {
        index = findVariable(name);
        if (index >= 0) {
            if (!vm.variables.variables[size_t(index)].type.equals(type))
                return fail("Variable '" + name + "' has already been allocated as a different type.");
        } else {
            index = newVariable(name, type);
        }
        addInstruction(OP_DECLARE, VTP_INT, index);
    }
    // The declare opcode consumes the bounds that compileDeclaration pushed, so the compile-time
    // operand stack shrinks by arrayLevel. A pointer's empty brackets pushed nothing, so nothing
    // is removed for it.
    if (type.pointerLevel == 0) operandStack.resize(operandStack.size() - size_t(type.arrayLevel));

    // With "=", the variable's address is loaded, one pointer level above its type. compileDeref
    // and compileAssignment then store the expression there.
    if (!token.is('=')) return true;
    if (local) {
        addInstruction(OP_LOAD_LOCAL_VAR, VTP_INT, index);
        regType = type;
        regType.byRef = false;
        regType.pointerLevel++;
    } else {
        emitLoadVariable(index, type);
    }
    return compileDeref() && compileAssignment();
}

// A leading name that is a known structure sets basicType to that structure's index and marks the
// type as given; a following '&' makes it a pointer. Both parts are optional, so a plain name
// passes through unchanged.
bool VelBasicCompiler::compileTypePrefix(vmValType& type, bool& typed) {
    // [structure] ["&"]: the part a declaration and a parameter share
    if (token.kind == TOKEN_NAME) {
        int32_t structure = vm.typeLibrary.findStructure(token.text);
        if (structure >= 0) {
            type.basicType = structure;
            typed = true;
            if (!getToken()) return false;
        }
    }
    if (token.is('&')) {
        type.pointerLevel = 1;
        if (!getToken()) return false;
    }
    return true;
}

bool VelBasicCompiler::compileDeclaration(bool fieldMode, std::string& name, vmValType& type) {
    // [structure] ["&"] name[suffix] { "(" bound { "," bound } ")" } [as type]
    // A DIM's bounds are run-time expressions, pushed for the declare opcode; a field's are
    // constants; a pointer's brackets are empty.
    bool typed = false;
    if (!compileTypePrefix(type, typed)) return false;
    if (token.kind != TOKEN_NAME && token.kind != TOKEN_USER_FUNCTION && token.kind != TOKEN_RUNTIME_FUNCTION)
        return fail("Expected name");
    // The name of a user or runtime function gets its own message.
    if (token.kind != TOKEN_NAME) return fail("Expected variable name");
    name = token.text;
    if (!getToken()) return false;
    // The suffix stays part of the name, so "count" and "count%" are different variables, the
    // second an integer.
    if (isSuffix(name.back())) {
        if (typed) return fail("\"" + name + "\" is a structure variable, and cannot end with #, $, % or !");
        type.basicType = suffixType(name.back());
        typed = true;
    }

    int32_t dims = 0;
    int32_t boundLine = -1, boundColumn = 0;
    // Each group of brackets adds dimensions, so "a(3)(4)" and "a(3,4)" both have two. dims counts
    // across all groups, and the check runs before each bound, so one bound beyond
    // VM_MAX_DIMENSIONS fails.
    while (token.is('(') && token.kind == TOKEN_SYMBOL) {
        for (;;) {
            if (dims >= VM_MAX_DIMENSIONS)
                return fail("Arrays cannot have more than " + std::to_string(VM_MAX_DIMENSIONS) + " dimensions.");
            if (!getToken()) return false;
            // A pointer's dimensions have no size: only "()" is accepted, and it adds a dimension
            // of 0.
            if (type.pointerLevel) {
                if (!token.is(')')) return fail("Use '()' to declare a pointer to an array");
                type.addDimension(0);
            } else if (fieldMode) {
                const int32_t line = token.line, column = token.column;
                // The first bound's position is kept so that the size error after the loop can
                // point at it.
                if (boundLine < 0) {
                    boundLine = line;
                    boundColumn = column;
                }
                int32_t boundType = VTP_INT, bound = 0;
                std::string unused;
                if (!evaluateConstantExpression(boundType, bound, unused)) return false;
                // A negative count would shrink the structure and overlap the fields after it.
                if (bound < 0) {
                    moveTo(line, column);
                    return fail("Array size must be 0 or greater");
                }
                if (bound == INT32_MAX) {
                    moveTo(line, column);
                    return fail("Variable is too big");
                }
                // A field's bound is its highest index, so the stored count is one more: "x(9)"
                // holds 10 elements. INT32_MAX is refused above because adding one would overflow.
                type.addDimension(bound + 1);
            } else {
                // A DIM bound is evaluated at run time, converted to an integer and pushed for the
                // declare opcode. Its size is recorded as 0 because it is not known now.
                if (!compileExpression()) return false;
                if (!compileConvert(VTP_INT)) return false;
                compilePush();
                type.addDimension(0);
            }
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
    // With no structure, suffix or "as", the type defaults to real under SYNTAX_TRADITIONAL_SUFFIX
    // and to integer otherwise.
    if (!typed) type.basicType = syntax == SYNTAX_TRADITIONAL_SUFFIX ? VTP_REAL : VTP_INT;

    // The check applies only to fields whose size is known. It is skipped for a by-value structure
    // that is not yet implemented, which compileDim then refuses.
    if (fieldMode && (type.pointerLevel != 0 || !type.isStructure() ||
                      vm.typeLibrary.structures[size_t(type.basicType)].implemented)) {
        // The structure's size must stay within what the machine can hold.
        const vmStructure& s = vm.typeLibrary.structures[size_t(vm.typeLibrary.currentStructure)];
        // The check fails when the structure has already reached the limit, or when the new field
        // would not fit in what remains. For example, with a limit of 100 and 96 used, the field
        // must fit in 4.
        if (s.dataSize >= vm.data.maxDataSize || vm.typeLibrary.isTooBig(type, vm.data.maxDataSize - s.dataSize)) {
            if (boundLine >= 0) moveTo(boundLine, boundColumn);
            return fail("Variable is too big");
        }
    }
    return true;
}

// OP_LOAD_VAR leaves the variable's address in the register, so the register's type is the
// variable's type with one more pointer level and without byRef.
void VelBasicCompiler::emitLoadVariable(int32_t index, const vmValType& type) {
    addInstruction(OP_LOAD_VAR, VTP_INT, index);
    regType = type;
    regType.byRef = false;
    regType.pointerLevel++;
}

bool VelBasicCompiler::compileVariable(bool takeAddress) {
    // ["&"] name { "." field | "(" index { "," index } ")" }
    bool address = false;
    if (token.is('&')) {
        if (!getToken()) return false;
        // '&' before a user function's name gives a function pointer rather than the address of a
        // variable.
        if (token.kind == TOKEN_USER_FUNCTION) {
            callAsStatement = false;
            return compileFunctionPointer() && compilePostfix(false);
        }
        address = true;
    }
    if (token.kind != TOKEN_NAME) return fail("Expected variable name or user function name");
    const std::string name = token.text;
    bool isLocal = false;
    // Locals shadow globals: the current function's prototype is searched first, and the global
    // table only when that finds nothing.
    if (inFunction && currentFunction >= 0) {
        const vmUserFuncPrototype& prototype =
            vm.prototypes[size_t(vm.userFunctions[size_t(currentFunction)].prototypeIndex)];
        int32_t local = prototype.getLocalVar(name);
        if (local >= 0) {
            addInstruction(OP_LOAD_LOCAL_VAR, VTP_INT, local);
            regType = prototype.localTypes[size_t(local)];
            regType.byRef = false;
            regType.pointerLevel++;
            isLocal = true;
        }
    }
    if (!isLocal) {
        int32_t index = findVariable(name);
        if (index < 0) return fail("Unknown variable: " + name + ". Variables must be declared first with DIM");
        emitLoadVariable(index, vm.variables.variables[size_t(index)].type);
    }
    if (!getToken()) return false;
    // The loaded address is dereferenced to the value before postfixes apply. The address is taken
    // again at the end when '&' or takeAddress asked for it.
    if (!compileDerefValue()) return false;
    return compilePostfix(takeAddress || address);
}

// Applies postfixes left to right until none matches. For example, "a(2).x" first indexes and then
// selects a field.
bool VelBasicCompiler::compilePostfix(bool takeAddress) {
    // Only the statement's own value may be a call of a sub; what its brackets hold may not.
    const bool statement = callAsStatement;
    callAsStatement = false;
    for (;;) {
        // '(' is a call only when the register holds a plain function-pointer value. Its first
        // argument is false only for the statement's own value, the one case where a sub may be
        // called.
        if (token.is('(') && token.kind == TOKEN_SYMBOL && regType.basicType == VTP_FUNC_PTR &&
            regType.pointerLevel == 0 && regType.arrayLevel == 0) {
            if (!compileUserFunctionCall(!statement, false, true)) return false;
            continue;
        }
        // The '.' arrives as the lone "." constant token, not as a symbol. It is valid only on a
        // structure value with no pointer or array level.
        if (token.is('.') && token.kind == TOKEN_CONSTANT) {
            if (regType.effectivePointerLevel() != 0 || regType.arrayLevel != 0 || regType.basicType < 0)
                return fail("Unexpected '.'");
            if (!getToken()) return false;
            if (token.kind != TOKEN_NAME) return fail("Expected field name");
            const std::string field = token.text;
            if (!getToken()) return false;
            const vmStructure& s = vm.typeLibrary.structures[size_t(regType.basicType)];
            int32_t f = vm.typeLibrary.findField(regType.basicType, field);
            if (f < 0) return fail("'" + field + "' is not a field of structure '" + s.name + "'");
            const vmStructureField& fieldRecord = vm.typeLibrary.fields[size_t(f)];
            const vmValType& ft = fieldRecord.type;
            if (ft.isStructure() && ft.pointerLevel == 0 && !vm.typeLibrary.structures[size_t(ft.basicType)].implemented)
                return fail("Structure type '" + vm.typeLibrary.structures[size_t(ft.basicType)].name +
                            "' has not been defined yet");
            // Adding the field's offset to the structure's address gives the field's address,
            // which the next step dereferences.
            addInstruction(OP_ADD_CONST, VTP_INT, fieldRecord.dataOffset);
            regType = ft;
            regType.byRef = false;
            regType.pointerLevel++;
            if (!compileDerefValue()) return false;
            continue;
        }
        if (token.is('(') && token.kind == TOKEN_SYMBOL) {
            if (regType.arrayLevel < 1 || (regType.pointerLevel != 0) != regType.byRef)
                return fail("Unexpected '('");
            for (;;) {
                if (regType.arrayLevel < 1) return fail("Unexpected ','");
                if (!getToken()) return false;
                // For each index, the array's address is pushed, the index is compiled and
                // converted to an integer, and the address is popped back into the second
                // register. OP_ARRAY_INDEX combines the two, and the result is an element address
                // with one array level fewer.
                compilePush();
                if (!compileExpression()) return false;
                if (!compileConvert(VTP_INT))
                    return fail("Array index must be a number. " + vm.typeLibrary.describe(regType, "") +
                                " is not a number");
                if (!compilePop()) return false;
                addInstruction(OP_ARRAY_INDEX, VTP_INT, 0);
                regType = reg2Type;
                regType.arrayLevel--;
                regType.pointerLevel = 1;
                regType.byRef = false;
                if (!compileDerefValue()) return false;
                // A comma moves on to the next dimension within the same brackets, so "a(1,2)"
                // takes two OP_ARRAY_INDEX steps. A comma past the last dimension fails at the top
                // of the loop.
                if (!token.is(',')) break;
            }
            if (!token.is(')')) return fail("Expected ')'");
            if (!getToken()) return false;
            continue;
        }
        break;
    }
    // Turns the value back into its address when '&' or the caller asked for it.
    if (takeAddress) return compileTakeAddress();
    return true;
}

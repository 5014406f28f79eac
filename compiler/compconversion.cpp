// Conversions between register types, dereferencing and address-taking, and assignment.
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

namespace {

bool isPlainFunctionPointer(const vmValType& t) {
    return t.basicType == VTP_FUNC_PTR && t.pointerLevel == 0 && t.arrayLevel == 0;
}

// A single-level pointer marked by-reference stands for the variable itself and does not count;
// level 2 always counts.
bool isEffectivePointer(const vmValType& t) { return t.pointerLevel >= 2 || (t.pointerLevel == 1 && !t.byRef); }

struct ConvertOpcodes {
    uint8_t intReal, intString, realString, realInt;
};
// The same four conversions, one set acting on reg and the other on reg2.
const ConvertOpcodes regOpcodes = {OP_CONV_INT_REAL, OP_CONV_INT_STRING, OP_CONV_REAL_STRING, OP_CONV_REAL_INT};
const ConvertOpcodes reg2Opcodes = {OP_CONV_INT_REAL2, OP_CONV_INT_STRING2, OP_CONV_REAL_STRING2, OP_CONV_REAL_INT2};

// The opcode that turns from into the basic type to, or 0 when there is none.
uint8_t conversionOpcode(const vmValType& from, int32_t to, const ConvertOpcodes& ops) {
    // Pointers and arrays never convert, and neither does STRING to a number, so those cases yield
    // 0 and "Incorrect data type".
    if (from.pointerLevel != 0 || from.arrayLevel != 0) return 0;
    if (from.basicType == VTP_INT && to == VTP_REAL) return ops.intReal;
    if (from.basicType == VTP_INT && to == VTP_STRING) return ops.intString;
    if (from.basicType == VTP_REAL && to == VTP_INT) return ops.realInt;
    if (from.basicType == VTP_REAL && to == VTP_STRING) return ops.realString;
    return 0;
}

bool acceptsFunctionPointer(const vmValType& t) {
    // Accepted as function pointers: a plain one, an untyped one at pointer level 0, or NULL.
    return isPlainFunctionPointer(t) || (t.basicType == VTP_UNTYPED_FUNC_PTR && t.pointerLevel == 0) ||
           t.basicType == VTP_NULL;
}

}  // namespace

bool VelBasicCompiler::compileConvert(int32_t basicType) {
    // An equal type needs no instruction.
    if (regType.equals(vmValType(basicType))) return true;
    // Function pointer targets take these without an instruction; prototypes are checked in
    // convertTo.
    if (basicType == VTP_FUNC_PTR && acceptsFunctionPointer(regType)) return true;
    uint8_t opcode = conversionOpcode(regType, basicType, regOpcodes);
    if (!opcode) return fail("Incorrect data type");
    addInstruction(opcode, VTP_INT, 0);
    regType = vmValType(basicType);
    return true;
}

bool VelBasicCompiler::compileConvertReg2(int32_t basicType) {
    if (reg2Type.equals(vmValType(basicType))) return true;
    if (basicType == VTP_FUNC_PTR && acceptsFunctionPointer(reg2Type)) return true;
    uint8_t opcode = conversionOpcode(reg2Type, basicType, reg2Opcodes);
    if (!opcode) return fail("Incorrect data type");
    addInstruction(opcode, VTP_INT, 0);
    reg2Type = vmValType(basicType);
    return true;
}

bool VelBasicCompiler::convertTo(const vmValType& type) {
    // Described only on failure: a call tries each overload's parameter in turn.
    const auto cannot = [&] { return "Cannot convert to " + vm.typeLibrary.describe(type, ""); };
    // NULL takes on any effective pointer or function pointer type without an instruction; any
    // other target fails.
    if (regType.basicType == VTP_NULL) {
        if (isEffectivePointer(type) || type.basicType == VTP_FUNC_PTR) {
            regType = type;
            return true;
        }
        return fail("Cannot convert NULL to " + vm.typeLibrary.describe(type, ""));
    }
    // A by-reference parameter given a plain value of the same basic type and array level gets
    // that value's address; anything else must already match by reference.
    if (type.pointerLevel == 1 && type.byRef) {
        // A by-reference parameter takes a variable's address.
        if (regType.pointerLevel == 0 && regType.basicType == type.basicType && regType.arrayLevel == type.arrayLevel) {
            if (!compileTakeAddress()) return false;
            regType.byRef = true;
            return true;
        }
        if (!regType.equalsByRef(type)) return fail(cannot());
        return true;
    }
    // Only built-in plain types, whose basicType is negative, convert; structures, pointers and
    // arrays must match as they are.
    if (!(type.pointerLevel == 0 && type.arrayLevel == 0 && type.basicType < 0)) {
        if (!regType.equalsByRef(type)) return fail(cannot());
        return true;
    }
    // Recorded before the conversion and the type change at the end replace regType.
    const bool untyped = regType.basicType == VTP_UNTYPED_FUNC_PTR;
    if (!compileConvert(type.basicType)) return false;
    if (type.basicType == VTP_FUNC_PTR) {
        // A typed pointer must match the prototype now; an untyped one is checked by
        // OP_CHECK_FUNC_PTR when it runs.
        if (isPlainFunctionPointer(regType) && !prototypesMatch(regType.prototypeIndex, type.prototypeIndex))
            return fail(cannot());
        if (untyped) addInstruction(OP_CHECK_FUNC_PTR, VTP_INT, type.prototypeIndex);
        regType = type;
    }
    return true;
}

// The same rules as convertTo applied to reg2, without the by-reference case.
bool VelBasicCompiler::convertReg2To(const vmValType& type) {
    const auto cannot = [&] { return "Cannot convert to " + vm.typeLibrary.describe(type, ""); };
    if (reg2Type.basicType == VTP_NULL) {
        if (isEffectivePointer(type) || type.basicType == VTP_FUNC_PTR) {
            reg2Type = type;
            return true;
        }
        return fail("Cannot convert NULL to " + vm.typeLibrary.describe(type, ""));
    }
    if (!(type.pointerLevel == 0 && type.arrayLevel == 0 && type.basicType < 0)) {
        if (!reg2Type.equalsByRef(type)) return fail(cannot());
        return true;
    }
    if (!compileConvertReg2(type.basicType)) return false;
    if (type.basicType == VTP_FUNC_PTR) {
        if (isPlainFunctionPointer(reg2Type) && !prototypesMatch(reg2Type.prototypeIndex, type.prototypeIndex))
            return fail(cannot());
        // The check works on reg only: the untyped reference is swapped in for it.
        if (reg2Type.basicType == VTP_UNTYPED_FUNC_PTR) {
            addInstruction(OP_SWAP, int8_t(-1), 0);
            addInstruction(OP_CHECK_FUNC_PTR, VTP_INT, type.prototypeIndex);
            addInstruction(OP_SWAP, int8_t(-1), 0);
        }
        reg2Type = type;
    }
    return true;
}

// ---- addresses ----

bool VelBasicCompiler::compileDeref() {
    // Reaching this is a compiler fault, since callers only dereference pointers.
    if (!isEffectivePointer(regType)) return fail("INTERNAL COMPILER ERROR: Attempted to dereference a non-pointer");
    // A structure or array behind one pointer is not loaded; it is only marked by-reference.
    if (regType.pointerLevel == 1 && (regType.arrayLevel > 0 || regType.basicType >= 0)) {
        regType.byRef = true;  // a structure or array stays where it is
        return true;
    }
    regType.pointerLevel--;
    bool plain = regType.pointerLevel == 0 && regType.arrayLevel == 0 && regType.basicType < 0;
    // A plain value is loaded with its basic type; anything still a pointer or array is loaded as
    // an INT address.
    addInstruction(OP_DEREF, plain ? int8_t(regType.basicType) : int8_t(VTP_INT), 0);
    // The position is kept so that compileTakeAddress can remove this load if it is the last
    // instruction.
    removableDerefs.push_back(int32_t(vm.code.size()) - 1);
    return true;
}

bool VelBasicCompiler::compileDerefValue() {
    if (!compileDeref()) return false;
    // For example a non-by-reference level 2 pointer drops to level 1, still an effective pointer,
    // and is dereferenced again to level 0.
    if (isEffectivePointer(regType)) return compileDeref();
    return true;
}

bool VelBasicCompiler::compileTakeAddress() {
    if (regType.byRef) {
        regType.byRef = false;
        return true;
    }
    // Only a dereference that is the very last instruction can be undone; popping it leaves the
    // address in the register.
    if (!removableDerefs.empty() && size_t(removableDerefs.back()) + 1 == vm.code.size()) {
        vm.code.pop_back();
        removableDerefs.pop_back();
        regType.pointerLevel++;
        return true;
    }
    return fail("Cannot take address of this data");
}

// ---- assignment ----

bool VelBasicCompiler::compileAssignment() {
    // lvalue "=" expr
    if (!token.is('=')) return fail("Expected '='");
    if (!compileTakeAddress()) return fail("Left side cannot be assigned to");
    if (!getToken()) return false;
    // The destination address is pushed while the right side is compiled into the register, then
    // popped into reg2, whose type dest refers to.
    compilePush();
    if (!compileExpression()) return false;
    if (!compilePop()) return false;

    const vmValType& dest = reg2Type;
    // A pointer to a plain built-in or function pointer value: convert the value and store it with
    // its basic type.
    if (dest.pointerLevel == 1 && dest.arrayLevel == 0 && dest.basicType < 0 && !dest.byRef) {
        if (dest.basicType == VTP_FUNC_PTR) {
            if (isPlainFunctionPointer(regType)) {
                if (!prototypesMatch(regType.prototypeIndex, dest.prototypeIndex)) return fail("Types do not match");
            } else if (regType.basicType == VTP_UNTYPED_FUNC_PTR && regType.pointerLevel == 0) {
                addInstruction(OP_CHECK_FUNC_PTR, VTP_INT, dest.prototypeIndex);
            } else if (regType.basicType != VTP_NULL) {
                return fail("Types do not match");
            }
        } else if (!compileConvert(dest.basicType)) {
            return fail("Types do not match");
        }
        addInstruction(OP_SAVE, int8_t(dest.basicType), 0);
        return true;
    }
    // Storing a pointer: the value must have the same array level and basic type, or be NULL, and
    // is checked when it runs, then saved as an INT address.
    if (dest.effectivePointerLevel() == 2 && regType.effectivePointerLevel() == 1) {
        if (regType.basicType != VTP_NULL &&
            (regType.arrayLevel != dest.arrayLevel || regType.basicType != dest.basicType))
            return fail("Types do not match");
        addInstruction(OP_CHECK_PTR, VTP_INT, 0);
        addInstruction(OP_SAVE, VTP_INT, 0);
        return true;
    }
    // A structure or array given by reference is copied whole, with its inner pointers checked
    // first when its type holds any.
    if (dest.effectivePointerLevel() == 1 && regType.pointerLevel == 1 && regType.byRef &&
        regType.arrayLevel == dest.arrayLevel && regType.basicType == dest.basicType) {
        vmValType value = regType;
        value.byRef = false;
        value.pointerLevel = 0;
        if (vm.typeLibrary.containsPointer(value)) addInstruction(OP_CHECK_PTRS, VTP_INT, vm.typeTableIndex(value));
        addInstruction(OP_COPY, VTP_INT, vm.typeTableIndex(regType));
        return true;
    }
    return fail("Types do not match");
}

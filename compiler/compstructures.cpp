// Structure definitions ("struc" / "type"), their forward declarations, and "alloc", which
// gives a pointer new data of the type it points to.
#include "compiler/velbasiccompiler.h"
#include "vm/velvm.h"

bool VelBasicCompiler::compileStructure() {
    // (struc | type) name <separator> fields { <separator> fields } (endstruc | end struc | end type)
    const std::string word = token.text;
    if (!getToken()) return false;
    if (inFunction) return fail("Cannot define a structure inside a function or subroutine");
    if (!checkOpenFlow()) return false;
    if (token.kind != TOKEN_NAME) return fail("Expected structure name");
    const std::string name = token.text;
    if (!checkName(name)) return false;
    if (vm.typeLibrary.findStructure(name) >= 0) {
        if (vm.typeLibrary.structures[size_t(vm.typeLibrary.findStructure(name))].implemented)
            return fail("'" + name + "' has already been used as a structure name");
        // Declared ahead: its fields start at the current end of the field list.
        vm.typeLibrary.selectStructure(name);
        vm.typeLibrary.reopenStructure();
    } else {
        vm.typeLibrary.newStructure(name);
    }
    const int32_t structure = vm.typeLibrary.currentStructure;
    if (!getToken() || !skipSeparators()) return false;

    if (token.text == "endstruc" || token.text == "end") return fail("Expected DIM or field name");
    while (token.text != "endstruc" && token.text != "end") {
        // The program ended inside the definition.
        if (token.kind == TOKEN_EOF || (parser.atEnd() && token.kind == TOKEN_SYMBOL && token.is(' ')))
            return fail("Expected 'END " + word + "'");
        if (!compileDim(true) || !skipSeparators()) return false;
    }
    if (token.text == "end") {
        if (!getToken()) return false;
        if (token.text != word) return fail("Expected '" + word + "'");
    } else if (word != "struc") {
        return fail("Expected 'END " + word + "'");
    }
    if (!getToken()) return false;
    vm.typeLibrary.structures[size_t(structure)].implemented = 1;
    return true;
}

bool VelBasicCompiler::compileStructureDeclaration() {
    // (struc | type) name, after "declare"
    if (token.text != "struc" && token.text != "type") return fail("Expected 'struc' or 'type'");
    if (!getToken()) return false;
    if (inFunction) return fail("Cannot declare a structure inside a function or subroutine");
    if (!checkOpenFlow()) return false;
    if (token.kind != TOKEN_NAME) return fail("Expected structure name");
    const std::string name = token.text;
    if (!checkName(name)) return false;
    if (vm.typeLibrary.findStructure(name) >= 0) return fail("'" + name + "' has already been used as a structure name");
    if (!getToken()) return false;
    vm.typeLibrary.newStructure(name);  // not implemented until its definition
    return true;
}

bool VelBasicCompiler::compileAlloc() {
    // alloc pointer { "," bound }
    if (!getToken()) return false;
    if (token.is('&')) return fail("First argument must be a pointer");
    if (!compileVariable() || !compileTakeAddress()) return false;
    const vmValType pointerType = regType;  // the pointer's current value
    vmValType target = pointerType;
    if (target.pointerLevel > 0) target.pointerLevel--;
    target.byRef = false;
    // The address of the pointer variable itself, where the new data's address goes.
    if (pointerType.pointerLevel == 0 || !compileTakeAddress()) {
        error = false;
        return fail("First argument must be a pointer");
    }
    if (target.isStructure() && !vm.typeLibrary.structures[size_t(target.basicType)].implemented)
        return fail("Structure type '" + vm.typeLibrary.structures[size_t(target.basicType)].name +
                    "' has not been defined yet");
    compilePush();
    for (int i = 0; i < target.arrayLevel; ++i) {
        if (!token.is(',')) return fail("Expected ','");
        if (!getToken() || !compileExpression()) return false;
        const vmValType boundType = regType;
        if (!compileConvert(VTP_INT)) {
            error = false;
            return fail("Array index must be a number. " + vm.typeLibrary.describe(boundType, "") + " is not a number");
        }
        compilePush();
    }
    addInstruction(OP_ALLOC, VTP_INT, vm.typeTableIndex(target));
    operandStack.resize(operandStack.size() - size_t(target.arrayLevel));
    regType = pointerType;
    if (!compilePop()) return false;
    addInstruction(OP_SAVE, VTP_INT, 0);
    return true;
}

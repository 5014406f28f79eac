// The compiler object: its fixed tables, the token vocabulary, instruction emission, the
// whole-program loop with label resolution and the end-of-program checks.
#include "compiler/velbasiccompiler.h"

#include "vm/pluginmanager.h"
#include "vm/velvm.h"

namespace {

// Each row describes one operator spelling. unary chooses the table the row goes into, and binding
// is its level, rising from xor at 10 to unary minus at 50.
struct OperatorRow {
    const char* text;
    bool unary;
    int32_t kind, opcode, binding;
};

// "*", "/" and "%" bind at three different levels.
const OperatorRow operatorTable[] = {
    {"xor", false, OPKIND_BOOLEAN, OP_OP_XOR, 10},
    {"or", false, OPKIND_BOOLEAN, OP_OP_OR, 11},
    {"lor", false, OPKIND_LAZY, OP_OP_OR, 11},
    {"and", false, OPKIND_BOOLEAN, OP_OP_AND, 12},
    {"land", false, OPKIND_LAZY, OP_OP_AND, 12},
    {"not", true, OPKIND_BOOLEAN, OP_OP_NOT, 20},
    {"=", false, OPKIND_COMPARISON, OP_OP_EQUAL, 30},
    {"<>", false, OPKIND_COMPARISON, OP_OP_NOT_EQUAL, 30},
    {">", false, OPKIND_COMPARISON, OP_OP_GREATER, 30},
    {">=", false, OPKIND_COMPARISON, OP_OP_GREATER_EQUAL, 30},
    {"<", false, OPKIND_COMPARISON, OP_OP_LESS, 30},
    {"<=", false, OPKIND_COMPARISON, OP_OP_LESS_EQUAL, 30},
    {"+", false, OPKIND_ARITHMETIC, OP_OP_PLUS, 40},
    {"-", false, OPKIND_ARITHMETIC, OP_OP_MINUS, 40},
    {"*", false, OPKIND_ARITHMETIC, OP_OP_TIMES, 41},
    {"/", false, OPKIND_ARITHMETIC, OP_OP_DIV, 42},
    {"%", false, OPKIND_ARITHMETIC, OP_OP_MOD, 43},
    {"-", true, OPKIND_ARITHMETIC, OP_OP_NEG, 50},
};

// The constructor copies this list into reservedWords, which isReservedWord and checkName consult.
const char* const reservedWordList[] = {
    "dim", "goto", "if", "then", "elseif", "else", "endif", "end", "gosub", "return", "for", "to",
    "step", "next", "while", "wend", "run", "struc", "endstruc", "const", "alloc", "null", "data",
    "read", "reset", "type", "as", "integer", "single", "double", "string", "language",
    "traditional", "vornic", "traditional_print", "traditional_suffix", "input", "do", "loop",
    "until", "function", "sub", "endfunction", "endsub", "declare", "runtime", "bindcode", "exec",
    "include", "arraymax", "begincodeblock", "endcodeblock",
};

// Not reserved (they reach the expression parser as names), but a variable of such a name
// could never be read: the parser always takes them as operators.
const char* const operatorWords[] = {"and", "or", "xor", "not", "land", "lor"};

}  // namespace

// Builds the operator tables from operatorTable, with params set to 1 or 2 by unary, then fills
// the reserved words and resets the parse state.
VelBasicCompiler::VelBasicCompiler(VelVM& vm, PluginManager& pluginManager, bool caseSensitive)
    : vm(vm), pluginManager(pluginManager), caseSensitive(caseSensitive), classifier(*this, caseSensitive) {
    for (const OperatorRow& row : operatorTable) {
        compOperator op;
        op.kind = row.kind;
        op.opcode = row.opcode;
        op.params = row.unary ? 1 : 2;
        op.binding = row.binding;
        (row.unary ? unaryOperators : binaryOperators)[row.text] = op;
    }
    // Only arithmetic opcodes have an entry here; subtraction and negation share the name
    // operator-.
    operatorFunctionNames = {{OP_OP_PLUS, "operator+"}, {OP_OP_MINUS, "operator-"}, {OP_OP_TIMES, "operator*"},
                             {OP_OP_DIV, "operator/"},  {OP_OP_MOD, "operator%"},   {OP_OP_NEG, "operator-"}};
    for (const char* word : reservedWordList) reservedWords.insert(word);
    // This must come before clearState, which copies defaultSyntax into syntax.
    defaultSyntax = SYNTAX_VORNIC;
    clearState();
}

// ---- the whole program ----

bool VelBasicCompiler::compile() {
    // Each compile starts from an empty VM program, and success is read from the error flag after
    // compileProgram.
    clearProgram();
    compileProgram();
    return !error;
}

void VelBasicCompiler::clearProgram() {
    // Every name table is emptied here, including the library-name cache. lastLibraryName is reset
    // with it, because it points into libraryNames.
    vm.newProgram();
    lastLine = lastColumn = 0;
    globalFunctionNames.clear();
    functionNamesByIndex.clear();
    runtimeFunctionIndexes.clear();
    runtimePrototypes.clear();
    programConstants.clear();
    labels.clear();
    labelNames.clear();
    variableIndex.clear();
    libraryNames.clear();
    lastLibraryName = nullptr;
    lastLibraryEntry = nullptr;
    clearState();
    parser.textMode = false;
    parser.line = parser.column = 0;
    parser.error = false;
    currentFunction = -1;
    // -1 means there is no code block until compileProgram opens one.
    currentCodeBlock = -1;
    pluginManager.registerStructureTypes(vm.typeLibrary);
    pluginManager.resolveFunctionSpecs();
}

// Per-compilation parse state, shared by whole-program compiles and compileExpressionText; syntax
// returns to defaultSyntax.
void VelBasicCompiler::clearState() {
    regType = vmValType(VTP_INT);
    reg2Type = vmValType(VTP_INT);
    tempDataUsed = false;
    operandStack.clear();
    operatorStack.clear();
    gotoFixups.clear();
    resetFixups.clear();
    flowStack.clear();
    singleLineFlows.clear();
    syntax = defaultSyntax;
    inFunction = false;
    callAsStatement = false;
    removableDerefs.clear();
}

bool VelBasicCompiler::compileProgram() {
    currentCodeBlock = vm.newCodeBlock();
    // Address space only: pages are touched as code is added, and regrowth copies are spared.
    vm.code.reserve(vm.code.size() + parser.lines.size() * 32);
    error = false;
    parser.error = false;
    // Reads the first token before the statement loop starts.
    getToken(true);
    // The loop stops at the first error, at the end of the text, or when compileStatement returns
    // false.
    while (!error && !parser.atEnd() && compileStatement()) {
    }
    // OP_END is emitted even after an error. programSyntax keeps the mode in force at the end,
    // which compileExpressionText reuses.
    addInstruction(OP_END, VTP_INT, 0);
    programSyntax = syntax;
    if (error) return false;

    // A label may be used before its definition, so each goto or gosub operand is patched only
    // now, with the label's instruction index. moveTo places an unknown label's error at the
    // instruction that named it.
    for (const Fixup& fixup : gotoFixups) {
        const vmInstruction& instr = vm.code[size_t(fixup.index)];
        moveTo(instr.sourceLine, instr.sourceColumn);
        auto label = labels.find(fixup.name);
        if (label == labels.end()) return fail("Label: " + fixup.name + " does not exist");
        setOperand(fixup.index, label->second.index);
    }
    // Reset fixups get the label's dataCount instead of its instruction index.
    for (const Fixup& fixup : resetFixups) {
        const vmInstruction& instr = vm.code[size_t(fixup.index)];
        moveTo(instr.sourceLine, instr.sourceColumn);
        auto label = labels.find(fixup.name);
        if (label == labels.end()) return fail("Label: " + fixup.name + " does not exist");
        setOperand(fixup.index, label->second.dataCount);
    }
    return endChecks();
}

// Checks stop at the first failure, in this order: an open function or sub, an open flow
// structure, a declared but unimplemented function, then structure, then an open code block.
bool VelBasicCompiler::endChecks() {
    if (inFunction) {
        moveTo(functionLine, functionColumn);
        bool isFunction = false;
        if (currentFunction >= 0 && size_t(currentFunction) < vm.userFunctions.size()) {
            int32_t prototype = vm.userFunctions[size_t(currentFunction)].prototypeIndex;
            // Only a valid prototype with a return value counts as a function; any other case,
            // including an invalid index, is reported as a sub.
            isFunction = prototype >= 0 && vm.prototypes[size_t(prototype)].hasReturnValue;
        }
        return fail(isFunction ? "'function' without 'endfunction'" : "'sub' without 'endsub'");
    }
    if (!checkOpenFlow()) return false;
    for (size_t i = 0; i < vm.userFunctions.size(); ++i) {
        if (vm.userFunctions[i].implemented) continue;
        auto name = functionNamesByIndex.find(int32_t(i));
        // Only the first unimplemented function is reported; when its name is unknown, the name
        // shows as ''.
        return fail("Function/sub '" + (name == functionNamesByIndex.end() ? std::string() : name->second) +
                    "' was DECLAREd, but not implemented");
    }
    for (const vmStructure& s : vm.typeLibrary.structures)
        if (!s.implemented) return fail("Structure '" + s.name + "' was DECLAREd, but not implemented");
    if (currentCodeBlock != 0) return fail("'begincodeblock' without 'endcodeblock'");
    return true;
}

// Also run when a function, sub or structure opens or closes inside a flow structure.
bool VelBasicCompiler::checkOpenFlow() {
    // Only the innermost open structure is reported, at the position where it opened.
    if (flowStack.empty()) return true;
    const compFlowControl& top = flowStack.back();
    moveTo(top.line, top.column);
    switch (top.kind) {
    case FLOW_IF: return fail("'if' without 'endif'");
    case FLOW_ELSE: return fail("'else' without 'endif'");
    case FLOW_FOR: return fail("'for' without 'next'");
    case FLOW_WHILE: return fail("'while' without 'wend'");
    // Any kind not listed above is reported as an open do loop.
    default: return fail("'do' without 'loop'");
    }
}

// ---- tokens and the vocabulary ----

bool VelBasicCompiler::getToken(bool skipEndOfLine, bool dataMode) {
    return classifier.getToken(parser, token, *this, skipEndOfLine, dataMode);
}

// Besides ':' and a line end, the words endif, else and elseif also end a statement.
bool VelBasicCompiler::atSeparatorOrEnd() const {
    if (token.kind == TOKEN_EOL || token.kind == TOKEN_EOF) return true;
    const std::string& t = token.text;
    return token.is(':') || t == "endif" || t == "else" || t == "elseif";
}

// The operator words are rejected here as well, although isReservedWord does not know them.
bool VelBasicCompiler::checkName(const std::string& name) {
    bool reserved = reservedWords.count(name) != 0;
    for (const char* word : operatorWords) reserved |= name == word;
    if (reserved) return fail("'" + name + "' is a reserved word, and cannot be used here");
    return true;
}

bool VelBasicCompiler::isReservedWord(const std::string& name) const {
    // Names mostly arrive lower-cased already: no copy is made for them.
    for (char c : name)
        if (c >= 'A' && c <= 'Z') return reservedWords.count(toLowerCase(name)) != 0;
    return reservedWords.count(name) != 0;
}

bool VelBasicCompiler::isStandardFunction(const std::string& name) const {
    return standardFunctionIndex.count(name) != 0;
}

bool VelBasicCompiler::isFunctionName(const std::string& name) const {
    return isStandardFunction(name) || pluginManager.isFunction(name);
}

bool VelBasicCompiler::isConstant(const std::string& name) const {
    compConstant constant;
    // Lower-cases the name itself, unlike findLibraryConstant, which goes through the cache with
    // the name as given.
    return pluginManager.findConstant(toLowerCase(name), constant);
}

bool VelBasicCompiler::isOperator(const std::string& name) const {
    return binaryOperators.count(name) != 0 || unaryOperators.count(name) != 0;
}

const VelBasicCompiler::LibraryName& VelBasicCompiler::libraryName(const std::string& name) const {
    // The classifier asks twice in a row for a name that is no function.
    if (lastLibraryName && *lastLibraryName == name) return *lastLibraryEntry;
    // libraryNames is filled from const methods. Pointers to its entries stay valid across later
    // inserts, and clearProgram empties it together with the cached pointers.
    auto it = libraryNames.find(name);
    if (it == libraryNames.end()) it = libraryNames.emplace(name, describeLibraryName(name)).first;
    lastLibraryName = &it->first;
    lastLibraryEntry = &it->second;
    return it->second;
}

// Summarises all overloads found, at most COMP_MAX_CANDIDATES of them. firstParamScalar is set if
// any overload's first parameter is a non-array with negative basicType, and scalarPair if any
// overload's first two parameters both are.
VelBasicCompiler::LibraryName VelBasicCompiler::describeLibraryName(const std::string& name) const {
    LibraryName entry;
    entry.isFunction = pluginManager.isFunction(name);
    entry.isConstant = pluginManager.findConstant(name, entry.constant);
    if (entry.isFunction) {
        compExtFuncSpec found[COMP_MAX_CANDIDATES];
        int count = 0;
        pluginManager.findFunctions(name, found, count, COMP_MAX_CANDIDATES);
        for (int i = 0; i < count; ++i) {
            const std::vector<vmValType>& params = found[i].spec->params;
            auto scalar = [&](size_t k) {
                return params.size() > k && params[k].arrayLevel == 0 && params[k].basicType < 0;
            };
            entry.firstParamScalar |= scalar(0);
            entry.scalarPair |= scalar(0) && scalar(1);
        }
    }
    return entry;
}

bool VelBasicCompiler::isLibraryFunction(const std::string& name) const { return libraryName(name).isFunction; }

bool VelBasicCompiler::isUserFunction(const std::string& name) const {
    // The current code block's names are searched before the global ones. A block index out of
    // range, such as -1, searches only the global names.
    if (currentCodeBlock >= 0 && size_t(currentCodeBlock) < vm.codeBlocks.size()) {
        const auto& names = vm.codeBlocks[size_t(currentCodeBlock)].functionNames;
        if (names.count(name)) return true;
    }
    return globalFunctionNames.count(name) != 0;
}

bool VelBasicCompiler::isRuntimeFunction(const std::string& name) const {
    return runtimeFunctionIndexes.count(name) != 0;
}

bool VelBasicCompiler::findLibraryConstant(const std::string& name, compConstant& constant) const {
    const LibraryName& entry = libraryName(name);
    if (entry.isConstant) constant = entry.constant;
    return entry.isConstant;
}

bool VelBasicCompiler::findProgramConstant(const std::string& name, compConstant& constant) const {
    auto it = programConstants.find(name);
    if (it == programConstants.end()) return false;
    constant = it->second;
    return true;
}

// ---- nesting ----

VelBasicCompiler::NestingLevel::NestingLevel(VelBasicCompiler& compiler) : depth(compiler.nestingDepth) {
    // The depth rises even when the limit is crossed, and every level beyond the limit calls fail.
    ++depth;
    if (!ok()) compiler.fail("Expression or declaration nested too deeply");
}

// ---- code emission ----

void VelBasicCompiler::addInstruction(uint8_t opcode, int8_t type, int32_t operand) {
    // Each instruction carries the current token's position, which moveTo later uses to place
    // end-of-program errors.
    int32_t line = token.line, column = token.column;
    // Replayed text (a for loop's increment) must not move positions backwards.
    if (line < lastLine || (line == lastLine && column < lastColumn)) {
        line = lastLine;
        column = lastColumn;
    }
    // Any change to vm.code first clears the patched opcodes; instructionCount and setOperand do
    // the same.
    if (vm.breakpointsPatched) vm.clearPatchedOpcodes();
    vm.code.emplace_back(opcode, type, operand, line, uint16_t(column));
    lastLine = line;
    lastColumn = column;
    if (opcode != OP_DEREF) removableDerefs.clear();  // compileDeref records its own
}

int32_t VelBasicCompiler::instructionCount() const {
    if (vm.breakpointsPatched) vm.clearPatchedOpcodes();
    return int32_t(vm.code.size());
}

void VelBasicCompiler::setOperand(int32_t index, int32_t operand) {
    if (vm.breakpointsPatched) vm.clearPatchedOpcodes();
    vm.code[size_t(index)].operand = operand;
}

// A library call packs the library index into the top 8 bits and the function index into the low
// 24. For example, library 2 and index 5 give 0x02000005.
void VelBasicCompiler::emitCall(const compExtFuncSpec& function) {
    if (function.isStandard)
        addInstruction(OP_CALL_FUNC, VTP_INT, function.spec->index);
    else
        addInstruction(OP_CALL_DLL, VTP_INT,
                       int32_t((uint32_t(function.libraryIndex) << 24) | (uint32_t(function.spec->index) & 0xFFFFFFu)));
}

// timeshare takes precedence over conditionalTimeshare when both are set; when neither is set,
// nothing is emitted.
void VelBasicCompiler::emitTimeshare(const compFuncSpec& spec) {
    if (spec.timeshare)
        addInstruction(OP_TIMESHARE, VTP_INT, 0);
    else if (spec.conditionalTimeshare)
        addInstruction(OP_COND_TIMESHARE, VTP_INT, 0);
}

// Pointers and arrays of any type are written as VTP_INT in the instruction's type byte.
int8_t VelBasicCompiler::typeByte(const vmValType& type) const {
    if (type.pointerLevel != 0 || type.arrayLevel != 0) return VTP_INT;
    return int8_t(type.basicType);
}

// Gives the reader's position, not the current token's.
void VelBasicCompiler::markReaderPosition(int32_t& line, int32_t& column) const {
    line = int32_t(parser.line);
    column = int32_t(parser.column);
}

// Same signature: return type and parameter types, names ignored.
bool VelBasicCompiler::prototypesMatch(int32_t a, int32_t b) const {
    // Equal indices match even when negative or out of range; otherwise both indices must be valid
    // prototypes.
    if (a == b) return true;
    if (a < 0 || b < 0 || size_t(a) >= vm.prototypes.size() || size_t(b) >= vm.prototypes.size()) return false;
    return vm.prototypes[size_t(a)].matches(vm.prototypes[size_t(b)]);
}

// The BASIC compiler: turns the merged program into code, constants, variables and types
// inside one machine. Expressions, statements, calls and constants live in their own files;
// every instruction goes through addInstruction.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compiler/compoperator.h"
#include "compiler/compparser.h"
#include "compiler/comptoken.h"
#include "compiler/comptokenclassifier.h"
#include "compiler/itokenvocabulary.h"
#include "vm/compconstant.h"
#include "vm/compfuncspec.h"
#include "vm/haserrorstate.h"
#include "vm/vmvaltype.h"

class VelVM;
class PluginManager;
struct vmUserFuncPrototype;

// The language modes a program can switch between with "language".
enum compSyntax : int32_t {
    SYNTAX_TRADITIONAL = 0,
    SYNTAX_VORNIC = 1,
    SYNTAX_TRADITIONAL_PRINT = 2,
    SYNTAX_TRADITIONAL_SUFFIX = 3,
};

// Candidates considered for one call; further overloads of a name are ignored.
constexpr int COMP_MAX_CANDIDATES = 256;

// Expressions (with their call arguments and indexes) and function signatures nest by
// recursion on the compiling thread's stack, which the IDE shares with every open tab. One
// level costs at most about 1 KB of stack in the release build and 5 KB in the sanitizer
// build (a function-pointer parameter's type), so 1000 levels stay within the 8 MB main
// stack with room to spare in both, far above what any real program nests.
constexpr int32_t COMP_MAX_NESTING = 1000;

class VelBasicCompiler : public HasErrorState, private ITokenVocabulary {
public:
    VelBasicCompiler(VelVM& vm, PluginManager& pluginManager, bool caseSensitive);
    VelBasicCompiler(const VelBasicCompiler&) = delete;
    VelBasicCompiler& operator=(const VelBasicCompiler&) = delete;

    // ---- the whole program ----
    // parser.lines must hold the merged program. True when no error was set; the error's
    // position is then token.line / token.column.
    bool compile();
    void clearProgram();
    void clearState();
    bool compileProgram();

    // ---- tests for the highlighter and completer ----
    bool isReservedWord(const std::string& name) const override;
    bool isStandardFunction(const std::string& name) const override;
    bool isFunctionName(const std::string& name) const;
    bool isConstant(const std::string& name) const;
    // A binary or unary operator, a word ("and") or a character ("+").
    bool isOperator(const std::string& name) const;

    // ---- state (read by the IDE and by later stages of the compiler) ----
    VelVM& vm;
    compParser parser;
    PluginManager& pluginManager;
    const bool caseSensitive;

    std::unordered_map<std::string, compOperator> unaryOperators, binaryOperators;
    std::map<int32_t, std::string> operatorFunctionNames;
    std::unordered_set<std::string> reservedWords;
    std::map<std::string, compConstant> programConstants;
    std::vector<compFuncSpec> standardFunctionSpecs;  // empty in this system
    std::multimap<std::string, int32_t> standardFunctionIndex;

    int32_t syntax = SYNTAX_VORNIC;
    int32_t defaultSyntax = SYNTAX_VORNIC;

    vmValType regType, reg2Type;
    std::vector<vmValType> operandStack;
    struct PendingOperator {
        compOperator op;
        int32_t lazyJumpIndex = -1;
    };
    std::vector<PendingOperator> operatorStack;

    struct Label {
        int32_t index = 0;      // instruction
        int32_t dataCount = 0;  // DATA elements stored before it
    };
    std::map<std::string, Label> labels;
    std::map<int32_t, std::string> labelNames;
    struct Fixup {
        int32_t index;  // instruction whose operand the label fills
        std::string name;
    };
    std::vector<Fixup> gotoFixups, resetFixups;
    std::vector<compFlowControl> flowStack;
    // Where single-line if and else records were pushed since the last line end: the only
    // records a line end has to mark multi-line (an index may hold a later record by then).
    std::vector<size_t> singleLineFlows;

    compToken token;
    int32_t lastLine = 0, lastColumn = 0;
    bool needsSeparator = false;
    bool tempDataUsed = false;

    bool inFunction = false;
    int32_t functionLine = 0, functionColumn = 0;
    int32_t functionJumpIndex = 0;
    int32_t currentFunction = -1;
    std::map<std::string, int32_t> globalFunctionNames;
    std::map<int32_t, std::string> functionNamesByIndex;
    std::vector<int32_t> runtimePrototypes;
    std::map<std::string, int32_t> runtimeFunctionIndexes;
    int32_t currentCodeBlock = 0;

    // ---- tokens ----
    bool getToken(bool skipEndOfLine = false, bool dataMode = false);
    bool atSeparatorOrEnd() const;
    bool checkName(const std::string& name);

    // ---- code emission ----
    void addInstruction(uint8_t opcode, int8_t type, int32_t operand);
    int32_t instructionCount() const;
    void setOperand(int32_t index, int32_t operand);
    void emitCall(const compExtFuncSpec& function);
    void emitTimeshare(const compFuncSpec& spec);

    // ---- expressions (compexpression.cpp, compconversion.cpp) ----
    bool compileExpression(bool constantsOnly = false);
    bool compileOperand(bool constantsOnly);
    bool applyOperator();
    void compilePush();
    bool compilePop();
    bool compileConvert(int32_t basicType);
    bool compileConvertReg2(int32_t basicType);
    bool convertTo(const vmValType& type);
    bool convertReg2To(const vmValType& type);
    bool compileDeref();
    bool compileDerefValue();
    bool compileTakeAddress();
    bool compileAssignment();
    void compileSwap();

    // ---- variables (compvariables.cpp) ----
    // fieldMode: a field line of the structure being defined (constant bounds, no code).
    bool compileDim(bool fieldMode = false);
    bool compileStructure();
    bool compileStructureDeclaration();
    bool compileAlloc();
    bool compileVariable(bool takeAddress = false);
    bool compilePostfix(bool takeAddress);
    int32_t findVariable(const std::string& name) const;
    int32_t newVariable(const std::string& name, const vmValType& type);

    // ---- statements (compstatements.cpp, compflow.cpp) ----
    bool compileStatement();
    bool endStatement();
    compToken peekNextToken();
    bool skipSeparators();
    bool compilePrint(bool isPrintr);
    bool compileEnd();
    bool compileLabel();
    bool compileJump(uint8_t opcode);
    bool compileReturn();
    bool compileIf(bool isElseIf);
    bool compileElse(bool isElseIf);
    bool compileEndIf(bool atEndOfLine);
    bool compileFor();
    bool compileNext();
    bool compileWhile();
    bool compileWend();
    bool compileDo();
    bool compileLoop();
    bool compileData();
    bool compileRead();
    bool compileReset();
    bool compileInput();

    // ---- library calls (compfunctioncall.cpp) ----
    // mode 0: arguments follow in the source; 1: one argument in reg; 2: two in reg2, reg.
    bool compileFunction(const std::string& name, int mode, bool needValue);
    bool compileFunctionCall(bool needValue);
    // A function the compiler calls itself: no parameter, or exactly one (any type when
    // paramType is -1, else that plain type). False with "'name' function not found".
    bool lookupFunction(const std::string& name, bool hasParam, int32_t paramType, compExtFuncSpec& found);

    // ---- constants and modes (compconstants.cpp) ----
    bool compileConst();
    bool compileLanguage();
    // type: the required basic type, or -1 for the expression's own; value: INT or REAL
    // bits; text: a STRING's value.
    bool evaluateConstantExpression(int32_t& type, int32_t& value, std::string& text);

    // ---- user functions and subs (compfunctions.cpp) ----
    // mode 0: a definition, 1: "declare", 2: "runtime", 3: the signature of a function-pointer
    // type after "as" (type receives it). The token is "function" or "sub".
    bool compileUserFunctionHeader(int mode, vmValType& type);
    bool compileDeclare();
    bool compileRuntime();
    bool compileEndFunction(bool isFunction);
    bool compileFunctionReturn();
    bool compileUserFunctionCall(bool needValue, bool isRuntime, bool viaPointer);
    bool compileArgument(int32_t prototypeIndex, int32_t i);
    bool compileFunctionPointer();
    int32_t findOrAddPrototype(const vmUserFuncPrototype& prototype);
    int32_t userFunctionIndex(const std::string& name) const;  // -1 when none
    // Set by a statement that starts with a variable: a call through a pointer there may be a sub.
    bool callAsStatement = false;

    // ---- code blocks (compcodeblocks.cpp) ----
    bool compileBeginCodeBlock();
    bool compileEndCodeBlock();
    bool compileBindCode();
    bool compileExec();

    // ---- watches and the call stack (compwatch.cpp) ----
    // Appends the code of one expression, ending in OP_END, after the program; its locals are
    // functionIndex's when inFunction. type receives the value's type.
    bool compileExpressionText(const std::string& text, vmValType& type, bool inFunction, int32_t functionIndex);
    std::string userFunctionName(int32_t index) const;
    std::string gosubLabelName(int32_t returnAddress) const;
    std::string standardFunctionName(int32_t index) const;
    // The language mode in force when the program's compilation ended; watches use it.
    int32_t programSyntax = SYNTAX_VORNIC;

private:
    // ITokenVocabulary: the classifier's view of the tables.
    bool isLibraryFunction(const std::string& name) const override;
    bool isUserFunction(const std::string& name) const override;
    bool isRuntimeFunction(const std::string& name) const override;
    bool findLibraryConstant(const std::string& name, compConstant& constant) const override;
    bool findProgramConstant(const std::string& name, compConstant& constant) const override;

    bool fail(const std::string& text) {
        setError(text);
        return false;
    }
    // One level of the recursion of compileExpression and compileUserFunctionHeader, held
    // for the call; past COMP_MAX_NESTING it sets the error at the current token.
    class NestingLevel {
    public:
        explicit NestingLevel(VelBasicCompiler& compiler);
        ~NestingLevel() { --depth; }
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;
        bool ok() const { return depth <= COMP_MAX_NESTING; }

    private:
        int32_t& depth;
    };
    int32_t nestingDepth = 0;
    // The current token moves to a recorded position, which errors then report.
    void moveTo(int32_t line, int32_t column) {
        token.line = line;
        token.column = column;
    }
    int8_t typeByte(const vmValType& type) const;
    bool endChecks();
    bool checkOpenFlow();
    bool prototypesMatch(int32_t a, int32_t b) const;
    bool tryOperatorFunction(int32_t opcode, int mode);
    bool compileConstant();
    bool compileArrayMax();
    void emitLoadVariable(int32_t index, const vmValType& type);
    bool compileStatementByKind();
    bool compileIncrement(const compFlowControl& record, int32_t line, int32_t column);
    bool compileForTest(const compFlowControl& record, int32_t line, int32_t column, int32_t& exit);
    bool limitReadsAlike(const compFlowControl& record) const;
    void copyInstructions(int32_t from, int32_t to);
    bool compileReplayed(const std::string& text, int32_t line, int32_t column);
    bool compileParameterList(vmUserFuncPrototype& prototype);
    bool compileParameter(vmUserFuncPrototype& prototype);
    bool compileTypeAs(const std::string& name, vmValType& type, bool typed);
    bool compileTypePrefix(vmValType& type, bool& typed);
    bool compileDeclaration(bool fieldMode, std::string& name, vmValType& type);
    bool declareVariable(const std::string& name, const vmValType& type);
    void markReaderPosition(int32_t& line, int32_t& column) const;

    // What the libraries know of a name, asked once per name and compilation: every name
    // token would otherwise ask each library twice.
    struct LibraryName {
        bool isFunction = false;
        bool isConstant = false;
        compConstant constant;
        // Some overload's first parameter is a scalar: only then can a call with a plain
        // INT, REAL or STRING first argument resolve (operator functions ask this first).
        bool firstParamScalar = false;
        bool scalarPair = false;  // some overload's first two parameters are scalars
    };
    const LibraryName& libraryName(const std::string& name) const;
    LibraryName describeLibraryName(const std::string& name) const;
    mutable std::unordered_map<std::string, LibraryName> libraryNames;
    // The entry found last (entries stay where they are until the table is cleared).
    mutable const std::string* lastLibraryName = nullptr;
    mutable const LibraryName* lastLibraryEntry = nullptr;

    compTokenClassifier classifier;
    // Name -> index beside the machine's variable vector, for long programs.
    std::unordered_map<std::string, int32_t> variableIndex;
    // The OP_DEREFs compileDeref emitted at the very end of the code, oldest first: the only
    // instructions compileTakeAddress may remove (twice for "&p = ..." on a pointer p).
    std::vector<int32_t> removableDerefs;
    // The string constant empty DATA items read as; checked before reuse, so a new program
    // needs no reset of it.
    int32_t emptyDataConstant = -1;
};

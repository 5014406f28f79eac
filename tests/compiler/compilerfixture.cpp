// The test libraries and the compile-and-run helpers.
#include "tests/compiler/compilerfixture.h"

#include <sstream>

#include "compiler/sourcetext.h"

// Shared by every fixture and every test library function. Only run clears it.
std::string CompilerFixture::output;

namespace {

void print(IDLL_Vornic_Runtime& r) { CompilerFixture::output += r.getStringParam(1); }
void printLine(IDLL_Vornic_Runtime& r) { CompilerFixture::output += std::string(r.getStringParam(1)) + "\n"; }
void newLine(IDLL_Vornic_Runtime&) { CompilerFixture::output += "\n"; }
// Parameters are numbered from 1.
void out(IDLL_Vornic_Runtime& r) { CompilerFixture::output += "out(" + std::to_string(r.getIntParam(1)) + ")"; }
void outString(IDLL_Vornic_Runtime& r) { CompilerFixture::output += std::string("second(") + r.getStringParam(1) + ")"; }
void twice(IDLL_Vornic_Runtime& r) { r.setIntResult(2 * r.getIntParam(1)); }
void ticks(IDLL_Vornic_Runtime& r) { r.setIntResult(42); }
void pickString(IDLL_Vornic_Runtime& r) { r.setStringResult("string"); }
void pickInt(IDLL_Vornic_Runtime& r) { r.setStringResult("int"); }
void pickReal(IDLL_Vornic_Runtime& r) { r.setStringResult("real"); }
// Parameter numbers count back from the last argument. Index 2 is the first argument (INT) and
// index 1 is the second (REAL). So pair(1.5, 2) prints "pair(1,2.000000)".
void pair(IDLL_Vornic_Runtime& r) {
    CompilerFixture::output += "pair(" + std::to_string(r.getIntParam(2)) + "," + std::to_string(r.getRealParam(1)) + ")";
}
// Index 2 is the left array. With dim a(2), b(4) the dimensions are 3 and 5, so a + b gives 3*100
// + 5 = 305.
void addArrays(IDLL_Vornic_Runtime& r) {
    r.setIntResult(r.getArrayDimension(2, 0) * 100 + r.getArrayDimension(1, 0));
}

// Each addParam or setter applies to the function registered just before it, so the order of calls
// matters. Of two overloads, the first that takes the argument wins. pick(1) gives "string"
// because the STRING overload comes first, while pickr(1) gives "real".
void loadCalls(IDLL_Vornic_FunctionRegistry& reg) {
    reg.registerVoidFunction("print", print);
    reg.addParam(DLL_BASIC_STRING);
    reg.setNoBrackets();
    reg.setConditionalTimeshare();
    reg.registerVoidFunction("printr", printLine);
    reg.addParam(DLL_BASIC_STRING);
    reg.setNoBrackets();
    reg.setConditionalTimeshare();
    reg.registerVoidFunction("printr", newLine);
    reg.setNoBrackets();
    reg.setConditionalTimeshare();
    // setTimeshare adds a timeshare after the call. The print functions above emit a conditional
    // one instead.
    reg.registerVoidFunction("out", out);
    reg.addParam(DLL_BASIC_INT);
    reg.setTimeshare();
    reg.registerFunction("twice", twice, DLL_BASIC_INT);
    reg.addParam(DLL_BASIC_INT);
    reg.registerFunction("ticks", ticks, DLL_BASIC_INT);
    reg.registerFunction("pick", pickString, DLL_BASIC_STRING);
    reg.addParam(DLL_BASIC_STRING);
    reg.registerFunction("pick", pickInt, DLL_BASIC_STRING);
    reg.addParam(DLL_BASIC_INT);
    reg.registerFunction("pickr", pickReal, DLL_BASIC_STRING);
    reg.addParam(DLL_BASIC_REAL);
    reg.registerFunction("pickr", pickInt, DLL_BASIC_STRING);
    reg.addParam(DLL_BASIC_INT);
    reg.registerVoidFunction("pair", pair);
    reg.addParam(DLL_BASIC_INT);
    reg.addParam(DLL_BASIC_REAL);
    reg.registerIntConstant("answer", 42);
    reg.registerRealConstant("m_test", 3.14159265f);
}

// Registered with a REAL result, which a compile of arraymax rejects because it needs an integer.
void highest(IDLL_Vornic_Runtime& r) { r.setRealResult(float(r.getArrayDimension(1, 0) - 1)); }

void loadOperators(IDLL_Vornic_FunctionRegistry& reg) {
    reg.registerFunction("arraymax", highest, DLL_BASIC_REAL);
    reg.addArrayParam(DLL_BASIC_INT, 1);
    // A second "out" overload in library 1, taking a STRING. Integer and real arguments still go
    // to library 0's INT version.
    reg.registerVoidFunction("out", outString);
    reg.addParam(DLL_BASIC_STRING);
    reg.registerFunction("operator+", addArrays, DLL_BASIC_INT);
    reg.addArrayParam(DLL_BASIC_INT, 1);
    reg.addArrayParam(DLL_BASIC_INT, 1);
}

}  // namespace

// With no operators, library 1 is still added with an empty loader, so library numbers in call
// operands stay the same.
CompilerFixture::CompilerFixture(bool withOperators) {
    plugins.push_back(std::make_unique<TestPlugin>("calls", nullptr, loadCalls));
    plugins.push_back(std::make_unique<TestPlugin>("operators", nullptr,
                                                   withOperators ? loadOperators : TestPlugin::Loader()));
    manager = std::make_unique<PluginManager>(false);
    for (auto& p : plugins) manager->addLibrary(p.get());
    vm = std::make_unique<VelVM>(manager.get(), nullptr, 1000000, 10000);
    compiler = std::make_unique<VelBasicCompiler>(*vm, *manager, false);
}

// The compiler holds references to the machine and manager, and the machine holds the manager's
// pointer, so each is destroyed before what it refers to.
CompilerFixture::~CompilerFixture() {
    compiler.reset();
    vm.reset();
    manager.reset();
}

bool CompilerFixture::compile(const std::string& program, int32_t syntax) {
    compiler->parser.lines = splitSourceLines(program);
    compiler->defaultSyntax = syntax;
    // Clears an error left by an earlier compile. A "language" line in the program can still
    // change the syntax.
    compiler->error = false;
    return compiler->compile();
}

std::string CompilerFixture::run() {
    output.clear();
    vm->restart();
    // Bounded, so a program that never ends returns "did not end" instead of hanging. An error is
    // reported before the end check.
    for (int slices = 0; slices < 100000; ++slices) {
        vm->run(1000);
        if (vm->error) return vm->errorText;
        if (vm->programEnded()) return "";
    }
    return "did not end";
}

std::string CompilerFixture::compileAndRun(const std::string& program, int32_t syntax) {
    // The prefixes keep compile and run errors apart from printed output.
    if (!compile(program, syntax)) return "compile error: " + compiler->errorText;
    std::string error = run();
    return error.empty() ? output : "run error: " + error;
}

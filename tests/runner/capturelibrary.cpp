// Text output and line input of the runner's capture library.
#include "tests/runner/capturelibrary.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "base/latin1.h"

CaptureLibrary* CaptureLibrary::instance = nullptr;

namespace {

bool utf8() { return CaptureLibrary::instance && CaptureLibrary::instance->utf8; }

void write(const char* text) { std::fputs(utf8() ? latin1ToUtf8(text).c_str() : text, stdout); }

void print(IDLL_Vornic_Runtime& runtime) { write(runtime.getStringParam(1)); }

void printLine(IDLL_Vornic_Runtime& runtime) {
    write(runtime.getStringParam(1));
    std::fputc('\n', stdout);
}

void newLine(IDLL_Vornic_Runtime&) { std::fputc('\n', stdout); }

// One line of standard input, without its line end; "" at the end of the input.
void inputLine(IDLL_Vornic_Runtime& runtime) {
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) line.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    runtime.setStringResult(utf8() ? utf8ToLatin1(line).c_str() : line.c_str());
}

}  // namespace

bool CaptureLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool) {
    instance = this;
    registry.registerVoidFunction("print", print);
    registry.addParam(DLL_BASIC_STRING);
    registry.setNoBrackets();
    registry.setConditionalTimeshare();
    registry.registerVoidFunction("printr", printLine);
    registry.addParam(DLL_BASIC_STRING);
    registry.setNoBrackets();
    registry.setConditionalTimeshare();
    registry.registerVoidFunction("printr", newLine);
    registry.setNoBrackets();
    registry.setConditionalTimeshare();
    registry.registerFunction("input$", inputLine, DLL_BASIC_STRING);
    registry.setTimeshare();
    return true;
}

CaptureLibrary::~CaptureLibrary() {
    if (instance == this) instance = nullptr;
}

void CaptureLibrary::end() { std::fflush(stdout); }


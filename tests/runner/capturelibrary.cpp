// Text output and line input of the runner's capture library.
#include "tests/runner/capturelibrary.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/latin1.h"

CaptureLibrary* CaptureLibrary::instance = nullptr;

namespace {

int firstOutputError = 0;

// Each write is looked at: a full disk or a closed pipe must not pass for output written.
void checked(bool written) {
    if (!written && firstOutputError == 0) firstOutputError = errno ? errno : EIO;
}

bool utf8() { return CaptureLibrary::instance && CaptureLibrary::instance->utf8; }

void write(const char* text) { checked(std::fputs(utf8() ? latin1ToUtf8(text).c_str() : text, stdout) >= 0); }

void print(IDLL_Vornic_Runtime& runtime) { write(runtime.getStringParam(1)); }

void printLine(IDLL_Vornic_Runtime& runtime) {
    write(runtime.getStringParam(1));
    checked(std::fputc('\n', stdout) != EOF);
}

void newLine(IDLL_Vornic_Runtime&) { checked(std::fputc('\n', stdout) != EOF); }

// One line of standard input, without its line end; "" at the end of the input.
void inputLine(IDLL_Vornic_Runtime& runtime) {
    checked(std::fflush(stdout) == 0);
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

void CaptureLibrary::end() { checked(std::fflush(stdout) == 0); }

int CaptureLibrary::outputError() { return firstOutputError; }


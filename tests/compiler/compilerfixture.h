// A compiler over a real machine and plug-in manager with two small test libraries, for
// tests that look at emitted code or at calls the capture library of vornic-run cannot make.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/velbasiccompiler.h"
#include "tests/vm/testplugin.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

class CompilerFixture {
public:
    // Library 0: print/printr (as the text library registers them) and call-rule functions;
    // library 1: an "arraymax" that answers REAL, an "out" overload of its own and
    // "operator+" on INT arrays.
    explicit CompilerFixture(bool withOperators = true);
    ~CompilerFixture();

    bool compile(const std::string& program, int32_t syntax = SYNTAX_VORNIC);
    // Runs the compiled program to its end; "" on success, else the machine's error text.
    std::string run();
    std::string compileAndRun(const std::string& program, int32_t syntax = SYNTAX_VORNIC);

    std::vector<std::unique_ptr<TestPlugin>> plugins;
    std::unique_ptr<PluginManager> manager;
    std::unique_ptr<VelVM> vm;
    std::unique_ptr<VelBasicCompiler> compiler;

    static std::string output;  // what the test libraries printed
};

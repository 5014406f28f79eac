// A program compiled with the real compiler and machine over the display-free libraries
// ("print" and "printr" included), as the IDE hands it to a builder dialog.
#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "compiler/velbasiccompiler.h"
#include "tests/runner/runnerlibraries.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

class CompiledProgram {
public:
    CompiledProgram();
    ~CompiledProgram();

    // The source's lines, in the IDE's default language mode unless the program names one;
    // false with errorText() on a compile error.
    bool compile(const std::string& source);
    std::string errorText() const { return compiler->errorText; }
    // What "program.vm" holds for the program, to compare a build's copy with.
    QByteArray programVm() const;

    std::vector<RunnerLibrary> libraries;
    std::unique_ptr<PluginManager> manager;
    std::unique_ptr<VelVM> vm;
    std::unique_ptr<VelBasicCompiler> compiler;
};

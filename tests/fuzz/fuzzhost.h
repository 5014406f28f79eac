// What the fuzz targets compile and run in: the runner's machine and display-free libraries,
// with the files a program opens held in memory, so no input touches the disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/velbasiccompiler.h"
#include "host/ifilesystem.h"
#include "tests/runner/runnerlibraries.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

// Files by the name a program gives; what a program writes is dropped.
class MemoryFileSystem final : public IFileSystem {
public:
    std::map<std::string, std::string> files;

    std::unique_ptr<std::istream> openForInput(std::string path) override;
    std::unique_ptr<std::ostream> openForOutput(std::string path) override;
    std::string getError() override { return error; }

private:
    std::string error;
};

class FuzzHost {
public:
    FuzzHost();
    ~FuzzHost();
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;

    // Merges and compiles text as the program "program.vrnm"; an include of any name opens
    // the same text again under that name.
    bool compile(const std::string& text);
    // Runs the compiled program for at most steps instructions in the runner's slices; a
    // call that waits (for time or input) ends the run.
    void run(uint64_t steps);

    VelVM& machine() { return vm; }
    const VelBasicCompiler& basicCompiler() const { return *compiler; }

    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();

private:
    // The libraries outlive the manager, which unloads them.
    std::vector<RunnerLibrary> libraries;
    PluginManager plugins{false};
    VelVM vm;
    std::unique_ptr<VelBasicCompiler> compiler;  // made once the libraries are in
};

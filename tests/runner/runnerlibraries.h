// The function libraries the runner compiles and runs with, one per plug-in index 0 to 12.
#pragma once

#include <memory>
#include <vector>

#include "vm/idll_vornic_plugin.h"

class FilePathResolver;
class IFileSystem;
class VelVM;

using RunnerLibrary = std::unique_ptr<IDLL_Vornic_Plugin, void (*)(IDLL_Vornic_Plugin*)>;

// What libraries are built over: the machine the language library reads, the sandbox the
// file library opens files in, and its rule, which the sound library resolves files with;
// whether the terminal's text is UTF-8.
struct RunnerHost {
    VelVM& vm;
    std::shared_ptr<IFileSystem> fileSystem;
    std::shared_ptr<FilePathResolver> resolver;
    bool utf8Terminal = false;
};

// The libraries that need no window, in plug-in order; the capture library stands in for the
// text I/O library (index 2) and an empty library for every other index.
std::vector<RunnerLibrary> makeRunnerLibraries(const RunnerHost& host);

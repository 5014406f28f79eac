// vornic-run: compiles a BASIC program with the display-free libraries and runs it to its end
// in time slices, for end-to-end tests. Errors go to standard error as FILE:LINE:COLUMN: TEXT.
//
//   vornic-run [--max-steps N] [--syntax M] [--log LOGFILE] [--sandbox FOLDER] [--plain]
//              [--sequences OUT] FILE
//   The file and sound libraries' sandbox is the program's folder unless FOLDER is given.
//   --plain runs every instruction by its own handler, none fused (the machine's plainOnly).
//   --sequences runs one instruction at a time and appends to OUT the counts of the
//   straight-line instruction sequences executed and of the fused run form's dispatches
//   (tests/runner/sequencecounter.h).
//   exit 0 ended, 1 compile or include error, 2 run-time error, 3 step limit, 64 bad usage
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/debuglog.h"
#include "base/pathhelpers.h"
#include "compiler/comppreprocessor.h"
#include "compiler/diskfileserver.h"
#include "compiler/linessourcefile.h"
#include "compiler/sourcetext.h"
#include "compiler/velbasiccompiler.h"
#include "host/filepathresolver.h"
#include "host/filestreamopener.h"
#include "host/filesystem.h"
#include "platform/linuxfiles.h"
#include "platform/linuxpathroutines.h"
#include "tests/runner/runnerlibraries.h"
#include "tests/runner/sequencecounter.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"
#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/ivmlongrunningfndonenotified.h"
#include "vm/vmarithmeticfault.h"

namespace {

// The sizes the IDE builds its machine with.
constexpr int32_t DATA_SIZE = 100000000;
constexpr int32_t STACK_SIZE = 250000;
constexpr int32_t SLICE = 1000;
constexpr uint64_t DEFAULT_MAX_STEPS = 100000000;


class NoNotice final : public IVMLongRunningFnDoneNotified {
public:
    void longRunningFnDone(bool) override {}
};

int usage() {
    std::fprintf(stderr, "usage: vornic-run [--max-steps N] [--syntax M] [--log LOGFILE] [--sandbox FOLDER] [--plain] "
                 "[--sequences OUT] FILE\n");
    return 64;
}

void report(const compLineNumberMapping& map, int32_t mainLine, int32_t column, const std::string& text) {
    std::string file;
    int32_t line = -1;
    map.sourceFromMain(file, line, mainLine);
    std::fflush(stdout);
    // Names are the engine's Latin-1 inside; the terminal gets them as the file system does.
    std::fprintf(stderr, "%s:%d:%d: %s\n", platform::osName(file).c_str(), line + 1, line < 0 ? 0 : column + 1,
                 text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t maxSteps = DEFAULT_MAX_STEPS;
    int32_t syntax = 2;  // the IDE's default language mode
    std::string logPath, sandbox, sequencesPath, file;
    bool plain = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--plain") {
            plain = true;
        } else if ((arg == "--max-steps" || arg == "--syntax" || arg == "--log" || arg == "--sandbox" ||
                    arg == "--sequences") &&
                   i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--sequences") sequencesPath = fullPath(value);
            if (arg == "--max-steps") maxSteps = std::strtoull(value.c_str(), nullptr, 10);
            if (arg == "--syntax") syntax = std::atoi(value.c_str());
            if (arg == "--log") logPath = value;
            if (arg == "--sandbox") sandbox = fullPath(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
        } else {
            file = arg;
        }
    }
    if (file.empty() || syntax < 0 || syntax > 3) return usage();

    std::shared_ptr<std::ofstream> log;
    if (!logPath.empty()) log = std::make_shared<std::ofstream>(logPath, std::ios::app);
    setDebugSink([log](const std::string& line) {
        if (log) *log << line << std::flush;
    });

    // The program's folder becomes the current folder, as opening a program makes it; the
    // program is known by its name there.
    // Read by the editor's and the compiler's rule; the name goes to the system as given, so
    // any name the file system holds opens.
    const SourceFileRead program = readSourceFile(file);
    const size_t slash = file.find_last_of('/');
    if (program.status != SourceFileRead::Read ||
        (slash != std::string::npos && chdir(slash == 0 ? "/" : file.substr(0, slash).c_str()) != 0)) {
        std::fprintf(stderr, "%s:0:0: Unable to open file: %s\n", file.c_str(), file.c_str());
        return 1;
    }
    const std::string key = lowerCaseFilename(platform::fromOsName(file.substr(slash + 1)));

    std::vector<std::string> lines = splitSourceLines(decodeSourceText(program.bytes));
    int32_t first = 0;
    while (size_t(first) < lines.size() && lines[size_t(first)].compare(0, 8, "#plugin ") == 0) ++first;

    // The program's folder is the sandbox, as opening a program makes it.
    if (sandbox.empty()) sandbox = platform::currentFolder();
    auto resolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), sandbox);
    auto fileSystem = std::make_shared<FileSystem>(resolver, std::make_shared<FileStreamOpener>(),
                                                   std::make_shared<LinuxPathCreationRoutines>());

    // The libraries outlive the manager, which unloads them; the machine is made before them
    // because the language library reads it.
    std::vector<RunnerLibrary> libraries;
    PluginManager plugins(false);
    VelVM vm(&plugins, nullptr, DATA_SIZE, STACK_SIZE);
    vm.plainOnly = plain;
    libraries = makeRunnerLibraries({vm, fileSystem, resolver});
    for (auto& library : libraries) {
        if (!plugins.addLibrary(library.get())) {
            std::fprintf(stderr, "%s:0:0: Error initialising plugin libraries: %s\n", platform::osName(key).c_str(),
                         plugins.errorText.c_str());
            return 2;
        }
    }
    NoNotice notice;
    vm.doneNotifier = &notice;
    VelBasicCompiler compiler(vm, plugins, false);

    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.push_back(std::make_unique<DiskFileServer>());
    compPreprocessor preprocessor(std::move(servers));
    // The main program as the editor holds it: leading "#plugin " lines are not part of it;
    // line numbers stay those of the file, so messages point at the file's own lines.
    auto* main = new LinesSourceFile(key, std::move(lines), first);
    if (!preprocessor.Preprocess(main, compiler.parser.lines)) {
        report(preprocessor.lineMapping(), preprocessor.lineMapping().lineCount() - 1, 0, preprocessor.errorText);
        return 1;
    }
    const compLineNumberMapping& map = preprocessor.lineMapping();
    compiler.defaultSyntax = syntax;
    compiler.error = false;
    if (!compiler.compile()) {
        report(map, compiler.token.line, compiler.token.column, compiler.errorText);
        return 1;
    }

    vm.restart();
    if (!plugins.startAll()) {
        std::fprintf(stderr, "%s:0:0: %s\n", platform::osName(key).c_str(), plugins.errorText.c_str());
        return 2;
    }
    const uint64_t start = vm.instructionsExecuted;
    int status = 0;
    SequenceCounter sequences;
    const bool counting = !sequencesPath.empty();
    for (;;) {
        const uint64_t used = vm.instructionsExecuted - start;
        if (used >= maxSteps) {
            const vmInstruction* at = vm.currentInstruction();
            report(map, at ? at->sourceLine : -1, at ? at->sourceColumn : 0, "step limit reached");
            status = 3;
            break;
        }
        try {
            if (counting) sequences.executing(vm, vm.ip);
            vm.run(counting ? 1 : int32_t(std::min<uint64_t>(SLICE, maxSteps - used)));
        } catch (const vmArithmeticFault&) {
            vm.ip++;  // skipped, as the IDE's guard does
            continue;
        } catch (...) {
            const vmInstruction* at = vm.currentInstruction();
            report(map, at ? at->sourceLine : -1, at ? at->sourceColumn : 0, "An exception occurred");
            status = 2;
            break;
        }
        if (vm.error) {
            const vmInstruction* at = vm.currentInstruction();
            report(map, at ? at->sourceLine : -1, at ? at->sourceColumn : 0, vm.errorText);
            status = 2;
            break;
        }
        if (vm.programEnded()) break;
        // Nothing here delivers the events a waiting call expects: it is polled as well.
        if (vm.pendingFunction && !vm.pendingFunction->needsPolling()) vm.pendingFunction->poll();
    }
    plugins.stopAll();
    std::fflush(stdout);
    if (counting) sequences.append(sequencesPath);
    return status;
}

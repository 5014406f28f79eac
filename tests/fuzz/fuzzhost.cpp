#include "tests/fuzz/fuzzhost.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "compiler/comppreprocessor.h"
#include "compiler/linessourcefile.h"
#include "compiler/sourcetext.h"
#include "host/filepathresolver.h"
#include "platform/linuxpathroutines.h"
#include "vm/emptylibrary.h"
#include "vm/vmarithmeticfault.h"
#include "vm/vmstore.h"

namespace {

// A tenth of the runner's data memory, which a fuzzed program may take on every input, and a
// twenty-fifth of its stack, which every new program clears.
constexpr int32_t DATA_SIZE = 10000000;
constexpr int32_t STACK_SIZE = 10000;
constexpr int32_t SLICE = 1000;
// Strings bounded as the machine bounds them, at a 256th of its sizes: a program that
// doubles a string meets the bound in microseconds instead of seconds.
constexpr size_t MAX_STRING_LENGTH = VM_MAX_STRING_LENGTH / 256;
constexpr size_t MAX_STRING_MEMORY = VM_MAX_STRING_MEMORY / 256;
constexpr int32_t IDE_DEFAULT_SYNTAX = 2;
// The sound library's place: its module would start an audio system on every input.
constexpr size_t SOUND_LIBRARY = 9;

class DroppingBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class DroppingStream final : public std::ostream {
public:
    DroppingStream() : std::ostream(nullptr) { rdbuf(&buffer); }

private:
    DroppingBuffer buffer;
};

class SameTextServer final : public ISourceFileServer {
public:
    explicit SameTextServer(const std::vector<std::string>& lines) : lines(lines) {}
    ISourceFile* openSourceFile(const std::string& name) override { return new LinesSourceFile(name, lines); }

private:
    const std::vector<std::string>& lines;
};

}  // namespace

std::unique_ptr<std::istream> MemoryFileSystem::openForInput(std::string path) {
    const auto file = files.find(path);
    if (file == files.end()) {
        error = "File not found: " + path;
        return nullptr;
    }
    return std::make_unique<std::istringstream>(file->second);
}

std::unique_ptr<std::ostream> MemoryFileSystem::openForOutput(std::string) {
    return std::make_unique<DroppingStream>();
}

FuzzHost::FuzzHost() : vm(&plugins, nullptr, DATA_SIZE, STACK_SIZE) {
    vm.strings = vmStore(MAX_STRING_LENGTH, MAX_STRING_MEMORY);
    auto resolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), "/");
    libraries = makeRunnerLibraries({vm, files, resolver});
    libraries[SOUND_LIBRARY] =
        RunnerLibrary(new EmptyLibrary, [](IDLL_Vornic_Plugin* plugin) { delete static_cast<EmptyLibrary*>(plugin); });
    for (auto& library : libraries)
        if (!plugins.addLibrary(library.get())) throw std::runtime_error(plugins.errorText);
    compiler = std::make_unique<VelBasicCompiler>(vm, plugins, false);
}

FuzzHost::~FuzzHost() = default;

bool FuzzHost::compile(const std::string& text) {
    const std::vector<std::string> lines = splitSourceLines(decodeSourceText(text));
    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.push_back(std::make_unique<SameTextServer>(lines));
    compPreprocessor preprocessor(std::move(servers));
    if (!preprocessor.Preprocess(new LinesSourceFile("program.vrnm", lines), compiler->parser.lines)) return false;
    compiler->defaultSyntax = IDE_DEFAULT_SYNTAX;
    compiler->error = false;
    return compiler->compile();
}

void FuzzHost::run(uint64_t steps) {
    vm.restart();
    if (!plugins.startAll()) return;
    const uint64_t start = vm.instructionsExecuted;
    for (;;) {
        const uint64_t used = vm.instructionsExecuted - start;
        if (used >= steps) break;
        try {
            vm.run(int32_t(std::min<uint64_t>(SLICE, steps - used)));
        } catch (const vmArithmeticFault&) {
            vm.ip++;  // skipped, as the IDE's guard does
            continue;
        } catch (...) {  // the IDE's guard ends the run: "An exception occurred"
            break;
        }
        if (vm.error || vm.programEnded() || vm.pendingFunction) break;
        if (vm.instructionsExecuted == start + used) break;  // a slice that ran nothing
    }
    plugins.stopAll();
}

// vornic-run: compiles a BASIC program with the display-free libraries and runs it to its end
// in time slices, for end-to-end tests. Errors go to standard error as FILE:LINE:COLUMN: TEXT.
//
//   vornic-run [--max-steps N] [--syntax M] [--log LOGFILE] [--sandbox FOLDER] [--plain]
//              [--sequences OUT] [--] FILE
//   The file and sound libraries' sandbox is the program's folder unless FOLDER is given.
//   --plain runs every instruction by its own handler, none fused (the machine's plainOnly).
//   --sequences runs one instruction at a time and appends to OUT the counts of the
//   straight-line instruction sequences executed and of the fused run form's dispatches
//   (tests/runner/sequencecounter.h).
//   N is a whole number of steps, 0 or more (default 100000000); M a language mode, 0 to 3
//   (default 2, the IDE's); FOLDER must be an existing folder; LOGFILE and OUT must be files it
//   can append to (made when missing). "--" ends the options. Leading "#plugin " lines are
//   skipped with the IDE's notice on standard error. Under a UTF-8 locale the program's text
//   goes out and comes in as UTF-8; otherwise its bytes pass as they are.
//   exit 0 ended, 1 compile or include error, 2 run-time error, 3 step limit, 64 bad usage
//   (a line naming the option and its value, then the usage), 74 a write that failed (the
//   program's output, LOGFILE or OUT, at a write or at the close: "vornic-run: WHAT: REASON");
//   standard output closed by its reader ("| head -1") ends the runner by SIGPIPE, quietly.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/debuglog.h"
#include "base/latin1.h"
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
#include "tests/runner/capturelibrary.h"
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

constexpr int BAD_USAGE = 64;
constexpr int WRITE_FAILED = 74;  // the usual status of an input/output error

// The first write that failed: what it went to ("standard output", "--log FILE") and the
// system's error.
struct FailedWrite {
    std::string what;
    int error = 0;
};
FailedWrite failedWrite;
FILE* debugLog = nullptr;  // --log's file while it is open

void writeFailed(const std::string& what, int error) {
    if (failedWrite.error == 0) failedWrite = {what, error ? error : EIO};
}

const char* const standardOutputName = "standard output";

// The program's output flushed and looked at: stdout is fully buffered into a file or a pipe,
// so a full disk often shows only here.
void flushOutput() {
    if (std::fflush(stdout) != 0) writeFailed(standardOutputName, errno);
    if (const int error = CaptureLibrary::outputError()) writeFailed(standardOutputName, error);
}

// A reader that closed the pipe ends the runner as it ends any program writing into one: by
// SIGPIPE, without a word. Any other failure is told, with the status of its own.
int endForFailedWrite() {
    if (failedWrite.error == EPIPE) {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
        signal(SIGPIPE, SIG_DFL);
        raise(SIGPIPE);
    }
    std::fprintf(stderr, "vornic-run: %s: %s\n", failedWrite.what.c_str(), std::strerror(failedWrite.error));
    return WRITE_FAILED;
}

int usage() {
    std::fprintf(stderr, "usage: vornic-run [--max-steps N] [--syntax M] [--log LOGFILE] [--sandbox FOLDER] [--plain] "
                 "[--sequences OUT] [--] FILE\n");
    return BAD_USAGE;
}

int badUsage(const std::string& message) {
    std::fprintf(stderr, "vornic-run: %s\n", message.c_str());
    return usage();
}

// Digits only, so that "abc", "-5" and "+5" are refused rather than read as some number.
bool parseWholeNumber(const std::string& text, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// The file can be appended to, and is made when missing; else the system's reason.
bool canAppendTo(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

// Whether the locale the environment names (LC_ALL, LC_CTYPE, LANG) writes UTF-8. The
// process's own locale stays "C", so the compiler and the libraries work as in the IDE.
bool localeIsUtf8() {
    locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!named) return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
    freelocale(named);
    return utf8;
}

struct Options {
    uint64_t maxSteps = DEFAULT_MAX_STEPS;
    int32_t syntax = 2;  // the IDE's default language mode
    std::string logPath, sandbox, sequencesPath, file;
    // The two files as given, for the messages.
    std::string logName, sequencesName;
    bool plain = false;
};

// The name as the system takes it, made absolute: the runner moves into the program's folder.
std::string absoluteName(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    std::vector<char> folder(4096);
    while (!getcwd(folder.data(), folder.size()) && errno == ERANGE) folder.resize(folder.size() * 2);
    return std::string(folder.data()) + "/" + name;
}

// -1 when the command line holds a program to run, else the exit code (the message given).
int parseCommandLine(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--plain") {
            options.plain = true;
        } else if (!optionsEnded && (arg == "--max-steps" || arg == "--syntax" || arg == "--log" ||
                                     arg == "--sandbox" || arg == "--sequences")) {
            if (i + 1 >= argc) return badUsage(arg + " needs a value");
            const std::string value = argv[++i];
            const std::string given = arg + " " + value + ": ";
            uint64_t number = 0;
            std::string reason;
            if (arg == "--max-steps") {
                if (!parseWholeNumber(value, number)) return badUsage(given + "not a whole number of steps, 0 or more");
                options.maxSteps = number;
            } else if (arg == "--syntax") {
                if (!parseWholeNumber(value, number) || number > 3)
                    return badUsage(given + "not a language mode, 0 to 3");
                options.syntax = int32_t(number);
            } else if (arg == "--sandbox") {
                // Refused before anything runs: the file system would make a missing root, and
                // its parents, on the program's first write.
                if (value.empty() || !platform::isDirectory(value)) return badUsage(given + "no such folder");
                options.sandbox = fullPath(value);
            } else if (!canAppendTo(value, reason)) {
                // Refused before anything runs, rather than the log or the counts lost unseen.
                return badUsage(given + "cannot be made: " + reason);
            } else {
                (arg == "--log" ? options.logPath : options.sequencesPath) = absoluteName(value);
                (arg == "--log" ? options.logName : options.sequencesName) = given.substr(0, given.size() - 2);
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return badUsage("unknown option: " + arg);
        } else if (!options.file.empty()) {
            return badUsage("more than one program file: " + options.file + ", " + arg);
        } else {
            options.file = arg;
        }
    }
    if (options.file.empty()) return usage();
    return -1;
}

// Set once the locale is known: the messages' text goes out as the program's text does.
bool utf8Terminal = false;

std::string terminalText(const std::string& text) { return utf8Terminal ? latin1ToUtf8(text) : text; }

// line and column 0-based; a position outside the program shows as 0:0.
void reportAt(const std::string& file, int32_t line, int32_t column, const std::string& text) {
    flushOutput();
    // The file is named as the file system names it; the text is the engine's Latin-1.
    std::fprintf(stderr, "%s:%d:%d: %s\n", file.c_str(), line + 1, line < 0 ? 0 : column + 1,
                 terminalText(text).c_str());
}

void report(const compLineNumberMapping& map, int32_t mainLine, int32_t column, const std::string& text) {
    std::string file;
    int32_t line = -1;
    map.sourceFromMain(file, line, mainLine);
    reportAt(file, line, column, text);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int exitCode = parseCommandLine(argc, argv, options); exitCode >= 0) return exitCode;
    utf8Terminal = localeIsUtf8();
    const std::string& file = options.file;

    // Each line flushed as it comes and looked at; after a failure nothing more is written.
    debugLog = options.logPath.empty() ? nullptr : std::fopen(options.logPath.c_str(), "a");
    const std::string logName = options.logName;
    if (!options.logPath.empty() && !debugLog) writeFailed(logName, errno);
    setDebugSink([logName](const std::string& line) {
        if (!debugLog || failedWrite.error) return;
        if (std::fputs(line.c_str(), debugLog) < 0 || std::fflush(debugLog) != 0) writeFailed(logName, errno);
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
    const std::string key = lowerCaseFilename(file.substr(slash + 1));

    std::vector<std::string> lines = splitSourceLines(decodeSourceText(program.bytes));
    int32_t first = 0;
    while (size_t(first) < lines.size() && lines[size_t(first)].compare(0, 8, "#plugin ") == 0) ++first;
    if (first > 0) std::fprintf(stderr, "%s\n", pluginLinesSkippedText);

    // The program's folder is the sandbox, as opening a program makes it.
    const std::string sandbox = options.sandbox.empty() ? platform::currentFolder() : options.sandbox;
    auto resolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), sandbox);
    auto fileSystem = std::make_shared<FileSystem>(resolver, std::make_shared<FileStreamOpener>(),
                                                   std::make_shared<LinuxPathCreationRoutines>());

    // The libraries outlive the manager, which unloads them; the machine is made before them
    // because the language library reads it.
    std::vector<RunnerLibrary> libraries;
    PluginManager plugins(false);
    VelVM vm(&plugins, nullptr, DATA_SIZE, STACK_SIZE);
    vm.plainOnly = options.plain;
    libraries = makeRunnerLibraries({vm, fileSystem, resolver, utf8Terminal});
    for (auto& library : libraries) {
        if (!plugins.addLibrary(library.get())) {
            std::fprintf(stderr, "%s:0:0: Error initialising plugin libraries: %s\n", key.c_str(),
                         terminalText(plugins.errorText).c_str());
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
        // The failing line itself (an include that cannot be opened) in its own file, as the
        // IDE shows it.
        if (preprocessor.errorLine >= 0)
            reportAt(preprocessor.errorFile, preprocessor.errorLine, 0, preprocessor.errorText);
        else
            report(preprocessor.lineMapping(), preprocessor.lineMapping().lineCount() - 1, 0, preprocessor.errorText);
        return 1;
    }
    const compLineNumberMapping& map = preprocessor.lineMapping();
    compiler.defaultSyntax = options.syntax;
    compiler.error = false;
    if (!compiler.compile()) {
        report(map, compiler.token.line, compiler.token.column, compiler.errorText);
        return 1;
    }

    vm.restart();
    if (!plugins.startAll()) {
        std::fprintf(stderr, "%s:0:0: %s\n", key.c_str(), terminalText(plugins.errorText).c_str());
        return 2;
    }
    const uint64_t start = vm.instructionsExecuted;
    int status = 0;
    SequenceCounter sequences;
    const bool counting = !options.sequencesPath.empty();
    for (;;) {
        const uint64_t used = vm.instructionsExecuted - start;
        if (used >= options.maxSteps) {
            const vmInstruction* at = vm.currentInstruction();
            report(map, at ? at->sourceLine : -1, at ? at->sourceColumn : 0, "step limit reached");
            status = 3;
            break;
        }
        try {
            if (counting) sequences.executing(vm, vm.ip);
            vm.run(counting ? 1 : int32_t(std::min<uint64_t>(SLICE, options.maxSteps - used)));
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
        // A write that failed ends the run: what follows would be lost as well.
        if (const int error = CaptureLibrary::outputError()) writeFailed(standardOutputName, error);
        if (failedWrite.error) break;
        // Nothing here delivers the events a waiting call expects: it is polled as well.
        if (vm.pendingFunction && !vm.pendingFunction->needsPolling()) vm.pendingFunction->poll();
    }
    plugins.stopAll();
    // Every write looked at, to the close of each file.
    flushOutput();
    if (std::fclose(stdout) != 0) writeFailed(standardOutputName, errno);
    if (counting && !failedWrite.error)
        if (const int error = sequences.append(options.sequencesPath)) writeFailed(options.sequencesName, error);
    if (debugLog && std::fclose(debugLog) != 0) writeFailed(logName, errno);
    debugLog = nullptr;
    if (failedWrite.error) return endForFailedWrite();
    return status;
}

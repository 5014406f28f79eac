// vornic-run's command line and its messages: something other than a program file is a file
// that cannot be opened (exit 1) and none aborts or blocks the runner; bad options and values
// are bad usage (exit 64) with a line naming them; a missing include is reported at its own
// line; leading "#plugin " lines give the IDE's notice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/restrictedchild.h"

namespace {

// Wraps the text in single quotes for the shell, each quote inside written as '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s' and the shell expands no character of it.
std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// errors is what came out on standard error; exitCode stays -1 when popen failed or the runner did
// not exit normally, as when a signal ended it.
struct Result {
    std::string errors;
    int exitCode = -1;
};

// What the runner writes to standard error, and its exit code.
Result run(const std::vector<std::string>& args) {
    Result r;
    std::string command = shellQuoted(VORNIC_RUN);
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    // The order matters: 2>&1 first joins standard error to the pipe while standard output is
    // still the pipe, then standard output alone goes to /dev/null; reversed, both would be thrown
    // away. Input from /dev/null gives a program that reads end of file at once, so nothing waits
    // on the test's terminal.
    command += " 2>&1 >/dev/null </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.errors.append(buffer, got);
    // pclose answers the shell's wait status, so WIFEXITED must hold before WEXITSTATUS means
    // anything.
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Each test gets a fresh folder under /tmp for its files, removed again in TearDown whether the
// test passed or not.
class VornicRunPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/vornic-run-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir)).c_str()); }

    // Overwrites any file of that name in the test's folder and answers its full path, ready to
    // pass to the runner.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    }
    bool exists(const std::string& name) const {
        struct stat info;
        return stat((dir + "/" + name).c_str(), &info) == 0;
    }
    // Read as bytes, whole; a file that is missing reads as "".
    std::string read(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    struct Outputs {
        std::string out, err;
        int exitCode = -1;
    };
    // Run in the test's folder with the environment's assignments ("LC_ALL=C") and the input.
    Outputs runHere(const std::string& environment, const std::vector<std::string>& args, const std::string& input) {
        write(".input", input);
        // The assignments come before the runner's name, so they hold for its process alone; ""
        // leaves the environment as it is. The cd makes the test's folder current, so relative
        // program names and the files a program makes land there.
        std::string command = "cd " + shellQuoted(dir) + " && " + environment + " " + shellQuoted(VORNIC_RUN);
        for (const std::string& arg : args) command += " " + shellQuoted(arg);
        // The outputs go to files rather than a pipe so that standard output and standard error
        // can be compared apart; system answers a wait status like pclose.
        const int status = std::system((command + " <.input >.out 2>.err").c_str());
        return {read(".out"), read(".err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    std::string dir;
};

using VornicRunCommandLine = VornicRunPaths;

// Must match the runner's usage line byte for byte, newline included, since the tests compare
// whole error streams.
const std::string usageText =
    "usage: vornic-run [--max-steps N] [--syntax M] [--log LOGFILE] [--sandbox FOLDER] [--plain] "
    "[--sequences OUT] [--] FILE\n";

const std::string pluginNotice =
    "Program references plugin DLL(s).\nVornic Mobile Edition does not support plugin DLLs and has ignored the "
    "reference(s)\n";

// Each path is something other than a readable regular file: folders, the root, devices, a FIFO
// and a missing file. Each must answer exit 1 with the path named twice; the FIFO has no writer
// and /dev/zero never ends, so a runner that opened and read them would block or never finish.
TEST_F(VornicRunPaths, AnythingButAReadableFileIsUnableToOpen) {
    ASSERT_EQ(mkfifo((dir + "/pipe.vrnm").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder.vrnm").c_str(), 0700), 0);
    std::vector<std::string> paths = {dir,         dir + "/folder.vrnm", ".",
                                      "/",         "/dev/null",          "/dev/zero",
                                      dir + "/pipe.vrnm", dir + "/missing.vrnm"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Result r = run({path});
        EXPECT_EQ(r.errors, path + ":0:0: Unable to open file: " + path + "\n");
        EXPECT_EQ(r.exitCode, 1);
    }
}

// Root reads anything, so the runner runs as a user who may not read the file.
TEST_F(VornicRunPaths, AFileTheUserMayNotReadIsUnableToOpen) {
    // chmod 0 takes away every permission; the folder is opened to 0755 because mkdtemp makes it
    // 0700, and the other user must reach the file to be refused by it.
    const std::string locked = write("locked.vrnm", "printr 1\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const ChildAnswer answer = runAsUnusedUser([&] {
        const Result r = run({locked});
        return std::to_string(r.exitCode) + " " + r.errors;
    });
    if (!answer.ran) GTEST_SKIP() << "cannot run as another user here: " << answer.whyNot;
    EXPECT_EQ(answer.text, "1 " + locked + ":0:0: Unable to open file: " + locked + "\n");
}

TEST_F(VornicRunPaths, ANameOutsideLatin1OpensAndIncludesFromItsFolder) {
    const std::string folder = dir + "/\xe2\x82\xac folder";  // "€ folder"
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::ofstream(folder + "/Part.inc") << "dim word$ = \"included\"\n";
    std::ofstream(folder + "/\xc3\xa9t\xc3\xa9.vrnm") << "include part.inc\nprintr word$\nprintr nothing\n";  // "été"
    const Result r = run({folder + "/\xc3\xa9t\xc3\xa9.vrnm"});
    EXPECT_EQ(r.errors, "\xc3\xa9t\xc3\xa9.vrnm:3:8: Unknown variable: nothing. Variables must be declared first with DIM\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(VornicRunCommandLine, AMissingIncludeIsReportedAtTheIncludeLineInItsOwnFile) {
    write("sub.inc", "dim b\ninclude gone.inc\n");
    struct Case {
        const char* program;
        std::string errors;
    };
    const Case cases[] = {
        {"language vornic\ndim a\na = 1\ninclude missing/nothere.inc\n",
         "m.vrnm:4:1: Unable to open file: missing/nothere.inc\n"},
        {"include missing/nothere.inc\nprintr 1\n", "m.vrnm:1:1: Unable to open file: missing/nothere.inc\n"},
        {"language vornic\ninclude sub.inc\n", "sub.inc:2:1: Unable to open file: gone.inc\n"},
        // The file's own line numbers, the skipped lines counted.
        {"#plugin a.dll\ninclude gone.inc\n", pluginNotice + "m.vrnm:2:1: Unable to open file: gone.inc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const Result r = run({write("m.vrnm", c.program)});
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_EQ(r.exitCode, 1);
    }
}

TEST_F(VornicRunCommandLine, BadOptionsAndValuesAreBadUsageAndNothingRuns) {
    // It would leave a file in its sandbox, had it run.
    const std::string program =
        write("a.vrnm", "language vornic\ndim h\nh = OpenFileWrite(\"ran.txt\")\nCloseFile(h)\n");
    const std::string other = write("b.vrnm", "printr 2\n");
    const std::string notAFolder = write("plain.txt", "");
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the line before the usage, "" for the usage alone
    };
    // 99999999999999999999 is above the largest 64-bit value, so strtoull sets ERANGE and it is
    // refused; an empty --log name fails open with ENOENT; the folder given to --sequences fails
    // with EISDIR. The last two cases name no program file, so only the usage appears.
    const Case cases[] = {
        {{"--max-steps", "abc", program}, "--max-steps abc: not a whole number of steps, 0 or more"},
        {{"--max-steps", "-5", program}, "--max-steps -5: not a whole number of steps, 0 or more"},
        {{"--max-steps", "", program}, "--max-steps : not a whole number of steps, 0 or more"},
        {{"--max-steps", "99999999999999999999", program},
         "--max-steps 99999999999999999999: not a whole number of steps, 0 or more"},
        {{"--syntax", "x", program}, "--syntax x: not a language mode, 0 to 3"},
        {{"--syntax", "4", program}, "--syntax 4: not a language mode, 0 to 3"},
        {{"--syntax", "-1", program}, "--syntax -1: not a language mode, 0 to 3"},
        {{"--sandbox", dir + "/no/such/folder", program}, "--sandbox " + dir + "/no/such/folder: no such folder"},
        {{"--sandbox", notAFolder, program}, "--sandbox " + notAFolder + ": no such folder"},
        {{"--log", dir + "/no/such/log.txt", program},
         "--log " + dir + "/no/such/log.txt: cannot be made: No such file or directory"},
        {{"--log", "", program}, "--log : cannot be made: No such file or directory"},
        {{"--sequences", dir, program}, "--sequences " + dir + ": cannot be made: Is a directory"},
        {{"--sequences", dir + "/no/counts.txt", program},
         "--sequences " + dir + "/no/counts.txt: cannot be made: No such file or directory"},
        {{program, other}, "more than one program file: " + program + ", " + other},
        {{"--", program, other}, "more than one program file: " + program + ", " + other},
        {{"--frob", program}, "unknown option: --frob"},
        {{program, "--max-steps"}, "--max-steps needs a value"},
        {{}, ""},
        {{"--plain"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(nothing)") : c.args[0]);
        const Result r = run(c.args);
        EXPECT_EQ(r.errors, (c.message.empty() ? "" : "vornic-run: " + c.message + "\n") + usageText);
        EXPECT_EQ(r.exitCode, 64);
    }
    // No option made the missing folders its path names, and the program never ran.
    EXPECT_FALSE(exists("no"));
    EXPECT_FALSE(exists("ran.txt"));
}

TEST_F(VornicRunCommandLine, GoodOptionValuesAreTaken) {
    const std::string program =
        write("a.vrnm", "language vornic\ndim h\nh = OpenFileWrite(\"ran.txt\")\nCloseFile(h)\n");
    ASSERT_EQ(mkdir((dir + "/box").c_str(), 0700), 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // --max-steps 0 reaches the limit before the first instruction, hence exit 3; every other case
    // runs the program to its end.
    const Case cases[] = {
        {{"--max-steps", "0", program}, 3},
        {{"--max-steps", "1000", "--syntax", "0", "--plain", program}, 0},
        {{"--syntax", "3", program}, 0},
        {{"--sandbox", dir + "/box", program}, 0},
        {{"--log", dir + "/log.txt", "--sequences", dir + "/counts.txt", program}, 0},
    };
    for (const Case& c : cases) {
        // Every case has at least two arguments, so args[1] is always there.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(run(c.args).exitCode, c.exitCode);
    }
    // With --sandbox the program's file lands in box rather than in the program's folder.
    EXPECT_TRUE(exists("box/ran.txt"));
    EXPECT_TRUE(exists("log.txt"));
    // The counts file holds at least one sequence line once the run ended.
    EXPECT_NE(read("counts.txt").find("sequence\t"), std::string::npos);
}

TEST_F(VornicRunCommandLine, TwoDashesEndTheOptions) {
    // Files named like options: only after "--" are they program files. Without it -x.vrnm is an
    // unknown option; after it two names are two program files; "--" alone names no program.
    write("-x.vrnm", "language vornic\nprintr \"dash\"\n");
    write("--plain", "language vornic\nprintr \"plain\"\n");
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
        int exitCode;
    };
    const Case cases[] = {
        {{"--", "-x.vrnm"}, "dash\n", "", 0},
        {{"--max-steps", "100", "--", "--plain"}, "plain\n", "", 0},
        {{"-x.vrnm"}, "", "vornic-run: unknown option: -x.vrnm\n" + usageText, 64},
        {{"--", "-x.vrnm", "--plain"}, "", "vornic-run: more than one program file: -x.vrnm, --plain\n" + usageText, 64},
        {{"--"}, "", usageText, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outputs o = runHere("", c.args, "");
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.exitCode, c.exitCode);
    }
}

// "été" in, its length and first code, and "café" out; then a character beyond Latin-1.
TEST_F(VornicRunCommandLine, TextIsUtf8UnderAUtf8LocaleAndBytesAsTheyAreUnderC) {
    // Skipped where no C.UTF-8 locale exists, since the runner could then never see a UTF-8
    // locale.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale here";
    freelocale(utf8);
    write("t.vrnm", "language vornic\ndim a$\nprintr \"caf\" + chr$(233)\na$ = input$()\n"
                    "printr len(a$); \" \"; asc(a$); \" \"; a$\nprintr 1 + a$\n");
    struct Case {
        const char* environment;
        std::string input, out, err;
    };
    // Under UTF-8, été comes in as three Latin-1 characters, the first 233, and chr$(233) goes out
    // as two bytes. A character beyond Latin-1 comes in as ? (63). Under C, or with the locale
    // variables all empty, the bytes pass as they are: été is five bytes, the first 195, and a
    // single 233 byte stays one character.
    const Case cases[] = {
        {"LC_ALL=C.UTF-8", "\xc3\xa9t\xc3\xa9\n", "caf\xc3\xa9\n3 233 \xc3\xa9t\xc3\xa9\n1\xc3\xa9t\xc3\xa9\n", ""},
        {"LC_ALL= LC_CTYPE=C.UTF-8", "\xe2\x82\xac\n", "caf\xc3\xa9\n1 63 ?\n1?\n", ""},
        {"LC_ALL=C", "\xc3\xa9t\xc3\xa9\n", "caf\xe9\n5 195 \xc3\xa9t\xc3\xa9\n1\xc3\xa9t\xc3\xa9\n", ""},
        {"LC_ALL= LC_CTYPE= LANG=", "\xe9\n", "caf\xe9\n1 233 \xe9\n1\xe9\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const Outputs o = runHere(c.environment, {"t.vrnm"}, c.input);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.exitCode, 0);
    }
    // A message holding the program's text goes out as the text does.
    write("m.vrnm", "include \xc3\xa9t\xc3\xa9.inc\n");
    EXPECT_EQ(runHere("LC_ALL=C.UTF-8", {"m.vrnm"}, "").err, "m.vrnm:1:1: Unable to open file: \xc3\xa9t\xc3\xa9.inc\n");
    EXPECT_EQ(runHere("LC_ALL=C", {"m.vrnm"}, "").err, "m.vrnm:1:1: Unable to open file: \xe9t\xe9.inc\n");
}

// A write that fails (a full disk, here /dev/full) is told, naming what was written to and
// the system's reason, and ends the runner with 74: the program's output, the debug log, the
// sequence counts. A reader that closes the pipe early ends it as it ends any program: quietly.
TEST_F(VornicRunCommandLine, AWriteThatFailsIsToldAndEndsWith74AndAClosedPipeQuietly) {
    // Writes to /dev/full fail with ENOSPC. /dev/full opens for append, so --sequences and --log
    // pass the command line's check and fail only when written. many.vrnm writes enough that
    // standard output fails in the middle of the run, not only at its close.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    write("out.vrnm", "language vornic\nprintr \"hello\"\n");
    write("file.vrnm", "language vornic\ndim h\nh = OpenFileWrite(\"ran.txt\")\nCloseFile(h)\n");
    write("many.vrnm", "language vornic\ndim i\nfor i = 1 to 100000\nprintr \"line \"; i\nnext\nprintr \"done\"\n");
    const std::string runner = shellQuoted(VORNIC_RUN);
    struct Case {
        const char* what;
        std::string command;
        std::string err;
        int exitCode;
    };
    const Case cases[] = {
        {"standard output", runner + " out.vrnm >/dev/full", "vornic-run: standard output: No space left on device\n",
         74},
        {"a long output", runner + " many.vrnm >/dev/full", "vornic-run: standard output: No space left on device\n",
         74},
        {"the log", runner + " --log /dev/full file.vrnm >/dev/null",
         "vornic-run: --log /dev/full: No space left on device\n", 74},
        {"the counts", runner + " --sequences /dev/full out.vrnm >/dev/null",
         "vornic-run: --sequences /dev/full: No space left on device\n", 74},
        {"a closed pipe", runner + " many.vrnm | head -1 >/dev/null; exit ${PIPESTATUS[0]}", "", 128 + SIGPIPE},
        {"a closed pipe, SIGPIPE ignored", "trap '' PIPE; " + runner + " many.vrnm | head -1 >/dev/null; exit ${PIPESTATUS[0]}",
         "", 128 + SIGPIPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run through bash for PIPESTATUS and trap; the whole command is quoted once, and standard
        // error goes to .err in the test's folder.
        const std::string command = "cd " + shellQuoted(dir) + " && bash -c " + shellQuoted(c.command) + " 2>.err";
        const int status = std::system(command.c_str());
        EXPECT_EQ(read(".err"), c.err);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
    }
}

TEST_F(VornicRunCommandLine, LeadingPluginLinesAreSkippedWithTheIdesNotice) {
    // Two leading #plugin lines give the notice once, and the rest of the program still runs to
    // exit 0.
    const Result r = run({write("p.vrnm", "#plugin one.dll\n#plugin two.dll\nprintr 1\n")});
    EXPECT_EQ(r.errors, pluginNotice);
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace

// vornic-basic-check: runs BASIC test scripts through vornic-run and compares what they print
// and the error they stop with against the expectations written in their comments:
//
//   printr 1 + 2          ' expect: 3
//   printr                ' expect:                            (an empty line)
//   next i                ' expect error: Expected ':'        (this line, any column)
//   next i                ' expect error 8: Expected ':'      (this line, column 8)
//   x = 1 / 0             ' expect runtime error: ...
//   ' syntax: 1           (the --syntax the script is run with; default 2)
//   ' stdin: text         (one line of standard input)
//   ' step limit          (run with --max-steps 100000; it stops at the limit, exit 3)
//   ' expect message: main.vrnm:1:1: text    (the whole error line, for other files)
//   ' expect notice: text     (a line the runner writes to standard error before anything
//                              else, such as its notice on "#plugin " lines)
//   ' exit: 1             (the exit code, with expect message)
//
// Each script runs with a sandbox folder of its own for the files it writes; a file that
// appears beside that folder instead is a failure.
// Every script runs twice, with the machine's fused run form and with --plain, and both runs
// must print, fail and stop alike, to the position.
//
// usage: vornic-basic-check RUNNER (FOLDER | FILE)...   exit 0 when every script passes.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Expectation {
    std::string output;
    std::string error;  // "FILE:LINE:COLUMN: TEXT" pattern pieces
    int errorLine = 0;
    int errorColumn = 0;  // 0: any column
    std::string errorText;
    int exitCode = 0;
    int syntax = 2;
    std::string input;
    bool stepLimit = false;
    std::string message;  // the whole error line, when it is not at the script's own line
    std::string notice;   // the lines standard error opens with
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "error 8: text" after the marker: column 8 and text.
void parseError(const std::string& rest, int line, int exitCode, Expectation& e) {
    size_t colon = rest.find(':');
    if (colon == std::string::npos) return;
    std::string head = rest.substr(0, colon);
    e.errorColumn = head.empty() ? 0 : std::atoi(head.c_str());
    e.errorText = rest.substr(colon + 1);
    if (!e.errorText.empty() && e.errorText[0] == ' ') e.errorText.erase(0, 1);
    e.errorLine = line;
    e.exitCode = exitCode;
}

Expectation readExpectations(const std::string& script) {
    Expectation e;
    std::istringstream in(readAll(script));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at;
        if ((at = line.find("' expect:")) != std::string::npos) {
            std::string text = line.substr(at + 9);  // "' expect:" alone is an empty line
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            e.output += text + "\n";
        } else if ((at = line.find("' expect runtime error")) != std::string::npos) {
            parseError(line.substr(at + 22), number, 2, e);
        } else if ((at = line.find("' expect error")) != std::string::npos) {
            parseError(line.substr(at + 14), number, 1, e);
        } else if ((at = line.find("' syntax: ")) != std::string::npos) {
            e.syntax = std::atoi(line.c_str() + at + 10);
        } else if ((at = line.find("' stdin: ")) != std::string::npos) {
            e.input += line.substr(at + 9) + "\n";
        } else if ((at = line.find("' expect notice: ")) != std::string::npos) {
            e.notice += line.substr(at + 17) + "\n";
        } else if ((at = line.find("' expect message: ")) != std::string::npos) {
            e.message = line.substr(at + 18) + "\n";
        } else if ((at = line.find("' exit: ")) != std::string::npos) {
            e.exitCode = std::atoi(line.c_str() + at + 8);
        } else if (line.find("' step limit") != std::string::npos) {
            e.stepLimit = true;
            e.exitCode = 3;
        }
    }
    return e;
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// Removes the folder and all it holds, links themselves and not what they lead to.
void removeTree(const std::string& path) { nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

// The names in the folder other than those listed.
std::vector<std::string> otherEntries(const std::string& folder, const std::vector<std::string>& known) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && std::find(known.begin(), known.end(), name) == known.end())
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

struct Outcome {
    std::string out, err;
    int exitCode = -1;
    std::vector<std::string> escaped;  // files created outside the sandbox
};

// One run of the script, in a sandbox of its own.
Outcome runOnce(const std::string& runner, const std::string& script, const Expectation& e, bool plain) {
    Outcome o;
    char tmpl[] = "/tmp/vornic-check-XXXXXX";
    if (!mkdtemp(tmpl)) return o;
    std::string dir = tmpl;
    std::string sandbox = dir + "/sandbox";
    mkdir(sandbox.c_str(), 0700);
    std::ofstream(dir + "/in") << e.input;
    std::string command = quoted(runner) + " --syntax " + std::to_string(e.syntax) +
                          (e.stepLimit ? " --max-steps 100000" : "") + (plain ? " --plain" : "") + " --sandbox " +
                          quoted(sandbox) + " " + quoted(script) + " <" + quoted(dir + "/in") + " >" +
                          quoted(dir + "/out") + " 2>" + quoted(dir + "/err");
    int status = std::system(command.c_str());
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = readAll(dir + "/out");
    o.err = readAll(dir + "/err");
    o.escaped = otherEntries(dir, {"in", "out", "err", "sandbox"});
    removeTree(dir);
    return o;
}

bool runScript(const std::string& runner, const std::string& script) {
    Expectation e = readExpectations(script);
    const Outcome fused = runOnce(runner, script, e, false), plain = runOnce(runner, script, e, true);
    const std::string& out = fused.out;
    std::string err = fused.err;
    const int exitCode = fused.exitCode;
    const std::vector<std::string>& escaped = fused.escaped;

    std::vector<std::string> problems;
    if (plain.out != fused.out || plain.err != fused.err || plain.exitCode != fused.exitCode)
        problems.push_back("the plain run differs: exit code " + std::to_string(plain.exitCode) + ", output:\n" +
                           plain.out + "error: " + plain.err);
    for (const std::string& name : escaped) problems.push_back("created outside the sandbox: " + name);
    if (err.compare(0, e.notice.size(), e.notice) == 0)
        err.erase(0, e.notice.size());
    else
        problems.push_back("standard error: " + err + "expected it to open with: " + e.notice);
    if (out != e.output) problems.push_back("output:\n" + out + "expected:\n" + e.output);
    if (exitCode != e.exitCode)
        problems.push_back("exit code " + std::to_string(exitCode) + ", expected " + std::to_string(e.exitCode));
    if (!e.message.empty()) {
        if (err != e.message) problems.push_back("error: " + err + "expected: " + e.message);
    } else if (e.stepLimit) {
        const std::string tail = ": step limit reached\n";
        if (err.size() < tail.size() || err.compare(err.size() - tail.size(), tail.size(), tail) != 0)
            problems.push_back("error: " + err + "expected the step limit");
    } else if (e.exitCode == 1 || e.exitCode == 2) {
        std::string prefix = baseName(script);
        std::string lowered = prefix;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
        std::string where = lowered + ":" + std::to_string(e.errorLine) + ":";
        bool ok = err.compare(0, where.size(), where) == 0;
        if (ok) {
            size_t colon = err.find(':', where.size());
            int column = std::atoi(err.c_str() + where.size());
            ok = colon != std::string::npos && (e.errorColumn == 0 || column == e.errorColumn) &&
                 err.substr(colon + 1) == " " + e.errorText + "\n";
        }
        if (!ok)
            problems.push_back("error: " + err + "expected: " + where + (e.errorColumn ? std::to_string(e.errorColumn) : "*") +
                               ": " + e.errorText + "\n");
    } else if (e.exitCode == 0 && !err.empty()) {
        problems.push_back("unexpected error: " + err);
    }
    if (problems.empty()) return true;
    std::printf("FAIL %s\n", script.c_str());
    for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
    return false;
}

std::vector<std::string> scripts(const std::string& path) {
    std::vector<std::string> list;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vrnm") == 0) list.push_back(path + "/" + name);
        }
        closedir(dir);
        std::sort(list.begin(), list.end());
    } else {
        list.push_back(path);
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vornic-basic-check RUNNER (FOLDER | FILE)...\n");
        return 64;
    }
    int failed = 0, total = 0;
    for (int i = 2; i < argc; ++i)
        for (const std::string& script : scripts(argv[i])) {
            ++total;
            if (!runScript(argv[1], script)) ++failed;
        }
    std::printf("%d of %d scripts passed\n", total - failed, total);
    return failed == 0 && total > 0 ? 0 : 1;
}

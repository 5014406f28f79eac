// The language page, docs/language.md, held to the compiler: every program on it runs through
// vornic-run as a reader would run it (vornic-run FILE, in a folder with the page's files) and
// does what the page says beside its lines:
//
//   printr 7 / 2      ' expect: 3
//   dim and           ' expect error: 'and' is a reserved word, and cannot be used here
//   v(4) = 1          ' expect runtime error: Array index out of range
//   ' stdin: Ann      (one line of standard input)
//
// and its lists of reserved words and of operator bindings are the compiler's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "compiler/velbasiccompiler.h"
#include "tests/basic/languageexamples.h"
#include "vm/pluginmanager.h"
#include "vm/velvm.h"

// A failing example is named by its line on the page.
void PrintTo(const LanguageExample& example, std::ostream* out) { *out << "docs/language.md:" << example.line; }

namespace {

const std::string pagePath = std::string(VORNIC_SOURCE_DIR) + "/docs/language.md";

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Expected {
    std::string output, input;
    int exitCode = 0;
    std::string errorAt;   // "example.vrnm:LINE:"
    std::string errorText;
};

Expected expectationsOf(const std::string& source) {
    Expected e;
    std::istringstream lines(source);
    std::string line, text;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (textAfter(line, "' expect:", text)) {
            e.output += text + "\n";
        } else if (textAfter(line, "' expect runtime error:", text) || textAfter(line, "' expect error:", text)) {
            e.exitCode = line.find("runtime error") != std::string::npos ? 2 : 1;
            e.errorAt = "example.vrnm:" + std::to_string(number) + ":";
            e.errorText = text;
        } else if (textAfter(line, "' stdin:", text)) {
            e.input += text + "\n";
        }
    }
    return e;
}

struct Outcome {
    std::string out, err;
    int exitCode = -1;
};

// In a folder of its own with the page's files beside it, as a reader would save them.
Outcome runExample(const LanguageExample& example, const std::vector<LanguageExample>& all,
                   const std::string& input) {
    Outcome o;
    char folder[] = "/tmp/vornic-language-XXXXXX";
    if (!mkdtemp(folder)) return o;
    const std::string dir = folder;
    for (const LanguageExample& file : all)
        if (file.kind == LanguageExample::File) std::ofstream(dir + "/" + file.fileName) << file.source;
    std::ofstream(dir + "/example.vrnm") << example.source;
    std::ofstream(dir + "/in") << input;
    const std::string command = "cd " + shellQuoted(dir) + " && " + shellQuoted(VORNIC_RUN) +
                                " example.vrnm <in >out 2>err";
    const int status = std::system(command.c_str());
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = readFile(dir + "/out");
    o.err = readFile(dir + "/err");
    std::system(("rm -rf " + shellQuoted(dir)).c_str());
    return o;
}

std::vector<LanguageExample> programs() {
    std::vector<LanguageExample> found;
    for (const LanguageExample& e : readLanguageExamples(pagePath))
        if (e.kind == LanguageExample::Program) found.push_back(e);
    return found;
}

class LanguagePageProgram : public ::testing::TestWithParam<LanguageExample> {};

TEST_P(LanguagePageProgram, RunsAsThePageSays) {
    const LanguageExample& example = GetParam();
    const Expected e = expectationsOf(example.source);
    const Outcome o = runExample(example, readLanguageExamples(pagePath), e.input);
    const std::string where = "docs/language.md, the example at line " + std::to_string(example.line);
    EXPECT_EQ(o.out, e.output) << where << ": what it printed";
    EXPECT_EQ(o.exitCode, e.exitCode) << where << ": the exit code; standard error: " << o.err;
    if (e.exitCode == 0) {
        EXPECT_EQ(o.err, "") << where;
    } else {
        const size_t column = o.err.find(':', e.errorAt.size());
        const bool at = o.err.compare(0, e.errorAt.size(), e.errorAt) == 0 && column != std::string::npos;
        EXPECT_TRUE(at && o.err.substr(column + 1) == " " + e.errorText + "\n")
            << where << ": the error " << o.err << "expected at " << e.errorAt << "*: " << e.errorText;
    }
}

std::string exampleName(const ::testing::TestParamInfo<LanguageExample>& info) {
    return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Page, LanguagePageProgram, ::testing::ValuesIn(programs()), exampleName);

TEST(LanguagePage, HasProgramsAndTheFilesTheyInclude) {
    const std::vector<LanguageExample> examples = readLanguageExamples(pagePath);
    ASSERT_FALSE(programs().empty()) << "no ```basic block in " << pagePath;
    for (const LanguageExample& e : examples) EXPECT_FALSE(e.source.empty()) << "an empty block at line " << e.line;
}

// ---- the lists on the page ----

// The words in backquotes on the page's line that starts with the title.
std::vector<std::string> listedWords(const std::string& title) {
    std::istringstream page(readFile(pagePath));
    std::string line;
    std::vector<std::string> words;
    while (std::getline(page, line))
        if (line.compare(0, title.size(), title) == 0) {
            for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
                size_t end = line.find('`', at + 1);
                if (end == std::string::npos) break;
                words.push_back(line.substr(at + 1, end - at - 1));
                at = end + 1;
            }
            break;
        }
    return words;
}

class LanguagePageLists : public ::testing::Test {
protected:
    PluginManager plugins{false};
    VelVM vm{&plugins, nullptr, 100000, 10000};
    VelBasicCompiler compiler{vm, plugins, false};
};

TEST_F(LanguagePageLists, TheReservedWordsAreTheCompilersAndTheOperatorWordsAreRefusedAsNames) {
    const std::vector<std::string> reserved = listedWords("**Reserved words**");
    EXPECT_EQ(std::set<std::string>(reserved.begin(), reserved.end()),
              std::set<std::string>(compiler.reservedWords.begin(), compiler.reservedWords.end()));
    EXPECT_EQ(reserved.size(), compiler.reservedWords.size()) << "a word listed twice";

    std::set<std::string> operatorWords;
    for (const auto* table : {&compiler.binaryOperators, &compiler.unaryOperators})
        for (const auto& op : *table)
            if (std::isalpha(static_cast<unsigned char>(op.first[0]))) operatorWords.insert(op.first);
    const std::vector<std::string> listed = listedWords("**Operator words**");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), operatorWords);
    for (const std::string& word : listed) EXPECT_FALSE(compiler.checkName(word)) << word;
}

// The precedence table: one row a level, the tightest first; a row whose text says "unary"
// holds unary operators.
TEST_F(LanguagePageLists, ThePrecedenceTableIsTheCompilersBindings) {
    std::istringstream page(readFile(pagePath));
    std::string line;
    while (std::getline(page, line) && line.compare(0, 14, "| binds before") != 0) {}
    std::getline(page, line);   // the header's rule
    int previous = 1 << 30, rows = 0;
    std::set<std::string> seen;
    while (std::getline(page, line) && line.compare(0, 1, "|") == 0) {
        const bool unary = line.find("unary") != std::string::npos;
        int binding = -1;
        for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
            size_t end = line.find('`', at + 1);
            const std::string op = line.substr(at + 1, end - at - 1);
            at = end + 1;
            const auto& table = unary ? compiler.unaryOperators : compiler.binaryOperators;
            auto found = table.find(op);
            ASSERT_NE(found, table.end()) << op << " in: " << line;
            if (binding == -1) binding = found->second.binding;
            EXPECT_EQ(found->second.binding, binding) << op << " binds otherwise than its row: " << line;
            seen.insert((unary ? "unary " : "") + op);
        }
        EXPECT_LT(binding, previous) << "not looser than the row above: " << line;
        previous = binding;
        ++rows;
    }
    EXPECT_EQ(seen.size(), compiler.binaryOperators.size() + compiler.unaryOperators.size())
        << "an operator is missing from the table";
    EXPECT_GT(rows, 0) << "no table whose header starts \"| binds before\"";
}

}  // namespace

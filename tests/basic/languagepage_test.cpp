// The language page, docs/language.md, held to the compiler: every program on it runs through
// vornic-run as a reader would run it (vornic-run FILE, in a folder with the page's files) and
// does what the page says beside its lines:
//
//   printr 7 / 2      ' expect: 3
//   dim and           ' expect error: 'and' is a reserved word, and cannot be used here
//   v(4) = 1          ' expect runtime error: Array index out of range
//   dim and           ' expect error at column 8: 'and' is a reserved word, ...  (the column too)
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
    int errorLine = 0, errorColumn = 0;   // the column 0 when the page does not name it
    std::string errorText;
};

// "' expect error: TEXT", "' expect runtime error at column 8: TEXT": the exit code, the column
// (0 when not named) and the text; false for a line without one.
bool errorExpectation(const std::string& line, int& exitCode, int& column, std::string& text) {
    std::string rest;
    if (textAfter(line, "' expect runtime error", rest))
        exitCode = 2;
    else if (textAfter(line, "' expect error", rest))
        exitCode = 1;
    else
        return false;
    column = 0;
    size_t colon = rest.find(':');
    if (rest.compare(0, 10, "at column ") == 0) column = std::atoi(rest.c_str() + 10);
    if (colon == std::string::npos) return false;
    text = rest.substr(colon + 1);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return true;
}

Expected expectationsOf(const std::string& source) {
    Expected e;
    std::istringstream lines(source);
    std::string line, text;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (textAfter(line, "' expect:", text)) {
            e.output += text + "\n";
        } else if (errorExpectation(line, e.exitCode, e.errorColumn, text)) {
            e.errorLine = number;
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

std::vector<LanguageExample> programs() { return languageExamples(pagePath, LanguageExample::Program); }

class LanguagePageProgram : public ::testing::TestWithParam<LanguageExample> {};

TEST_P(LanguagePageProgram, RunsAsThePageSays) {
    const LanguageExample& example = GetParam();
    const Expected e = expectationsOf(example.source);
    const Outcome o = runExample(example, readLanguagePage(pagePath).examples, e.input);
    const std::string where = "docs/language.md, the example at line " + std::to_string(example.line);
    EXPECT_EQ(o.out, e.output) << where << ": what it printed";
    EXPECT_EQ(o.exitCode, e.exitCode) << where << ": the exit code; standard error: " << o.err;
    if (e.exitCode == 0) {
        EXPECT_EQ(o.err, "") << where;
    } else {
        int line = 0, column = 0, read = 0;
        const bool at = std::sscanf(o.err.c_str(), "example.vrnm:%d:%d:%n", &line, &column, &read) == 2 && read > 0 &&
                        line == e.errorLine && (e.errorColumn == 0 || column == e.errorColumn);
        EXPECT_TRUE(at && o.err.substr(size_t(read)) == " " + e.errorText + "\n")
            << where << ": the error " << o.err << "expected at example.vrnm:" << e.errorLine << ":"
            << (e.errorColumn ? std::to_string(e.errorColumn) : "*") << ": " << e.errorText;
    }
}

std::string exampleName(const ::testing::TestParamInfo<LanguageExample>& info) {
    return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Page, LanguagePageProgram, ::testing::ValuesIn(programs()), exampleName);

// Every block is run or is marked as another language: none is left out by its fence.
TEST(LanguagePage, HasProgramsAndEveryFenceIsPlaced) {
    const LanguagePageBlocks page = readLanguagePage(pagePath);
    for (const std::string& problem : page.problems) ADD_FAILURE() << problem;
    ASSERT_FALSE(programs().empty()) << "no ```basic block in " << pagePath;
    for (const LanguageExample& e : page.examples) EXPECT_FALSE(e.source.empty()) << "an empty block at line " << e.line;
}

// The reader itself, on small pages: what it places, and the fences it cannot.
TEST(LanguagePage, AFenceWrittenOtherwiseIsAProblemNotABlockLeftOut) {
    struct Case {
        const char* page;
        std::vector<LanguageExample::Kind> kinds;
        size_t problems;
    };
    using K = LanguageExample;
    const Case cases[] = {
        {"```basic\nprintr 1\n```\n", {K::Program}, 0},
        {"```\nprintr 1\n```\n", {K::Program}, 0},
        {"text\n```basic window\ncls\n```\n```basic util.inc\ndim a\n```\n", {K::Window, K::File}, 0},
        {"```sh\nls\n```\n```text\nmore\n```\n", {K::OtherLanguage, K::OtherLanguage}, 0},
        {"a sentence naming ```basic inside it\n", {}, 0},
        {"``` basic\nprintr 1 ' expect: 2\n```\n", {K::OtherLanguage}, 1},
        {"```BASIC\nprintr 1 ' expect: 2\n```\n", {K::OtherLanguage}, 1},
        {"```basic windows\nprintr 1\n```\n", {K::OtherLanguage}, 1},
        {"```basic util.txt\ndim a\n```\n", {K::OtherLanguage}, 1},
        {"```python\nprint(1)\n```\n", {K::OtherLanguage}, 1},
        {"  ```basic\nprintr 1\n  ```\n", {K::OtherLanguage}, 1},
        {"```basic\nprintr 1\n", {K::Program}, 1},
    };
    char folder[] = "/tmp/vornic-language-page-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/page.md";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::ofstream(path) << c.page;
        const LanguagePageBlocks page = readLanguagePage(path);
        std::vector<LanguageExample::Kind> kinds;
        for (const LanguageExample& e : page.examples) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(page.problems.size(), c.problems);
        for (const std::string& problem : page.problems) EXPECT_EQ(problem.compare(0, 10, "page.md:1:"), 0) << problem;
    }
    std::system(("rm -rf " + shellQuoted(folder)).c_str());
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

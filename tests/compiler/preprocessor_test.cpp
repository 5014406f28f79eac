// Merging include files into one program, the line map both ways, and the merge errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compparser.h"
#include "compiler/comppreprocessor.h"
#include "compiler/diskfileserver.h"
#include "compiler/linessourcefile.h"

namespace fs = std::filesystem;

namespace {

// Serves files from memory by exact name, with no disk. When asked is set, it records every name
// it is asked for, in order. An unknown name gives nullptr, which the merge reports as "Unable to
// open file".
class MemoryServer : public ISourceFileServer {
public:
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string>* asked = nullptr;
    ISourceFile* openSourceFile(const std::string& name) override {
        if (asked) asked->push_back(name);
        auto it = files.find(name);
        return it == files.end() ? nullptr : new LinesSourceFile(name, it->second);
    }
};

// A compPreprocessor takes its servers as a vector of unique_ptr and is given ownership of them.
// This list holds only the disk server.
std::vector<std::unique_ptr<ISourceFileServer>> diskOnly() {
    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.push_back(std::make_unique<DiskFileServer>());
    return servers;
}

// Runs each test in a folder; keys are relative to the current folder.
class InFolder : public ::testing::Test {
protected:
    // The previous folder is saved before leaving it, so that TearDown can return there.
    void enter(const fs::path& folder) {
        saved = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        // An empty saved path means there is nothing to restore, either because enter was never
        // called or because the test already went back itself.
        if (!saved.empty()) fs::current_path(saved);
    }
    fs::path saved;
};

struct Origin {
    std::string file;
    int32_t line;
    // True for begincodeblock and endcodeblock lines that the merge writes itself. They map to a
    // source line, but no source line maps back to them.
    bool generated;  // no source line maps to it
};

}  // namespace

class Merge : public InFolder {};

TEST_F(Merge, ThreeFilesMapEveryLineBothWays) {
    enter(fs::path(VORNIC_TEST_DATA) / "fixtures" / "merge");
    compPreprocessor pre(diskOnly());
    // out starts out non-empty to show that the merge replaces its contents rather than appending
    // to them.
    std::vector<std::string> out{"stale"};
    ASSERT_TRUE(pre.Preprocess(pre.openFile("main.vrnm"), out)) << pre.errorText;

    // The include names Lib\Util.INC: its key is lib/util.inc, the file on disk Lib/Util.INC.
    const std::vector<std::pair<std::string, Origin>> expected = {
        {"' main program", {"main.vrnm", 0, false}},
        {"const limit = 10", {"other.inc", 0, false}},
        {"", {"other.inc", 1, false}},
        {"function twice(n)", {"lib/util.inc", 1, false}},
        {"return n * 2", {"lib/util.inc", 2, false}},
        {"endfunction", {"lib/util.inc", 3, false}},
        {"", {"lib/util.inc", 4, false}},
        {"dim x", {"main.vrnm", 2, false}},
        {"begincodeblock \"shapes.inc\"", {"main.vrnm", 3, true}},  // at the includeblock line
        {"sub square()", {"shapes.inc", 0, false}},
        {"printr \"square\"", {"shapes.inc", 1, false}},
        {"endsub", {"shapes.inc", 2, false}},
        {"", {"shapes.inc", 3, false}},
        {"endcodeblock", {"shapes.inc", 4, true}},  // one past the block's last line
        {"x = twice(2)", {"main.vrnm", 4, false}},
        {"printr x", {"main.vrnm", 6, false}},      // other.inc is not included twice
        {"", {"main.vrnm", 7, false}},
    };
    ASSERT_EQ(out.size(), expected.size());
    const compLineNumberMapping& map = pre.lineMapping();
    for (int32_t i = 0; i < int32_t(expected.size()); ++i) {
        const auto& [text, origin] = expected[size_t(i)];
        EXPECT_EQ(out[size_t(i)], text) << "merged line " << i;
        std::string file;
        int32_t line = -2;
        map.sourceFromMain(file, line, i);
        EXPECT_EQ(file, origin.file) << "merged line " << i;
        EXPECT_EQ(line, origin.line) << "merged line " << i;
        EXPECT_EQ(map.sourceLineInFile(origin.file, i), origin.line) << "merged line " << i;
        // A merged line asked about in a file it did not come from gives -1.
        EXPECT_EQ(map.sourceLineInFile(origin.file == "main.vrnm" ? "other.inc" : "main.vrnm", i), -1);
        EXPECT_EQ(map.mainFromSource(origin.file, origin.line), origin.generated ? -1 : i) << "merged line " << i;
    }

    // Include lines produce no merged line.
    for (auto [file, line] : {std::pair<std::string, int32_t>{"main.vrnm", 1}, {"main.vrnm", 5}, {"lib/util.inc", 0}})
        EXPECT_EQ(map.mainFromSource(file, line), -1) << file << ":" << line;
    EXPECT_EQ(map.mainFromSource("main.vrnm", 8), -1);
    EXPECT_EQ(map.mainFromSource("unknown.inc", 0), -1);

    // Just past the end is the last line; further out is nowhere.
    std::string file;
    int32_t line;
    map.sourceFromMain(file, line, int32_t(out.size()));
    EXPECT_EQ(file, "main.vrnm");
    EXPECT_EQ(line, 7);
    for (int32_t outside : {int32_t(out.size()) + 1, -1}) {
        map.sourceFromMain(file, line, outside);
        EXPECT_EQ(file, "?");
        EXPECT_EQ(line, -1);
        EXPECT_EQ(map.sourceLineInFile("main.vrnm", outside), -1);
    }

    // A second merge replaces the first.
    ASSERT_TRUE(pre.Preprocess(pre.openFile("main.vrnm"), out));
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_EQ(map.lineCount(), int32_t(expected.size()));
}

TEST_F(Merge, ErrorsStopTheMergeAtTheirLine) {
    enter(fs::path(VORNIC_TEST_DATA) / "fixtures" / "errors");
    struct Case {
        std::string main, error, file;
        int32_t line;
        std::vector<std::string> merged;
    } cases[] = {
        {"missing.vrnm", "Unable to open file: missing.inc", "missing.vrnm", 1, {"printr 1"}},
        {"block-in-block.vrnm", "'include' or 'includeblock' not allowed inside an existing 'includeblock'",
         "nested.inc", 2, {"dim x", "begincodeblock \"nested.inc\"", "sub a()", "endsub"}},
    };
    for (const auto& c : cases) {
        compPreprocessor pre(diskOnly());
        std::vector<std::string> out;
        EXPECT_FALSE(pre.Preprocess(pre.openFile(c.main), out)) << c.main;
        EXPECT_TRUE(pre.error);
        EXPECT_EQ(pre.errorText, c.error);
        EXPECT_EQ(pre.errorFile, c.file);
        EXPECT_EQ(pre.errorLine, c.line);
        EXPECT_EQ(out, c.merged);

        // The next merge starts clean.
        auto* server = new MemoryServer;
        server->files["ok.vrnm"] = {"printr 3"};
        std::vector<std::unique_ptr<ISourceFileServer>> servers;
        // emplace_back moves the raw pointer into a unique_ptr, so the server list owns the server
        // from here on.
        servers.emplace_back(server);
        compPreprocessor again(std::move(servers));
        EXPECT_TRUE(again.Preprocess(again.openFile("ok.vrnm"), out));
        // The file is given directly rather than through openFile, so no server is asked for the
        // main file.
        EXPECT_TRUE(pre.Preprocess(new LinesSourceFile("ok.vrnm", {"printr 3"}), out));
        EXPECT_FALSE(pre.error);
        EXPECT_EQ(pre.errorLine, -1);
    }
}

class IncludeLines : public InFolder {};

// The keyword matches in any letter case but must be followed by a blank or a tab and start its
// line. "includea.inc" and "  include a.inc" pass through as plain text. A.INC and ./a.inc are the
// same key as a.inc, so that file is merged once. Trailing blanks are dropped, and quotes stay
// part of the name.
TEST_F(IncludeLines, KeywordsAndRepeats) {
    // Files live in the editor tabs, so the merge needs no disk; keys are plain names here.
    enter(fs::temp_directory_path());
    struct Case {
        std::vector<std::string> main;
        std::vector<std::string> merged;
        std::string error;
    } cases[] = {
        {{"Include a.inc", "INCLUDE b.inc", "x"}, {"in a", "in b", "x"}, ""},
        {{"includea.inc", "  include a.inc", "include\ta.inc"}, {"includea.inc", "  include a.inc", "include\ta.inc"}, ""},
        {{"include a.inc", "include A.INC", "include ./a.inc"}, {"in a"}, ""},           // one key, once
        {{"include uses-a.inc", "include a.inc"}, {"in a", "uses a"}, ""},              // from an included file
        {{"include a.inc   "}, {"in a"}, ""},                                             // trailing blanks
        {{"include main.vrnm", "y"}, {"y"}, ""},                                          // not itself again
        {{"include a.inc", "includeblock a.inc"}, {"in a"}, ""},                         // already merged: no block
        {{"IncludeBlock b.inc", "z"}, {"begincodeblock \"b.inc\"", "in b", "endcodeblock", "z"}, ""},
        {{"includeblock has-include.inc"}, {"begincodeblock \"has-include.inc\""},
         "'include' or 'includeblock' not allowed inside an existing 'includeblock'"},
        {{"include \"a.inc\""}, {}, "Unable to open file: \"a.inc\""},                  // names are taken as written
        {{"include "}, {}, "Unable to open file: "},
    };
    for (const auto& c : cases) {
        auto* server = new MemoryServer;
        server->files = {{"a.inc", {"in a"}},
                         {"b.inc", {"in b"}},
                         {"uses-a.inc", {"include a.inc", "uses a"}},
                         {"has-include.inc", {"include a.inc"}}};
        std::vector<std::unique_ptr<ISourceFileServer>> servers;
        servers.emplace_back(server);
        compPreprocessor pre(std::move(servers));
        std::vector<std::string> out;
        // The main file never reaches a server, so "include main.vrnm" only matches it by its
        // name.
        bool ok = pre.Preprocess(new LinesSourceFile("main.vrnm", c.main), out);
        EXPECT_EQ(ok, c.error.empty()) << c.main[0];
        EXPECT_EQ(pre.error ? pre.errorText : "", c.error) << c.main[0];
        EXPECT_EQ(out, c.merged) << c.main[0];
    }
}

// mkdtemp creates a folder with a unique name. The memory server comes first and the disk second.
// SUB\Shared.inc becomes the key sub/shared.inc, which the memory server answers, so the file on
// disk is not used. Disk.inc becomes disk.inc, which only the disk has. The memory server is still
// asked for both keys, in that order.
TEST_F(IncludeLines, ServersAreAskedInOrderByKey) {
    char pattern[] = "/tmp/vornic-servers-XXXXXX";
    fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "Sub");
    std::ofstream(root / "Sub" / "Shared.INC") << "from disk\n";
    std::ofstream(root / "disk.inc") << "disk only";
    enter(root);

    std::vector<std::string> asked;
    auto* tabs = new MemoryServer;
    tabs->asked = &asked;
    tabs->files["sub/shared.inc"] = {"from tab"};
    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.emplace_back(tabs);
    servers.push_back(std::make_unique<DiskFileServer>());
    compPreprocessor pre(std::move(servers));
    std::vector<std::string> out;
    ASSERT_TRUE(pre.Preprocess(new LinesSourceFile("main.vrnm", {"include SUB\\Shared.inc", "include Disk.inc"}), out))
        << pre.errorText;
    EXPECT_EQ(out, (std::vector<std::string>{"from tab", "disk only"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"sub/shared.inc", "disk.inc"}));

    // The disk finds the key's file whatever its letter case, and keeps the key as its name.
    ISourceFile* file = DiskFileServer().openSourceFile("sub/shared.inc");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->filename(), "sub/shared.inc");
    EXPECT_EQ(file->getNextLine(), "from disk");
    file->release();
    EXPECT_EQ(DiskFileServer().openSourceFile("sub"), nullptr);  // a folder is no source
    EXPECT_EQ(DiskFileServer().openSourceFile("nothing.inc"), nullptr);
    // The test goes back to the old folder before deleting the temporary one, and clears saved so
    // that TearDown does nothing.
    fs::current_path(saved);
    saved.clear();
    fs::remove_all(root);
}

TEST_F(IncludeLines, TokenPositionsMapBackToTheIncludedFile) {
    enter(fs::temp_directory_path());
    auto* server = new MemoryServer;
    server->files["lib.inc"] = {"x = 1", "y = \"open"};
    std::vector<std::unique_ptr<ISourceFileServer>> servers;
    servers.emplace_back(server);
    compPreprocessor pre(std::move(servers));
    compParser parser;
    ASSERT_TRUE(
        pre.Preprocess(new LinesSourceFile("main.vrnm", {"dim a", "include lib.inc", "printr a"}), parser.lines));

    compToken token;
    for (int i = 0; i < 20 && !parser.error; ++i) token = parser.NextToken(true, false);
    ASSERT_TRUE(parser.error);
    EXPECT_EQ(parser.errorText, "Unterminated string");
    std::string file;
    int32_t line;
    pre.lineMapping().sourceFromMain(file, line, token.line);
    EXPECT_EQ(file, "lib.inc");
    EXPECT_EQ(line, 1);
    EXPECT_EQ(token.column, 4);
}

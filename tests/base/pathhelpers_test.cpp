// Path helpers and file keys, in a temporary folder tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/pathhelpers.h"

namespace fs = std::filesystem;

class PathHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        char pattern[] = "/tmp/vornic-paths-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "Progs" / "Lib");
        fs::create_directories(root / "other");
        std::ofstream(root / "Progs" / "Lib" / "X.INC") << "x";
        std::ofstream(root / "Progs" / "main.vrnm") << "m";
        fs::current_path(root / "Progs");
    }
    void TearDown() override {
        fs::current_path(saved);
        fs::remove_all(root);
    }
    fs::path saved, root;
};

TEST_F(PathHelpers, FileKeys) {
    const std::string r = root.string();
    struct Case { std::string path, key; } cases[] = {
        {r + "/Progs/Lib/X.INC", "lib/x.inc"},     // below
        {"Lib\\X.INC", "lib/x.inc"},               // relative, written for Windows
        {"./lib/../Lib/x.inc", "lib/x.inc"},       // folded lexically
        {r + "/Progs/Main.VRNM", "main.vrnm"},     // beside: the bare name
        {r + "/other/y.inc", "../other/y.inc"},    // above
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(relativeToCurrentDirectory(c.path), c.key) << c.path;

    // Far outside: one "../" per folder of the current folder, down to the root.
    size_t depth = std::count(r.begin(), r.end(), '/') + 1;
    std::string up;
    for (size_t i = 0; i < depth; ++i) up += "../";
    EXPECT_EQ(relativeToCurrentDirectory("/usr/share/Doc"), up + "usr/share/doc");
}

TEST_F(PathHelpers, KeysFollowTheCurrentFolder) {
    std::string file = root.string() + "/Progs/Lib/X.INC";
    EXPECT_EQ(relativeToCurrentDirectory(file), "lib/x.inc");
    fs::current_path(root);
    EXPECT_EQ(relativeToCurrentDirectory(file), "progs/lib/x.inc");
}

TEST_F(PathHelpers, SmallHelpers) {
    EXPECT_EQ(withTrailingBackslash(""), "");
    EXPECT_EQ(withTrailingBackslash("/a"), "/a/");
    EXPECT_EQ(withTrailingBackslash("/a/"), "/a/");
    EXPECT_EQ(withTrailingBackslash("c:\\a\\"), "c:\\a\\");
    EXPECT_EQ(lowerCaseFilename("A\\B/C\xc9.INC"), "a/b/c\xc9.inc");  // only ASCII is lowered
    EXPECT_EQ(fullPath("a/./b/../c"), root.string() + "/Progs/a/c");
    EXPECT_EQ(currentDirectory(), root.string() + "/Progs");
    EXPECT_TRUE(fileExists("main.vrnm"));
    EXPECT_FALSE(fileExists("MAIN.vrnm"));  // names on disk compare exactly
    EXPECT_FALSE(fileExists("Lib"));
    setenv("VORNIC_TEST_VARIABLE", "value", 1);
    EXPECT_EQ(environmentVariable("VORNIC_TEST_VARIABLE"), "value");
    EXPECT_EQ(environmentVariable("VORNIC_TEST_VARIABLE_UNSET"), "");
    // Names match as Windows matches them: any case, the exact spelling first.
    EXPECT_EQ(environmentVariable("vornic_test_variable"), "value");
    setenv("vornic_test_variable", "lower", 1);
    EXPECT_EQ(environmentVariable("vornic_test_variable"), "lower");
    EXPECT_EQ(environmentVariable("VORNIC_TEST_VARIABLE"), "value");
    unsetenv("vornic_test_variable");
}

TEST_F(PathHelpers, KeysOpenCaseInsensitively) {
    EXPECT_EQ(resolveExistingPath("lib/x.inc"), "Lib/X.INC");
    EXPECT_EQ(resolveExistingPath(root.string() + "/progs/lib/x.inc"), root.string() + "/Progs/Lib/X.INC");
    EXPECT_EQ(resolveExistingPath("main.vrnm"), "main.vrnm");
    // A missing file keeps the parts that match nothing, so it can still be created.
    EXPECT_EQ(resolveExistingPath("lib/new/y.inc"), "Lib/new/y.inc");
    // The exact name wins over another spelling; else the first match in byte order.
    std::ofstream(root / "Progs" / "Lib" / "x.inc") << "lower";
    std::ofstream(root / "Progs" / "Lib" / "X.inc") << "mixed";
    EXPECT_EQ(resolveExistingPath("lib/x.inc"), "Lib/x.inc");
    EXPECT_EQ(resolveExistingPath("lib/X.Inc"), "Lib/X.INC");
}

// Twin folders below a folder whose names differ only in case: each path that exists, the
// exact spelling first, then in byte order; a file in one twin only is found there. The
// folder itself is taken as written.
TEST_F(PathHelpers, EveryTwinIsFound) {
    fs::create_directories(root / "Progs" / "LIB");
    fs::create_directories(root / "Progs" / "lib" / "deep");
    std::ofstream(root / "Progs" / "lib" / "deep" / "y.inc") << "y";
    const std::string progs = root.string() + "/Progs";
    EXPECT_EQ(resolveExistingPathsBelow(progs, "lib"),
              (std::vector<std::string>{progs + "/lib", progs + "/LIB", progs + "/Lib"}));
    EXPECT_EQ(resolveExistingPathsBelow(progs + "/", "Lib/x.inc"), std::vector<std::string>{progs + "/Lib/X.INC"});
    EXPECT_EQ(resolveExistingPathsBelow(progs, "LIB/DEEP/Y.INC"), std::vector<std::string>{progs + "/lib/deep/y.inc"});
    EXPECT_EQ(resolveExistingPath("LIB/DEEP/Y.INC"), "lib/deep/y.inc");
    EXPECT_EQ(resolveExistingPathBelow(progs, "LIB/DEEP/Y.INC"), progs + "/lib/deep/y.inc");
    EXPECT_EQ(resolveExistingPathsBelow(progs, "lib/missing.inc"), std::vector<std::string>());
    EXPECT_EQ(resolveExistingPathsBelow(root.string() + "/progs", "lib"), std::vector<std::string>());
    EXPECT_EQ(resolveExistingPathBelow(root.string() + "/progs", "Lib/X.INC"), root.string() + "/progs/Lib/X.INC");
}

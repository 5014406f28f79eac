// vornic-run given something other than a program file: every such path is reported as a
// file that cannot be opened, with exit code 1, and none aborts or blocks the runner.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Result {
    std::string errors;
    int exitCode = -1;
};

Result run(const std::string& path) {
    Result r;
    const std::string command = shellQuoted(VORNIC_RUN) + " " + shellQuoted(path) + " 2>&1 >/dev/null </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.errors.append(buffer, got);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class VornicRunPaths : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vornic-run-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + shellQuoted(dir)).c_str()); }

    std::string dir;
};

TEST_F(VornicRunPaths, AnythingButAReadableFileIsUnableToOpen) {
    ASSERT_EQ(mkfifo((dir + "/pipe.vrnm").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/folder.vrnm").c_str(), 0700), 0);
    std::vector<std::string> paths = {dir,         dir + "/folder.vrnm", ".",
                                      "/",         "/dev/null",          "/dev/zero",
                                      dir + "/pipe.vrnm", dir + "/missing.vrnm"};
    // Without the right to read (root reads anything, so only for other users).
    if (geteuid() != 0) {
        std::ofstream(dir + "/locked.vrnm") << "printr 1\n";
        chmod((dir + "/locked.vrnm").c_str(), 0);
        paths.push_back(dir + "/locked.vrnm");
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Result r = run(path);
        EXPECT_EQ(r.errors, path + ":0:0: Unable to open file: " + path + "\n");
        EXPECT_EQ(r.exitCode, 1);
    }
}

TEST_F(VornicRunPaths, ANameOutsideLatin1OpensAndIncludesFromItsFolder) {
    const std::string folder = dir + "/\xe2\x82\xac folder";  // "€ folder"
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::ofstream(folder + "/Part.inc") << "dim word$ = \"included\"\n";
    std::ofstream(folder + "/\xc3\xa9t\xc3\xa9.vrnm") << "include part.inc\nprintr word$\nprintr nothing\n";  // "été"
    const Result r = run(folder + "/\xc3\xa9t\xc3\xa9.vrnm");
    EXPECT_EQ(r.errors, "\xc3\xa9t\xc3\xa9.vrnm:3:8: Unknown variable: nothing. Variables must be declared first with DIM\n");
    EXPECT_EQ(r.exitCode, 1);
}

}  // namespace

// vornic-run with programs in folders named as Russian, Greek and Chinese desktops name them,
// and started from such a folder: a program's files land beside it and nowhere else, two
// programs keep their own files, and the sound module beside the runner is found.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/filetree.h"

namespace fs = std::filesystem;

namespace {

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Folder names as the desktops make them: the localised Documents and Programs folders.
const char* const documents = "Документы";
const char* const programs = "Программы";  // as long as "Документы", so both were "?????????"
const char* const greekDocuments = "Έγγραφα";
const char* const chineseDocuments = "文档";

// Writes save.txt and a file under new folders with a name beyond ASCII (the program's "café",
// Latin-1 inside it), reads both back, and tries to write beside its folder.
const char* const savingProgram =
    "language vornic\n"
    "dim h\n"
    "h = OpenFileWrite(\"save.txt\")\n"
    "WriteLine(h, \"saved\")\n"
    "CloseFile(h)\n"
    "h = OpenFileWrite(\"levels/one/café.txt\")\n"
    "WriteLine(h, \"deep\")\n"
    "CloseFile(h)\n"
    "h = OpenFileRead(\"save.txt\")\n"
    "printr ReadLine(h)\n"
    "CloseFile(h)\n"
    "h = OpenFileRead(\"levels\\one\\café.txt\")\n"
    "printr ReadLine(h)\n"
    "CloseFile(h)\n"
    "printr OpenFileWrite(\"../escape.txt\"); \" \"; FileError()\n";

class FolderNames : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vornic-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        fs::create_directories(base / "out");
    }
    void TearDown() override { fs::remove_all(base); }

    struct Outputs {
        std::string out, err;
        int exitCode = -1;
    };
    // The runner on the program, started from the folder the test is in; what it writes goes
    // to base/out, away from the tree the test looks at.
    Outputs run(const std::string& runner, const fs::path& program) {
        const std::string command = "LC_ALL=C.UTF-8 " + shellQuoted(runner) + " " + shellQuoted(program.string()) +
                                    " </dev/null >" + shellQuoted((base / "out/stdout").string()) + " 2>" +
                                    shellQuoted((base / "out/stderr").string());
        const int status = std::system(command.c_str());
        return {readFile(base / "out/stdout"), readFile(base / "out/stderr"),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    // The tree below base, the runner's captures left out.
    std::set<std::string> tree() {
        std::set<std::string> names = listTree(base);
        names.erase("out");
        names.erase("out/stdout");
        names.erase("out/stderr");
        return names;
    }

    fs::path base;
};

TEST_F(FolderNames, AProgramsFilesLandBesideItAndNowhereElse) {
    for (const std::string& folder : {std::string(documents) + "/game", std::string(greekDocuments) + "/παιχνίδι",
                                     std::string(chineseDocuments) + "/游戏"}) {
        SCOPED_TRACE(folder);
        const std::string top = folder.substr(0, folder.find('/'));
        writeFile(base / folder / "p.vrnm", savingProgram);
        const Outputs o = run(VORNIC_RUN, base / folder / "p.vrnm");
        EXPECT_EQ(o.out, "saved\ndeep\n0 Unable to open file for writing: ../escape.txt\n");
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(readFile(base / folder / "levels/one/café.txt"), "deep\r\n");
        // No "?" folder beside it, nothing beside the program's folder.
        EXPECT_EQ(tree(), (std::set<std::string>{top, folder, folder + "/p.vrnm", folder + "/save.txt",
                                                 folder + "/levels", folder + "/levels/one",
                                                 folder + "/levels/one/café.txt"}));
        fs::remove_all(base / top);
    }
}

// Each reads the save it finds, then writes its own.
TEST_F(FolderNames, TwoProgramsInTwoSuchFoldersKeepTheirOwnFiles) {
    const fs::path first = base / documents / "game", second = base / programs / "game";
    for (const auto& [folder, name] : {std::pair{first, "first"}, std::pair{second, "second"}})
        writeFile(folder / "p.vrnm", std::string("language vornic\n"
                                                 "dim h\n"
                                                 "h = OpenFileRead(\"save.txt\")\n"
                                                 "if h <> 0 then\n"
                                                 "  printr \"found save: \"; ReadLine(h)\n"
                                                 "  CloseFile(h)\n"
                                                 "else\n"
                                                 "  printr \"no save yet\"\n"
                                                 "endif\n"
                                                 "h = OpenFileWrite(\"save.txt\")\n"
                                                 "WriteLine(h, \"I am the ") +
                                         name + " game\")\nCloseFile(h)\n");
    EXPECT_EQ(run(VORNIC_RUN, first / "p.vrnm").out, "no save yet\n");
    EXPECT_EQ(run(VORNIC_RUN, second / "p.vrnm").out, "no save yet\n");
    EXPECT_EQ(run(VORNIC_RUN, first / "p.vrnm").out, "found save: I am the first game\n");
    EXPECT_EQ(readFile(first / "save.txt"), "I am the first game\r\n");
    EXPECT_EQ(readFile(second / "save.txt"), "I am the second game\r\n");
    const std::string one = std::string(documents) + "/game", two = std::string(programs) + "/game";
    EXPECT_EQ(tree(), (std::set<std::string>{documents, one, one + "/p.vrnm", one + "/save.txt", programs, two,
                                             two + "/p.vrnm", two + "/save.txt"}));
}

// Installed in such a folder, the runner finds its sound module; the program, in another, loads
// a tone it writes beside itself.
TEST_F(FolderNames, TheRunnerStartsFromAFolderSoNamedAndFindsItsSoundModule) {
    const fs::path built = fs::path(VORNIC_RUN).parent_path();
    const fs::path installed = base / programs;
    fs::create_directories(installed);
    fs::copy_file(VORNIC_RUN, installed / "vornic-run");
    fs::copy_file(built / "libVrncSound.so", installed / "libVrncSound.so");
    const fs::path folder = base / chineseDocuments / "声音";
    writeFile(folder / "tone.vrnm",
              "language vornic\n"
              "dim h, i, s\n"
              "h = OpenFileWrite(\"beep.wav\")\n"
              "WriteString(h, \"RIFF\")\n"
              "WriteInt(h, 36 + 800)\n"
              "WriteString(h, \"WAVEfmt \")\n"
              "WriteInt(h, 16)\n"
              "WriteWord(h, 1)\n"
              "WriteWord(h, 1)\n"
              "WriteInt(h, 8000)\n"
              "WriteInt(h, 16000)\n"
              "WriteWord(h, 2)\n"
              "WriteWord(h, 16)\n"
              "WriteString(h, \"data\")\n"
              "WriteInt(h, 800)\n"
              "for i = 0 to 399\n"
              "  WriteWord(h, int(10000 * sin(2 * m_pi * 440 * i / 8000)))\n"
              "next\n"
              "CloseFile(h)\n"
              "s = loadsound(\"beep.wav\")\n"
              "printr s; \" [\"; sounderror(); \"]\"\n"
              "printr loadsound(\"missing.wav\"); \" \"; sounderror()\n");
    const Outputs o = run((installed / "vornic-run").string(), folder / "tone.vrnm");
    EXPECT_EQ(o.err, "");
    // A path shown to the program is Latin-1 text: what lies outside it shows as "?".
    EXPECT_EQ(o.out, "1 []\n0 Unable to open " + base.string() + "/?\?/?\?/missing.wav\n");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(folder / "beep.wav"));
}

}  // namespace

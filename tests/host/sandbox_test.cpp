// The sandbox rule on a real folder tree: what resolves below the root, what is refused, and
// that nothing outside the root is read or created, whatever links point out of it.
#include "base/debuglog.h"
#include "host/filepathresolver.h"
#include "host/filestreamopener.h"
#include "host/filesystem.h"
#include "platform/linuxpathroutines.h"
#include "tests/filetree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads to end of stream through the stream buffer, so every byte comes back unformatted,
// whitespace and newlines included; a stream that failed to open gives an empty string.
std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps bytes as they are on disk; a file that does not exist reads as an empty string
// rather than throwing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return readAll(in);
}

// The temporary ofstream is flushed and closed at the end of this statement, so the file is
// complete before SetUp goes on.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces every "{parent}", "{base}" and "{root}" in text.
std::string expand(std::string text, const std::string& base, const std::string& root) {
    // The folder holding base, e.g. "/tmp" for base "/tmp/vornic_sandbox_ab12cd"; the "../.." case
    // climbs this far above the root.
    std::string parent = fs::path(base).parent_path().string();
    // All of one key's occurrences are replaced before the next key is looked for; none of the
    // values hold braces, so e.g. "{root}/a/b.txt" simply becomes root + "/a/b.txt".
    for (auto [key, value] : {std::pair<std::string, std::string>{"{parent}", parent},
                              {"{base}", base}, {"{root}", root}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

// Each test gets a fresh mkdtemp folder holding the root "Game" and decoys beside it: "game",
// which differs only in case, "Game2", which starts with the root's own text, and "outside",
// holding the file that links inside the root point at.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array, not
        // a pointer to a literal.
        char pattern[] = "/tmp/vornic_sandbox_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        root = base + "/Game";
        fs::create_directories(root + "/data");
        fs::create_directories(root + "/a");
        fs::create_directories(root + "/folder");
        fs::create_directories(base + "/game");
        fs::create_directories(base + "/Game2");
        fs::create_directories(base + "/outside");
        writeFile(root + "/data/level1.txt", "level");
        writeFile(root + "/b.txt", "b");
        writeFile(root + "/a/b.txt", "ab");
        writeFile(base + "/game/x.txt", "other case");
        writeFile(base + "/Game2/x.png", "sibling");
        writeFile(base + "/outside/secret.txt", "secret");
        // A named pipe inside the root: it lies within the sandbox but is not a regular file,
        // which the OpenFails cases rely on.
        ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
        // Links: linkfile and linkdir lead out relatively, dangling leads absolutely to a file not
        // yet made outside, danglingdir to a folder not yet made, insidelink stays inside, and
        // loop names itself so it never resolves.
        fs::create_symlink("../outside/secret.txt", root + "/linkfile");
        fs::create_symlink("../outside", root + "/linkdir");
        fs::create_symlink(base + "/outside/new.txt", root + "/dangling");
        fs::create_symlink("../outside/newdir", root + "/danglingdir");
        fs::create_symlink("data/level1.txt", root + "/insidelink");
        fs::create_symlink("loop", root + "/loop");
        // Snapshot of the outside tree, compared after the table test to show no case added,
        // removed or changed anything there.
        outsideBefore = listTree(base + "/outside");

        routines = std::make_shared<LinuxPathRoutines>();
        // The root is given with a trailing slash, and refusal() quotes it exactly that way.
        resolver = std::make_shared<FilePathResolver>(routines, root + "/");
        fileSystem = std::make_shared<FileSystem>(resolver, std::make_shared<FileStreamOpener>(),
                                                  std::make_shared<LinuxPathCreationRoutines>());
        // Each line the code logs is appended with its own newline, as OpeningWritesItsDebugLines
        // expects; TearDown clears the sink because this lambda captures the fixture.
        setDebugSink([this](const std::string& line) { debugLines += line; });
    }

    void TearDown() override {
        setDebugSink(nullptr);
        // remove_all removes the links themselves, not what they point at.
        fs::remove_all(base);
    }

    // The text a refused path leaves, with the folded absolute form, e.g. "../outside/secret.txt"
    // gives "Path '<base>/outside/secret.txt' is not in a sub-folder of '<root>/'".
    std::string refusal(const std::string& folded) {
        return "Path '" + folded + "' is not in a sub-folder of '" + root + "/'";
    }

    std::string base, root;
    std::set<std::string> outsideBefore;
    std::shared_ptr<LinuxPathRoutines> routines;
    std::shared_ptr<FilePathResolver> resolver;
    std::shared_ptr<FileSystem> fileSystem;
    std::string debugLines;
};

enum class Mode { Input, Output };
// Opened: resolve accepts and the stream opens. Refused: resolve returns false. OpenFails: resolve
// accepts but FileSystem returns a null stream.
enum class Outcome { Opened, Refused, OpenFails };

struct SandboxCase {
    const char* path;
    Mode mode;
    Outcome outcome;
    const char* folded;   // the resolved path, or the one named in the refusal
    const char* content;  // read back for input; written and checked for output
};

TEST_F(SandboxTest, PathsResolveBelowTheRootOrAreRefused) {
    // Backslashes count as separators and leading ones are dropped, so "\\b.txt" stays relative;
    // "game" and "Game2" are refused because names are compared case-sensitively and by whole
    // folders; writing through insidelink lands in data/level1.txt, checked after the loop.
    const SandboxCase cases[] = {
        // accepted
        {"data/level1.txt", Mode::Input, Outcome::Opened, "{root}/data/level1.txt", "level"},
        {"./a/./b.txt", Mode::Input, Outcome::Opened, "{root}/a/b.txt", "ab"},
        {"a/../b.txt", Mode::Input, Outcome::Opened, "{root}/b.txt", "b"},
        {"\\b.txt", Mode::Input, Outcome::Opened, "{root}/b.txt", "b"},
        {"\\\\a\\b.txt", Mode::Input, Outcome::Opened, "{root}/a/b.txt", "ab"},
        {"data\\level1.txt", Mode::Input, Outcome::Opened, "{root}/data/level1.txt", "level"},
        {"{root}/a/b.txt", Mode::Input, Outcome::Opened, "{root}/a/b.txt", "ab"},
        {"{root}/data/../b.txt", Mode::Input, Outcome::Opened, "{root}/b.txt", "b"},
        {"insidelink", Mode::Input, Outcome::Opened, "{root}/insidelink", "level"},
        {"sub1/sub2/out.dat", Mode::Output, Outcome::Opened, "{root}/sub1/sub2/out.dat", "out"},
        {"b.txt", Mode::Output, Outcome::Opened, "{root}/b.txt", "new"},
        {"insidelink", Mode::Output, Outcome::Opened, "{root}/insidelink", "via link"},
        // refused by name
        {"..", Mode::Input, Outcome::Refused, "{base}", nullptr},
        {"../..", Mode::Input, Outcome::Refused, "{parent}", nullptr},
        {"a/../../x", Mode::Input, Outcome::Refused, "{base}/x", nullptr},
        {"../outside/secret.txt", Mode::Input, Outcome::Refused, "{base}/outside/secret.txt", nullptr},
        {"{base}/outside/secret.txt", Mode::Input, Outcome::Refused, "{base}/outside/secret.txt", nullptr},
        {"{root}/../outside/secret.txt", Mode::Input, Outcome::Refused, "{base}/outside/secret.txt", nullptr},
        {"{base}/game/x.txt", Mode::Input, Outcome::Refused, "{base}/game/x.txt", nullptr},
        {"{base}/Game2/x.png", Mode::Input, Outcome::Refused, "{base}/Game2/x.png", nullptr},
        {"{base}", Mode::Input, Outcome::Refused, "{base}", nullptr},
        {"../escape.txt", Mode::Output, Outcome::Refused, "{base}/escape.txt", nullptr},
        {"../outside/made/x.txt", Mode::Output, Outcome::Refused, "{base}/outside/made/x.txt", nullptr},
        // refused because a link leads out
        {"linkfile", Mode::Input, Outcome::Refused, "{root}/linkfile", nullptr},
        {"linkdir/secret.txt", Mode::Input, Outcome::Refused, "{root}/linkdir/secret.txt", nullptr},
        {"linkdir", Mode::Input, Outcome::Refused, "{root}/linkdir", nullptr},
        {"linkfile", Mode::Output, Outcome::Refused, "{root}/linkfile", nullptr},
        {"linkdir/secret.txt", Mode::Output, Outcome::Refused, "{root}/linkdir/secret.txt", nullptr},
        {"dangling", Mode::Input, Outcome::Refused, "{root}/dangling", nullptr},
        {"dangling", Mode::Output, Outcome::Refused, "{root}/dangling", nullptr},
        {"loop", Mode::Output, Outcome::Refused, "{root}/loop", nullptr},
        {"loop/x.txt", Mode::Output, Outcome::Refused, "{root}/loop/x.txt", nullptr},
        {"linkdir/newsub/x.txt", Mode::Output, Outcome::Refused, "{root}/linkdir/newsub/x.txt", nullptr},
        {"danglingdir/x.txt", Mode::Output, Outcome::Refused, "{root}/danglingdir/x.txt", nullptr},
        // inside, but not a regular file that can be opened
        {"missing.txt", Mode::Input, Outcome::OpenFails, "{root}/missing.txt", nullptr},
        {"folder", Mode::Input, Outcome::OpenFails, "{root}/folder", nullptr},
        {"pipe", Mode::Input, Outcome::OpenFails, "{root}/pipe", nullptr},
        {"", Mode::Input, Outcome::OpenFails, "{root}", nullptr},
        {"folder", Mode::Output, Outcome::OpenFails, "{root}/folder", nullptr},
        {"pipe", Mode::Output, Outcome::OpenFails, "{root}/pipe", nullptr},
    };
    for (const SandboxCase& c : cases) {
        // content is not expanded: it is never a path, and it is null in every case that does not
        // open.
        std::string path = expand(c.path, base, root);
        std::string folded = expand(c.folded, base, root);
        bool input = c.mode == Mode::Input;
        SCOPED_TRACE(std::string(input ? "input " : "output ") + "'" + path + "'");

        std::string resolved;
        // resolve fills in the folded path even when it refuses, which is why resolved is compared
        // in the refused cases too.
        bool inside = resolver->resolve(path, resolved, nullptr);
        EXPECT_EQ(inside, c.outcome != Outcome::Refused);
        EXPECT_EQ(resolved, folded);

        std::string expectedError;
        if (input) {
            std::unique_ptr<std::istream> in = fileSystem->openForInput(path);
            // An ASSERT, because a stream that opened against the table would otherwise be
            // compared with a null content pointer.
            ASSERT_EQ(in != nullptr, c.outcome == Outcome::Opened);
            if (in) {
                EXPECT_EQ(readAll(*in), c.content);
            }
            expectedError = "Failed to open " + folded + " for input";
        } else {
            std::unique_ptr<std::ostream> out = fileSystem->openForOutput(path);
            ASSERT_EQ(out != nullptr, c.outcome == Outcome::Opened);
            if (out) {
                *out << c.content;
                // Destroying the stream flushes and closes the file before readFile reads it back
                // from disk.
                out.reset();
                EXPECT_EQ(readFile(folded), c.content);
            }
            expectedError = "Failed to open " + folded + " for output";
        }
        // The flag is set by refusals and open failures alike; only the text tells them apart.
        EXPECT_EQ(fileSystem->error, c.outcome != Outcome::Opened);
        if (c.outcome == Outcome::Refused) {
            // A refusal carries the resolver's text; a failed open of an accepted path carries
            // FileSystem's own "Failed to open ... for input/output".
            EXPECT_EQ(fileSystem->getError(), refusal(folded));
        } else if (c.outcome == Outcome::OpenFails) {
            EXPECT_EQ(fileSystem->getError(), expectedError);
        }
    }
    // After all cases: outside is untouched, the refused "../escape.txt" made nothing,
    // "sub1/sub2/out.dat" made its folders, and the write through insidelink reached the link's
    // target.
    EXPECT_EQ(listTree(base + "/outside"), outsideBefore);
    EXPECT_EQ(readFile(base + "/outside/secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(base + "/escape.txt"));
    EXPECT_TRUE(fs::is_directory(root + "/sub1/sub2"));
    EXPECT_EQ(readFile(root + "/data/level1.txt"), "via link");
}

TEST_F(SandboxTest, AnEmptyRootRefusesEveryPath) {
    // root is a public field; a change applies from the next resolve on.
    resolver->root = "";
    for (std::string path : {"b.txt", "", "/", "/etc/passwd", "{root}/b.txt"}) {
        path = expand(path, base, root);
        SCOPED_TRACE("'" + path + "'");
        std::string resolved;
        EXPECT_FALSE(resolver->resolve(path, resolved, nullptr));
        // resolved holds whatever folded form resolve produced, so only the wording around it and
        // the empty root are checked.
        EXPECT_EQ(resolver->getError(), "Path '" + resolved + "' is not in a sub-folder of ''");
        EXPECT_EQ(fileSystem->openForInput(path), nullptr);
        // "/new.txt" is added so a refused output would have had a file to create; the check after
        // the loop shows none was made.
        EXPECT_EQ(fileSystem->openForOutput(path + "/new.txt"), nullptr);
    }
    EXPECT_FALSE(fs::exists(root + "/new.txt"));
}

TEST_F(SandboxTest, TheRootIsComparedWhereItReallyLies) {
    // Reached through a link, the root still holds its own files and refuses links out.
    fs::create_symlink("Game", base + "/GameLink");
    // The link to Game is set with no trailing slash, unlike SetUp's root.
    resolver->root = base + "/GameLink";
    EXPECT_NE(fileSystem->openForInput("b.txt"), nullptr);
    // linkfile points to "../outside" relative to the real Game folder, so it is still refused
    // through GameLink.
    EXPECT_EQ(fileSystem->openForInput("linkfile"), nullptr);

    // A root that does not exist yet is created along with the first file written into it.
    resolver->root = base + "/Game/New/Folder/";
    // Neither New nor Folder exists yet; the open creates both under Game before making x.dat.
    EXPECT_NE(fileSystem->openForOutput("x.dat"), nullptr);
    EXPECT_TRUE(fs::is_regular_file(root + "/New/Folder/x.dat"));

    // A new root takes effect at the next resolution.
    resolver->root = base + "/outside";
    std::unique_ptr<std::istream> in = fileSystem->openForInput("secret.txt");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readAll(*in), "secret");
}

TEST_F(SandboxTest, ASuccessfulOpenClearsTheFlagButKeepsTheLastText) {
    EXPECT_EQ(fileSystem->openForInput("../x.txt"), nullptr);
    EXPECT_TRUE(fileSystem->error);
    EXPECT_NE(fileSystem->openForInput("b.txt"), nullptr);
    EXPECT_FALSE(fileSystem->error);
    // The refusal text is kept after the successful open even though the flag was cleared.
    EXPECT_EQ(fileSystem->getError(), refusal(base + "/x.txt"));
}

TEST_F(SandboxTest, OpeningWritesItsDebugLines) {
    fileSystem->openForInput("missing.txt");
    // "b.txt" is a file, so creating it as a folder fails ("File exists") and so does "sub"
    // beneath it ("Not a directory"), both texts coming from strerror; the open is still attempted
    // and logged after the folder errors.
    fileSystem->openForOutput("b.txt/sub/x");
    std::string missing = root + "/missing.txt";
    std::string blocked = root + "/b.txt";
    EXPECT_EQ(debugLines,
              "FileStreamOpener::GetInputStream, path: " + missing + "\n" +
              "File not found: " + missing + "\n" +
              "ERROR: Error attempting to create folder: " + blocked + ", Error: File exists\n" +
              "ERROR: Error attempting to create folder: " + blocked + "/sub, Error: Not a directory\n" +
              "FileStreamOpener::GetOutputStream, path: " + blocked + "/sub/x\n" +
              "File not found: " + blocked + "/sub/x\n");
    EXPECT_EQ(fileSystem->getError(), "Failed to open " + blocked + "/sub/x for output");
}

// A root is the file system's bytes, whatever its folders are called (localised Documents
// folders); a name a program gives is Latin-1 and lands as its UTF-8 form. Nothing is made
// beside the root, and an error text shows the paths as Latin-1, "?" for what lies outside.
TEST_F(SandboxTest, ARootNamedBeyondLatin1HoldsTheProgramsFilesAndOnlyThem) {
    // top is the folder made under base, folder the root below base; the shown strings are how
    // they appear in error texts, one "?" for each character outside Latin-1 (nine and four in the
    // first case, two and two in the second).
    struct Case {
        const char* top;
        const char* folder;
        const char* shownTop;  // the two in an error text
        const char* shown;
    };
    for (const Case& c : {Case{"Документы", "Документы/игра", "?????????", "?????????" "/????"},
                          Case{"文档", "文档/游戏", "??", "??" "/??"}}) {
        SCOPED_TRACE(c.folder);
        const std::string folder = base + "/" + c.folder;
        fs::create_directories(folder);
        resolver->root = folder + "/";
        // Lists only the names directly under base, to show nothing is made beside the root.
        auto entries = [&] {
            std::set<std::string> names;
            for (const auto& entry : fs::directory_iterator(base)) names.insert(entry.path().filename().string());
            return names;
        };
        const std::set<std::string> before = entries();

        // The program's name is Latin-1 bytes; readFile uses the UTF-8 literal to show the file on
        // disk is named by its UTF-8 form.
        std::unique_ptr<std::ostream> out = fileSystem->openForOutput("caf\xe9/\xe9t\xe9.txt");  // "café/été.txt"
        ASSERT_NE(out, nullptr);
        *out << "summer";
        out.reset();
        EXPECT_EQ(readFile(folder + "/café/été.txt"), "summer");
        std::string resolved;
        // A backslash separates Latin-1 names too, and the resolved path comes back entirely in
        // UTF-8.
        EXPECT_TRUE(resolver->resolve("caf\xe9\\\xe9t\xe9.txt", resolved, nullptr));
        EXPECT_EQ(resolved, folder + "/café/été.txt");
        std::unique_ptr<std::istream> in = fileSystem->openForInput("caf\xe9/\xe9t\xe9.txt");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(readAll(*in), "summer");

        EXPECT_EQ(fileSystem->openForOutput("../escape.txt"), nullptr);
        // base is ASCII and is shown as it is; only the root's own characters become "?".
        EXPECT_EQ(fileSystem->getError(), "Path '" + base + "/" + c.shownTop + "/escape.txt' is not in a sub-folder of '" +
                                              base + "/" + c.shown + "/'");
        EXPECT_EQ(fileSystem->openForInput("missing.txt"), nullptr);
        EXPECT_EQ(fileSystem->getError(), "Failed to open " + base + "/" + c.shown + "/missing.txt for input");

        EXPECT_EQ(entries(), before);
        const std::string name = fs::path(folder).filename().string();
        EXPECT_EQ(listTree(base + "/" + c.top), (std::set<std::string>{name, name + "/café", name + "/café/été.txt"}));
        // Removed so the second case starts with a base listing free of the first case's folders.
        fs::remove_all(base + "/" + c.top);
    }
}

// Leading backslashes are dropped ("\\\\server\\share" becomes "server/share", relative), a
// backslash before "/" leaves an absolute path, and "C:\\x" stays relative as "C:/x".
TEST(LinuxPathRoutinesTest, SeparatorsAndRelativePaths) {
    LinuxPathRoutines routines;
    const struct {
        const char* path;
        const char* normalised;
        bool relative;
    } cases[] = {
        {"a/b", "a/b", true},
        {"a\\b\\c.txt", "a/b/c.txt", true},
        {"\\x", "x", true},
        {"\\\\server\\share", "server/share", true},
        {"\\", "", true},
        {"", "", true},
        {"/home/u", "/home/u", false},
        {"\\/etc/passwd", "/etc/passwd", false},
        {"C:\\x", "C:/x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string normalised = routines.normaliseSeparators(c.path);
        EXPECT_EQ(normalised, c.normalised);
        EXPECT_EQ(routines.isRelativePath(normalised), c.relative);
    }
    EXPECT_EQ(routines.separator(), '/');
    EXPECT_TRUE(routines.namesEqual("Game", "Game"));
    // Case-sensitive names, the same rule that refuses "{base}/game" in the table.
    EXPECT_FALSE(routines.namesEqual("Game", "game"));
}

}  // namespace

// Source file bytes to the engine's lines: line ends, encodings, and the disk provider.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/diskfileserver.h"
#include "compiler/sourcetext.h"

namespace fs = std::filesystem;

TEST(SourceText, LineEnds) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\nb\n", {"a", "b", ""}},      // a final line end gives a final empty line
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\rb\r", {"a", "b", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},       // LF then CR: two line ends
        {"a", {"a"}},
        {"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitSourceLines(c.text), c.lines) << c.text;
}

TEST(SourceText, DecodesAsTheEditorDoes) {
    struct Case {
        std::string bytes, latin1;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},              // UTF-8
        {"\xEF\xBB\xBFprint 1", "print 1"},      // byte-order mark skipped
        {"caf\xE9", "caf\xE9"},                  // not UTF-8: taken as Latin-1
        {"\xEF\xBB\xBF" "caf\xE9", "\xEF\xBB\xBF" "caf\xE9"},
        {"\xE2\x82\xAC 5", "? 5"},               // outside Latin-1
        {"\xF0\x9F\x98\x80!", "?!"},
        {"\xC0\xAF", "\xC0\xAF"},                // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xED\xA0\x80"},        // nor is a surrogate
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeSourceText(c.bytes), c.latin1) << c.bytes;
}

TEST(SourceText, DiskFilesGiveTheSameLinesForEveryLineEnd) {
    char pattern[] = "/tmp/vornic-source-XXXXXX";
    fs::path root = mkdtemp(pattern);
    const std::string program[] = {"dim s$", "s$ = \"caf\xC3\xA9\"", "printr s$"};
    const char* ends[] = {"\n", "\r\n", "\r"};
    std::string longLine(100000, 'x');  // far beyond any old line limit
    std::vector<std::vector<std::string>> results;
    for (const char* end : ends) {
        fs::path path = root / "p.vrnm";
        {
            std::ofstream f(path, std::ios::binary);
            for (const auto& line : program) f << line << end;
            f << longLine << end;
        }
        ISourceFile* file = DiskFileServer().openSourceFile(path.string());
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        while (!file->eof()) {
            EXPECT_EQ(file->lineNumber(), int32_t(lines.size()));
            lines.push_back(file->getNextLine());
        }
        EXPECT_EQ(file->getNextLine(), "");
        file->release();
        results.push_back(lines);
    }
    const std::vector<std::string> expected{"dim s$", "s$ = \"caf\xE9\"", "printr s$", longLine, ""};
    for (const auto& lines : results) EXPECT_EQ(lines, expected);
    fs::remove_all(root);
}

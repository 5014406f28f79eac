// Source file bytes to the engine's lines: line ends, encodings, which files are read at all,
// and the disk provider.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/comppreprocessor.h"
#include "compiler/diskfileserver.h"
#include "compiler/linessourcefile.h"
#include "compiler/sourcetext.h"

namespace fs = std::filesystem;

// CR, LF and CRLF each end one line. A CRLF pair counts once, but LF followed by CR counts twice,
// and the result always has one more entry than there are line ends.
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

// decodeSourceText returns Latin-1 bytes. Valid UTF-8 is decoded, input that is not valid UTF-8 is
// kept byte for byte, and characters above Latin-1 become '?'. A byte-order mark is dropped only
// when the rest decodes as UTF-8, as the fourth case shows.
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
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/vornic-source-XXXXXX";
    fs::path root = mkdtemp(pattern);
    const std::string program[] = {"dim s$", "s$ = \"caf\xC3\xA9\"", "printr s$"};
    const char* ends[] = {"\n", "\r\n", "\r"};
    std::string longLine(100000, 'x');  // far beyond any old line limit
    std::vector<std::vector<std::string>> results;
    // The same program is written with LF, CRLF and CR line ends, and all three must read back
    // identically.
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
            // lineNumber is the zero-based count of lines returned so far, checked before each
            // read.
            EXPECT_EQ(file->lineNumber(), int32_t(lines.size()));
            lines.push_back(file->getNextLine());
        }
        // Reading past the end yields an empty line rather than failing.
        EXPECT_EQ(file->getNextLine(), "");
        // The file is handed back through release, not deleted here.
        file->release();
        results.push_back(lines);
    }
    // The UTF-8 line comes back as Latin-1, the long line is intact, and the final line end adds
    // an empty line.
    const std::vector<std::string> expected{"dim s$", "s$ = \"caf\xE9\"", "printr s$", longLine, ""};
    for (const auto& lines : results) EXPECT_EQ(lines, expected);
    fs::remove_all(root);
}

namespace {

enum class Form { Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Code points in one of the marked Unicode forms, the mark first.
std::string encoded(const std::vector<uint32_t>& codes, Form form) {
    std::string out;
    auto put = [&](uint32_t unit, int bytes, bool little) {
        for (int i = 0; i < bytes; ++i) {
            int shift = little ? 8 * i : 8 * (bytes - 1 - i);
            out += char((unit >> shift) & 0xFF);
        }
    };
    bool little = form == Form::Utf16LE || form == Form::Utf32LE;
    bool wide = form == Form::Utf32LE || form == Form::Utf32BE;
    std::vector<uint32_t> all{0xFEFF};
    all.insert(all.end(), codes.begin(), codes.end());
    for (uint32_t code : all) {
        if (wide) {
            put(code, 4, little);
        } else if (code >= 0x10000 && code <= 0x10FFFF) {
            put(0xD800 + ((code - 0x10000) >> 10), 2, little);
            put(0xDC00 + ((code - 0x10000) & 0x3FF), 2, little);
        } else {
            // Code points below 0x10000 are written as one 16-bit unit.
            put(code, 2, little);
        }
    }
    return out;
}

// For ASCII text each byte is its own code point.
std::vector<uint32_t> codesOf(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

const Form allForms[] = {Form::Utf16LE, Form::Utf16BE, Form::Utf32LE, Form::Utf32BE};

}  // namespace

// For each of the four marked forms, decodeSourceText gives Latin-1 and decodeSourceTextUtf8 gives
// UTF-8. Only the Latin-1 result turns characters above 0xFF into '?'. A file holding only the
// mark decodes to empty text.
TEST(SourceText, UnicodeFilesWithAByteOrderMarkAreDecoded) {
    struct Case {
        std::vector<uint32_t> codes;
        std::string latin1, utf8;
    } cases[] = {
        {codesOf("printr 1\r\nprintr 2"), "printr 1\r\nprintr 2", "printr 1\r\nprintr 2"},
        {{'c', 'a', 'f', 0xE9}, "caf\xE9", "caf\xC3\xA9"},
        {{0x20AC, ' ', '5'}, "? 5", "\xE2\x82\xAC 5"},
        {{0x1F600, '!'}, "?!", "\xF0\x9F\x98\x80!"},  // a surrogate pair in UTF-16
        {{}, "", ""},
    };
    for (Form form : allForms) {
        for (const auto& c : cases) {
            std::string bytes = encoded(c.codes, form);
            EXPECT_EQ(decodeSourceText(bytes), c.latin1) << int(form) << " " << c.utf8;
            EXPECT_EQ(decodeSourceTextUtf8(bytes), c.utf8) << int(form) << " " << c.utf8;
        }
    }
    // What does not decode becomes U+FFFD (Latin-1 '?'), and the rest of the file stays.
    struct Broken {
        std::string bytes, utf8;
    } broken[] = {
        {std::string("\xFF\xFE" "a\0\0\xD8" "b\0", 8), "a\xEF\xBF\xBD" "b"},   // lone high surrogate
        {std::string("\xFE\xFF\xDC\0\0a", 6), "\xEF\xBF\xBD" "a"},             // lone low surrogate
        {std::string("\xFF\xFE" "a\0b", 5), "a\xEF\xBF\xBD"},                  // cut-off last unit
        {std::string("\0\0\xFE\xFF\0\x11\0\0\0\0\0a", 12), "\xEF\xBF\xBD" "a"}, // beyond U+10FFFF
    };
    // The broken inputs are built with an explicit length because they hold NUL bytes, which would
    // end a C string early.
    for (const auto& b : broken) EXPECT_EQ(decodeSourceTextUtf8(b.bytes), b.utf8);
    // The editor's form of the other rules.
    EXPECT_EQ(decodeSourceTextUtf8("\xEF\xBB\xBF" "caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(decodeSourceTextUtf8("caf\xE9"), "caf\xC3\xA9");
}

// Each marked form, with mixed LF and CRLF ends, reads back through DiskFileServer as the Latin-1
// lines decodeSourceText would give, with a final empty line.
TEST(SourceText, UnicodeDiskFilesGiveTheLinesOfTheirUtf8Form) {
    char pattern[] = "/tmp/vornic-source-XXXXXX";
    fs::path root = mkdtemp(pattern);
    const std::vector<uint32_t> program = {'d', 'i', 'm', ' ', 's', '$', '\n', 's', '$', ' ', '=', ' ',
                                           '"', 'c', 'a', 'f', 0xE9, '"', '\r', '\n'};
    for (Form form : allForms) {
        fs::path path = root / "p.inc";
        {
            std::ofstream f(path, std::ios::binary);
            f << encoded(program, form);
        }
        ISourceFile* file = DiskFileServer().openSourceFile(path.string());
        ASSERT_NE(file, nullptr) << int(form);
        std::vector<std::string> lines;
        while (!file->eof()) lines.push_back(file->getNextLine());
        file->release();
        EXPECT_EQ(lines, (std::vector<std::string>{"dim s$", "s$ = \"caf\xE9\"", ""})) << int(form);
    }
    fs::remove_all(root);
}

TEST(SourceText, OnlyRegularFilesWithinTheLimitAndWithoutNulAreRead) {
    char pattern[] = "/tmp/vornic-source-XXXXXX";
    fs::path root = mkdtemp(pattern);
    // A FIFO with no writer.
    ASSERT_EQ(mkfifo((root / "pipe.inc").c_str(), 0600), 0);
    fs::create_directory(root / "folder.inc");
    {
        std::ofstream(root / "nul.inc", std::ios::binary) << std::string("printr 1\n\0printr 2\n", 20);
        // nul16 holds a zero code unit and is refused. ok16 holds zero bytes inside units but no
        // zero unit, so it is read.
        std::ofstream(root / "nul16.inc", std::ios::binary) << encoded({'a', 0, 'b'}, Form::Utf16LE);
        std::ofstream(root / "ok16.inc", std::ios::binary) << encoded({0x100, 'a'}, Form::Utf16BE);
    }
    // Sparse: one byte past the limit costs no disk space, and it is never read.
    fs::resize_file((std::ofstream(root / "big.inc"), root / "big.inc"), maxSourceFileBytes + 1);
    const std::string regular = "Not a regular file";
    const std::string large = "Larger than 128 MB, the limit for program files";
    const std::string binary = "Holds NUL characters: a binary file, not a program text";
    struct Case {
        fs::path path;
        SourceFileRead::Status status;
        std::string reason;
    } cases[] = {
        {root / "pipe.inc", SourceFileRead::Refused, regular},  // would block an open for good
        {"/dev/zero", SourceFileRead::Refused, regular},        // would never end
        {root / "folder.inc", SourceFileRead::Refused, regular},
        {root / "big.inc", SourceFileRead::Refused, large},
        {root / "nul.inc", SourceFileRead::Refused, binary},
        {root / "nul16.inc", SourceFileRead::Refused, binary},
        {root / "absent.inc", SourceFileRead::Missing, "No such file or directory"},
        {root / "nul.inc" / "x.inc", SourceFileRead::Refused, "Not a directory"},
        {root / "ok16.inc", SourceFileRead::Read, ""},  // zero bytes, but no zero unit
    };
    for (const auto& c : cases) {
        // readSourceFile and openSourceFile must agree: a file object is returned only when the
        // status is Read.
        SourceFileRead read = readSourceFile(c.path.string());
        EXPECT_EQ(read.status, c.status) << c.path;
        EXPECT_EQ(read.reason, c.reason) << c.path;
        ISourceFile* file = DiskFileServer().openSourceFile(c.path.string());
        EXPECT_EQ(file != nullptr, c.status == SourceFileRead::Read) << c.path;
        if (file) file->release();
    }

    // The same refusal at an include line: the compiler's own message.
    fs::path saved = fs::current_path();
    // Changing the working directory lets the bare include names resolve inside root. It is
    // restored afterwards.
    fs::current_path(root);
    for (const char* name : {"pipe.inc", "big.inc", "nul.inc"}) {
        std::vector<std::unique_ptr<ISourceFileServer>> servers;
        servers.push_back(std::make_unique<DiskFileServer>());
        compPreprocessor preprocessor(std::move(servers));
        std::vector<std::string> out;
        auto* main = new LinesSourceFile("main.vrnm", {"printr 0", std::string("include ") + name});
        // The include is the second line, so errorLine 1 is a zero-based index.
        EXPECT_FALSE(preprocessor.Preprocess(main, out));
        EXPECT_EQ(preprocessor.errorText, std::string("Unable to open file: ") + name);
        EXPECT_EQ(preprocessor.errorLine, 1);
    }
    fs::current_path(saved);
    fs::remove_all(root);
}

// readRegularFile with limit n reads a file of exactly n bytes. At n+1 bytes it returns TooLarge
// with no bytes, and the stamp of a read file equals fileStamp's.
TEST(SourceText, TheSizeLimitHoldsAtItsValueAndFailsOnePast) {
    char pattern[] = "/tmp/vornic-source-XXXXXX";
    fs::path root = mkdtemp(pattern);
    std::ofstream(root / "ten", std::ios::binary) << "0123456789";
    platform::FileRead at = platform::readRegularFile((root / "ten").string(), 10);
    EXPECT_EQ(at.status, platform::FileReadStatus::Read);
    EXPECT_EQ(at.bytes, "0123456789");
    EXPECT_TRUE(at.stamp.exists);
    EXPECT_EQ(at.stamp.size, 10);
    EXPECT_EQ(at.stamp, platform::fileStamp((root / "ten").string()));
    platform::FileRead past = platform::readRegularFile((root / "ten").string(), 9);
    EXPECT_EQ(past.status, platform::FileReadStatus::TooLarge);
    EXPECT_TRUE(past.bytes.empty());
    EXPECT_FALSE(platform::fileStamp((root / "absent").string()).exists);
    fs::remove_all(root);
}

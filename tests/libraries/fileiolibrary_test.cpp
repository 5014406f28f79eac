// The file library without a window: its registration table, streams that fail other than at
// the end of the file, and files still open when a program ends.
#include "libraries/fileiolibrary/fileiolibrary.h"

#include "host/filepathresolver.h"
#include "host/filestreamopener.h"
#include "host/filesystem.h"
#include "platform/linuxpathroutines.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <streambuf>
#include <unistd.h>

namespace {

// A disk that fails under the stream: every read throws, every write is refused.
struct BrokenBuffer final : std::streambuf {
    // Any read that needs more data throws instead of reporting the end, and every byte written is
    // refused by returning eof.
    int_type underflow() override { throw std::runtime_error("the disk went away"); }
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// Opening always succeeds, so a test gets valid handles and the failures come only on reading and
// writing.
struct BrokenStreams final : IFileSystem {
    struct In final : std::istream {
        BrokenBuffer buffer;
        // The base is built before the buffer member exists, so it starts with no buffer and the
        // member is attached once constructed.
        In() : std::istream(nullptr) { rdbuf(&buffer); }
    };
    struct Out final : std::ostream {
        BrokenBuffer buffer;
        Out() : std::ostream(nullptr) { rdbuf(&buffer); }
    };
    std::unique_ptr<std::istream> openForInput(std::string) override { return std::make_unique<In>(); }
    std::unique_ptr<std::ostream> openForOutput(std::string) override { return std::make_unique<Out>(); }
    std::string getError() override { return ""; }
};

TEST(FileIOLibrary, RegistersEveryFunctionInOrder) {
    FileIOLibrary lib(std::make_shared<BrokenStreams>());
    LibraryHarness h{{&lib}};
    // The order is the registration order, so a new function goes into this list at the place
    // where the library registers it.
    const std::vector<std::string> expected = {
        "openfileread(s)->i timeshare", "openfilewrite(s)->i timeshare", "closefile(i) timeshare",
        "fileerror()->s", "setbigendian(i,i)", "endoffile(i)->i timeshare",
        "writechar(i,s) timeshare", "writestring(i,s) timeshare", "writeline(i,s) timeshare",
        "writebyte(i,i) timeshare", "writeword(i,i) timeshare", "writeint(i,i) timeshare",
        "writefloat(i,r) timeshare", "writedouble(i,r) timeshare", "readchar(i)->s timeshare",
        "readline(i)->s timeshare", "readbyte(i)->i timeshare", "readword(i)->i timeshare",
        "readint(i)->i timeshare", "readfloat(i)->r timeshare", "readdouble(i)->r timeshare",
        "seek(i,i) timeshare"};
    EXPECT_EQ(describeFunctions(*h.manager.libraries[0]), expected);
}

TEST(FileIOLibrary, AStreamThatFailsOtherThanAtTheEndIsAnErrorThatStays) {
    FileIOLibrary lib(std::make_shared<BrokenStreams>());
    LibraryHarness h{{&lib}};
    ASSERT_TRUE(h.startProgram());
    const int in = h.call(0, "openfileread", {S("in.bin")}).i;
    const int out = h.call(0, "openfilewrite", {S("out.bin")}).i;
    ASSERT_GT(in, 0);
    ASSERT_GT(out, 0);
    struct Case {
        const char* function;
        std::vector<Arg> args;
        const char* error;
    };
    // The cases run in order on the same two handles; endoffile and writestring leave fileerror
    // empty right after a case that set it, so each call replaces the last call's error.
    const Case cases[] = {
        {"readint", {I(in)}, "Error reading from file"},
        {"readline", {I(in)}, "Error reading from file"},
        {"readchar", {I(in)}, "Error reading from file"},
        {"endoffile", {I(in)}, ""},   // a failed read is no end of the file
        {"seek", {I(in), I(0)}, "Error reading from file"},
        {"writeint", {I(out), I(7)}, "Error writing to file"},
        {"writeline", {I(out), S("")}, "Error writing to file"},
        {"writechar", {I(out), S("abc")}, "Error writing to file"},
        {"seek", {I(out), I(0)}, "Error writing to file"},
        {"writestring", {I(out), S("")}, ""},   // nothing to write, so nothing to fail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        CallResult r = h.call(0, c.function, c.args);
        ASSERT_TRUE(r.found);
        // A broken stream is reported only through fileerror, never as a failure of the call.
        EXPECT_FALSE(r.error);   // never a function error
        EXPECT_EQ(h.call(0, "fileerror", {}).s, c.error);
    }
    // After the failures, reads still give zero values: 0 for a number and an empty line.
    EXPECT_EQ(h.call(0, "readbyte", {I(in)}).i, 0);
    EXPECT_EQ(h.call(0, "readline", {I(in)}).s, "");
    h.endProgram();
}

class SandboxedFiles : public ::testing::Test {
protected:
    // Each test gets a new folder as the root that the file library's paths resolve against.
    void SetUp() override {
        char pattern[] = "/tmp/vornic-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        auto resolver = std::make_shared<FilePathResolver>(std::make_shared<LinuxPathRoutines>(), root);
        lib = std::make_unique<FileIOLibrary>(std::make_shared<FileSystem>(
            resolver, std::make_shared<FileStreamOpener>(), std::make_shared<LinuxPathCreationRoutines>()));
        h = std::make_unique<LibraryHarness>(std::vector<IDLL_Vornic_Plugin*>{lib.get()});
    }
    void TearDown() override {
        // The harness and the library go before the folder is removed, so files they still hold
        // are released first.
        h.reset();
        lib.reset();
        std::system(("rm -rf '" + root + "'").c_str());
    }

    std::string contents(const std::string& name) {
        // Read as binary so the line end's "\r\n" arrives as two bytes; a missing file gives an
        // empty string.
        std::ifstream in(root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string root;
    std::unique_ptr<FileIOLibrary> lib;
    std::unique_ptr<LibraryHarness> h;
};

TEST_F(SandboxedFiles, AFileLeftOpenIsCompleteWhenTheProgramEndsAndItsHandleGoes) {
    ASSERT_TRUE(h->startProgram());
    const int file = h->call(0, "openfilewrite", {S("left/open.txt")}).i;
    // The first file a program opens gets handle 1.
    ASSERT_EQ(file, 1);
    h->call(0, "writeline", {I(file), S("kept")});
    // Without setbigendian the int is written low byte first: 0x41424344 gives the bytes 0x44,
    // 0x43, 0x42, 0x41, which read "DCBA".
    h->call(0, "writeint", {I(file), I(0x41424344)});
    // Opening a missing file leaves an error that the next program must not see.
    h->call(0, "openfileread", {S("missing")});
    h->endProgram();
    // The file is complete though never closed, and its folder "left" was created by opening it.
    EXPECT_EQ(contents("left/open.txt"), "kept\r\nDCBA");

    // The next program starts without the old error and without the old handle.
    ASSERT_TRUE(h->startProgram());
    EXPECT_EQ(h->call(0, "fileerror", {}).s, "");
    // Handle 1 from the last program is refused, and the file keeps its contents.
    h->call(0, "writeint", {I(file), I(1)});
    EXPECT_EQ(h->call(0, "fileerror", {}).s, "Invalid file handle");
    h->endProgram();
    EXPECT_EQ(contents("left/open.txt"), "kept\r\nDCBA");
}

}  // namespace

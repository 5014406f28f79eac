// Writing a file over through a new file and a rename: the old bytes or the new, never a
// cut; modes, owners and links kept; anything but a regular file refused before it is opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/linuxfilewrite.h"
#include "tests/writefailures.h"

namespace {

using platform::FileWriteStatus;

class FileWriteTest : public testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        char name[] = "/tmp/vornic-filewrite-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { (void)!std::system(("rm -rf '" + folder + "'").c_str()); }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    void make(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        chmod(path(name).c_str(), mode);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct stat info(const std::string& name, bool follow = true) const {
        struct stat st {};
        if (follow) stat(path(name).c_str(), &st);
        else lstat(path(name).c_str(), &st);
        return st;
    }
    // The folder's entries, hidden ones too: what a write left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    platform::FileWrite write(const std::string& name, const std::string& bytes, unsigned mode = 0666) const {
        return platform::writeFileReplacing(path(name), bytes.data(), bytes.size(), mode);
    }
};

TEST_F(FileWriteTest, ReplacesTheBytesAndKeepsTheMode) {
    for (mode_t mode : {0600, 0640, 0604, 0755, 0660}) {
        SCOPED_TRACE(mode);
        make("a.vrnm", std::string(5000, 'o'), mode);
        ASSERT_TRUE(write("a.vrnm", "new").written());
        EXPECT_EQ(read("a.vrnm"), "new");
        EXPECT_EQ(info("a.vrnm").st_mode & 07777, mode);
    }
    // A new file takes the mode asked for, less the umask.
    mode_t mask = umask(022);
    ASSERT_TRUE(write("script.sh", "#!/bin/sh\n", 0700).written());
    ASSERT_TRUE(write("plain.txt", "text").written());
    umask(mask);
    EXPECT_EQ(info("script.sh").st_mode & 07777, 0700u);
    EXPECT_EQ(info("plain.txt").st_mode & 07777, 0644u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.vrnm", "plain.txt", "script.sh"}));
}

TEST_F(FileWriteTest, ALinkStaysALinkAndItsTargetGetsTheBytes) {
    mkdir(path("real").c_str(), 0755);
    make("real/prog.vrnm", "old", 0640);
    symlink("real/prog.vrnm", path("relative.vrnm").c_str());
    symlink(path("relative.vrnm").c_str(), path("chain.vrnm").c_str());  // absolute, to a link
    for (const char* link : {"relative.vrnm", "chain.vrnm"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(write(link, link).written());
        EXPECT_TRUE(S_ISLNK(info(link, false).st_mode));
        EXPECT_EQ(read("real/prog.vrnm"), link);
        EXPECT_EQ(info("real/prog.vrnm").st_mode & 07777, 0640u);
    }
    // A link to nothing yet makes its target.
    symlink("real/new.vrnm", path("dangling.vrnm").c_str());
    ASSERT_TRUE(write("dangling.vrnm", "made").written());
    EXPECT_TRUE(S_ISLNK(info("dangling.vrnm", false).st_mode));
    EXPECT_EQ(read("real/new.vrnm"), "made");
    // A loop of links is refused with the system's reason.
    symlink("loop2", path("loop1").c_str());
    symlink("loop1", path("loop2").c_str());
    platform::FileWrite loop = write("loop1", "x");
    EXPECT_EQ(loop.status, FileWriteStatus::NotCreated);
    EXPECT_EQ(loop.reason, "Too many levels of symbolic links");
}

// The saved name gets the new bytes; another hard link of the old file keeps the old ones.
TEST_F(FileWriteTest, AnotherHardLinkKeepsTheOldBytes) {
    make("prog.vrnm", "old");
    ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    ASSERT_TRUE(write("prog.vrnm", "new").written());
    EXPECT_EQ(read("prog.vrnm"), "new");
    EXPECT_EQ(read("other.vrnm"), "old");
    EXPECT_EQ(info("other.vrnm").st_nlink, 1u);
}

TEST_F(FileWriteTest, AnOwnerAndGroupOfSomeoneElseAreKeptWhereTheSystemLetsUs) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    make("theirs.vrnm", "old", 0664);
    ASSERT_EQ(chown(path("theirs.vrnm").c_str(), 1234, 2345), 0);
    ASSERT_TRUE(write("theirs.vrnm", "new").written());
    EXPECT_EQ(info("theirs.vrnm").st_uid, 1234u);
    EXPECT_EQ(info("theirs.vrnm").st_gid, 2345u);
    EXPECT_EQ(info("theirs.vrnm").st_mode & 07777, 0664u);
}

// The disk fills up part way: the old file stays whole and the new one is gone.
TEST_F(FileWriteTest, AWriteThatFailsPartWayLeavesTheOldFileAndSaysWhy) {
    const std::string old(3000, 'o');
    make("prog.vrnm", old);
    platform::FileWrite failed;
    {
        FileSizeLimit limit(8192);
        failed = write("prog.vrnm", std::string(20017, 'n'));
    }
    EXPECT_EQ(failed.status, FileWriteStatus::NotWritten);
    EXPECT_EQ(failed.reason, "File too large");
    EXPECT_EQ(read("prog.vrnm"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"prog.vrnm"});

    // The reason of a folder that takes no new file, and of one that is missing.
    platform::FileWrite missing = write("no/such/folder/x.vrnm", "x");
    EXPECT_EQ(missing.status, FileWriteStatus::NotCreated);
    EXPECT_EQ(missing.reason, "No such file or directory");
    platform::FileWrite throughFile = write("prog.vrnm/x.vrnm", "x");
    EXPECT_EQ(throughFile.reason, "Not a directory");
    if (geteuid() != 0) {  // root writes into any folder and over any file
        mkdir(path("locked").c_str(), 0555);
        EXPECT_EQ(write("locked/x.vrnm", "x").reason, "Permission denied");
        // Though its folder would take the new file, a file made read-only stays as it is.
        make("readonly.vrnm", "kept", 0444);
        EXPECT_EQ(write("readonly.vrnm", "x").reason, "Permission denied");
        EXPECT_EQ(read("readonly.vrnm"), "kept");
    }
}

// Each is refused at once and left as it was; the held FIFO's reader keeps a faulty writer
// from hanging the test.
TEST_F(FileWriteTest, WhatIsNotARegularFileIsRefusedBeforeItIsOpened) {
    HeldFifo fifo(path("fifo.vrnm"));
    ASSERT_TRUE(fifo.ready());
    mkdir(path("folder.vrnm").c_str(), 0755);
    const std::string socketPath = path("socket.vrnm");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    symlink("fifo.vrnm", path("link-to-fifo.vrnm").c_str());
    for (const std::string& target : {fifo.path, path("folder.vrnm"), socketPath, std::string("/dev/null"),
                                      std::string("/dev/full"), path("link-to-fifo.vrnm")}) {
        SCOPED_TRACE(target);
        platform::FileWrite refused = platform::writeFileReplacing(target, "x", 1);
        EXPECT_EQ(refused.status, FileWriteStatus::NotCreated);
        EXPECT_EQ(refused.reason, "Not a regular file");
    }
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");
    EXPECT_TRUE(S_ISDIR(info("folder.vrnm").st_mode));
    EXPECT_TRUE(S_ISSOCK(info("socket.vrnm").st_mode));
    close(sock);
}

TEST_F(FileWriteTest, ANameNearTheLimitIsWrittenAndOnePastItGivesTheReason) {
    const std::string longest(255, 'n');
    ASSERT_TRUE(write(longest, "fits").written());
    EXPECT_EQ(read(longest), "fits");
    ASSERT_TRUE(write(longest, "again").written());
    EXPECT_EQ(read(longest), "again");
    EXPECT_EQ(write(longest + "x", "x").reason, "File name too long");
}

TEST_F(FileWriteTest, ACopyStreamsTheBytesWithTheSourcesModeAndFailsLikeAWrite) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += char('a' + i % 26);
    make("tool.sh", big, 0755);
    ASSERT_TRUE(platform::copyFileReplacing(path("tool.sh"), path("copy.sh")).written());
    EXPECT_EQ(read("copy.sh"), big);
    EXPECT_EQ(info("copy.sh").st_mode & 0111, 0111u);

    HeldFifo fifo(path("fifo"));
    ASSERT_TRUE(fifo.ready());
    struct Case {
        std::string source, destination;
        FileWriteStatus status;
        const char* reason;
    } cases[] = {
        {path("missing"), path("x"), FileWriteStatus::SourceNotRead, "No such file or directory"},
        {fifo.path, path("x"), FileWriteStatus::SourceNotRead, "Not a regular file"},
        {path("tool.sh"), fifo.path, FileWriteStatus::NotCreated, "Not a regular file"},
    };
    for (const Case& c : cases) {
        platform::FileWrite copy = platform::copyFileReplacing(c.source, c.destination);
        EXPECT_EQ(copy.status, c.status) << c.source << " => " << c.destination;
        EXPECT_EQ(copy.reason, c.reason) << c.source << " => " << c.destination;
    }
    make("copy.sh", "old copy");
    platform::FileWrite cut;
    {
        FileSizeLimit limit(65536);
        cut = platform::copyFileReplacing(path("tool.sh"), path("copy.sh"));
    }
    EXPECT_EQ(cut.status, FileWriteStatus::NotWritten);
    EXPECT_EQ(cut.reason, "File too large");
    EXPECT_EQ(read("copy.sh"), "old copy");
}

}  // namespace

// Writing a file over, by a rename or in place with a backup: the old bytes or the new, never
// a cut; modes, owners and links kept; anything but a regular file refused before it is
// opened; nothing left behind by a failed or killed save but a backup that holds the old bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "platform/linuxbackupnames.h"
#include "platform/linuxinplacewrite.h"
#include "platform/linuxsidefiles.h"
#include "tests/base/diskprobe.h"
#include "tests/base/filewritefixture.h"
#include "tests/restrictedchild.h"
#include "tests/writefailures.h"

namespace {

using platform::FileWriteStatus;
using platform::nameOf;

class FileWriteTest : public FileWriteFixture {
protected:
    // A backup's name in the cache folder, which a file with a second link keeps its backups in.
    std::string cachedBackup(const std::string& name, const char* mark = ".vornic-backup") const {
        return cached(platform::backedUpFile(path(name)).identity + mark);
    }
    static mode_t modeOf(const std::string& absolute) {
        struct stat st {};
        stat(absolute.c_str(), &st);
        return st.st_mode & 07777;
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

// A file with other hard links is written in place: every name shows the new bytes, and the
// backup it needed is gone again.
TEST_F(FileWriteTest, EveryHardLinkShowsTheNewBytes) {
    make("prog.vrnm", std::string(5000, 'o'), 0640);
    ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    const ino_t inode = info("prog.vrnm").st_ino;
    for (const std::string& bytes : {std::string("shorter"), std::string(9000, 'l')}) {
        ASSERT_TRUE(write("prog.vrnm", bytes).written());
        EXPECT_EQ(read("prog.vrnm"), bytes);
        EXPECT_EQ(read("other.vrnm"), bytes);
        EXPECT_EQ(info("other.vrnm").st_nlink, 2u);
        EXPECT_EQ(info("prog.vrnm").st_ino, inode);
        EXPECT_EQ(info("prog.vrnm").st_mode & 07777, 0640u);
        EXPECT_EQ(entries(), (std::vector<std::string>{"other.vrnm", "prog.vrnm"}));
    }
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

// The disk fills up part way, by the rename (a file of its own) and in place (a file with a
// second link): the old bytes and their time stay under every name (so the file does not look
// changed by another program), the reason is the system's, and neither the new file nor the
// backup is left.
TEST_F(FileWriteTest, AWriteThatFailsPartWayLeavesTheOldFileAndSaysWhy) {
    const std::string old(3000, 'o');
    struct Case {
        const char* path;
        bool linked;
    } cases[] = {{"by a rename", false}, {"in place", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        make("prog.vrnm", old);
        if (c.linked) {
            ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
        }
        const timespec time = {1000000000, 123456789};
        const timespec times[2] = {time, time};
        ASSERT_EQ(utimensat(AT_FDCWD, path("prog.vrnm").c_str(), times, 0), 0);
        platform::FileWrite failed;
        {
            FileSizeLimit limit(8192);
            failed = write("prog.vrnm", std::string(20017, 'n'));
        }
        EXPECT_EQ(failed.status, FileWriteStatus::NotWritten);
        EXPECT_EQ(failed.reason, "File too large");
        EXPECT_EQ(read("prog.vrnm"), old);
        EXPECT_EQ(info("prog.vrnm").st_mtim.tv_sec, time.tv_sec);
        EXPECT_EQ(info("prog.vrnm").st_mtim.tv_nsec, time.tv_nsec);
        const std::vector<std::string> left =
            c.linked ? std::vector<std::string>{"other.vrnm", "prog.vrnm"} : std::vector<std::string>{"prog.vrnm"};
        if (c.linked) {
            EXPECT_EQ(read("other.vrnm"), old);
        }
        EXPECT_EQ(entries(), left);
        unlink(path("prog.vrnm").c_str());
        unlink(path("other.vrnm").c_str());
    }

    // The reason of a folder that is missing, and of a path through a file.
    make("prog.vrnm", old);
    platform::FileWrite missing = write("no/such/folder/x.vrnm", "x");
    EXPECT_EQ(missing.status, FileWriteStatus::NotCreated);
    EXPECT_EQ(missing.reason, "No such file or directory");
    platform::FileWrite throughFile = write("prog.vrnm/x.vrnm", "x");
    EXPECT_EQ(throughFile.reason, "Not a directory");
}

// A disk that fails while the new bytes go in place and again while the old ones are put
// back: the reason names the backup, which holds the old bytes and stays.
TEST_F(FileWriteTest, WhenTheOldBytesCannotBePutBackTheReasonNamesTheBackup) {
    const std::string old(3000, 'o');
    make("prog.vrnm", old);
    ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    platform::FileWrite failed;
    {
        FailingDisk disk(path("prog.vrnm"), 1000);
        failed = write("prog.vrnm", std::string(5000, 'n'));
    }
    const std::string backup = cachedBackup("prog.vrnm");
    EXPECT_EQ(failed.status, FileWriteStatus::NotWritten);
    EXPECT_EQ(failed.reason, "Input/output error. The old file could not be put back; it is kept in " + backup);
    EXPECT_EQ(readAt(backup), old);
    EXPECT_EQ(modeOf(backup), 0600u);

    // A later save leaves that backup alone: it may hold the only whole copy.
    ASSERT_TRUE(write("prog.vrnm", "new").written());
    EXPECT_EQ(read("other.vrnm"), "new");
    EXPECT_EQ(readAt(backup), old);
    EXPECT_EQ(entries(), (std::vector<std::string>{"other.vrnm", "prog.vrnm"}));
    EXPECT_EQ(entriesOf(cacheFolder()), std::vector<std::string>{platform::backedUpFile(path("prog.vrnm")).identity +
                                                                  ".vornic-backup"});
}

// After the rename the folder is flushed, so the new name outlasts a power cut.
TEST_F(FileWriteTest, TheFolderIsFlushedAfterTheRename) {
    mkdir(path("sub").c_str(), 0755);
    make("sub/prog.vrnm", "old");
    for (const char* name : {"sub/prog.vrnm", "sub/new.vrnm"}) {
        SCOPED_TRACE(name);
        FlushedFolders::clear();
        ASSERT_TRUE(write(name, "new").written());
        EXPECT_TRUE(FlushedFolders::includes(path("sub")));
        EXPECT_FALSE(FlushedFolders::includes(folder));
    }
}

// A save killed while it writes (here by SIGXFSZ under a file-size limit) leaves its new file
// or, in place, its backup. The next save of the file removes a new file of that form that is
// the user's and that no save holds; a backup stays, since it holds the old bytes.
TEST_F(FileWriteTest, WhatAKilledSaveLeftIsRemovedByTheNextOneUnlessItIsABackup) {
    const std::string old(3000, 'o');
    auto killedSave = [&](const std::string& name) {
        pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
            const std::string bytes(20000, 'n');
            platform::writeFileReplacing(path(name), bytes.data(), bytes.size());
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    };

    make("prog.vrnm", old);
    ASSERT_TRUE(killedSave("prog.vrnm"));
    EXPECT_EQ(entries(), (std::vector<std::string>{".prog.vrnm.vornic-saving", "prog.vrnm"}));
    EXPECT_EQ(read("prog.vrnm"), old);
    ASSERT_TRUE(write("prog.vrnm", "new").written());
    EXPECT_EQ(entries(), std::vector<std::string>{"prog.vrnm"});
    EXPECT_EQ(read("prog.vrnm"), "new");

    // In place: the file is cut, and the backup holds the old bytes.
    make("linked.vrnm", old);
    ASSERT_EQ(link(path("linked.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    ASSERT_TRUE(killedSave("linked.vrnm"));
    const std::string backup = cachedBackup("linked.vrnm");
    EXPECT_EQ(readAt(backup), old);
    ASSERT_TRUE(write("linked.vrnm", "new").written());
    EXPECT_EQ(readAt(backup), old);
    EXPECT_EQ(read("other.vrnm"), "new");
}

// In place, step by step: the old text reaches the disk under a name that says it is not
// whole, takes the backup's name, and that name reaches the disk, all before the file is
// touched; the new bytes reach the disk before the old tail goes; the backup goes last. A
// power cut between any two steps leaves the old text or the new whole, in the file or in a
// file named as a backup. A file with a second link keeps its backup in the cache folder,
// named for the file.
TEST_F(FileWriteTest, InPlaceEachStepIsOnTheDiskBeforeTheNextBegins) {
    make("prog.vrnm", std::string(3000, 'o'));
    ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    const std::string backup = "cache/" + platform::backedUpFile(path("prog.vrnm")).identity + ".vornic-backup";
    std::vector<std::string> steps;
    {
        DiskSteps recorder(folder, cacheFolder());
        ASSERT_TRUE(write("prog.vrnm", std::string(2000, 'n')).written());
        steps = recorder.steps();
    }
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "write " + backup + "-incomplete",
                         "fsync " + backup + "-incomplete",
                         "rename " + backup + "-incomplete " + backup,
                         "fsync cache",
                         "write prog.vrnm",
                         "fsync prog.vrnm",
                         "truncate prog.vrnm",
                         "fsync prog.vrnm",
                         "unlink " + backup,
                     }));
}

// A save in place killed at a chosen point (SIGXFSZ past a file-size limit): during the
// backup's own copy it leaves only the incomplete copy, never taken for a backup, and the
// file as it was; the next save removes that copy. During the write into the file it leaves
// the file torn and a whole backup holding the old bytes exactly, which the next save keeps
// and which goes only when asked for by name, while that name still leads to it.
TEST_F(FileWriteTest, ABackupTakesItsNameOnlyOnceItIsWhole) {
    auto killedSave = [&](const std::string& name, rlim_t limit, const std::string& bytes) {
        pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit lowered{limit, limit};
            setrlimit(RLIMIT_FSIZE, &lowered);
            platform::writeFileReplacing(path(name), bytes.data(), bytes.size());
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    };
    auto keptPaths = [&](const std::string& name) {
        std::vector<std::string> paths;
        for (const platform::KeptBackup& kept : platform::keptBackups(path(name))) paths.push_back(kept.path);
        return paths;
    };
    auto makeAt = [](const std::string& absolute, const std::string& bytes) {
        std::ofstream(absolute, std::ios::binary) << bytes;
        chmod(absolute.c_str(), 0600);
    };
    const std::string old(20000, 'o');
    make("prog.vrnm", old);
    ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    const struct stat before = info("prog.vrnm");
    const std::string backup = cachedBackup("prog.vrnm"), incomplete = cachedBackup("prog.vrnm", ".vornic-backup-incomplete");

    // Cut during the backup's copy: the old file is past the limit.
    ASSERT_TRUE(killedSave("prog.vrnm", 8192, "new"));
    EXPECT_EQ(entriesOf(cacheFolder()), std::vector<std::string>{nameOf(incomplete)});
    EXPECT_EQ(read("prog.vrnm"), old);
    EXPECT_EQ(info("prog.vrnm").st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(keptPaths("prog.vrnm"), std::vector<std::string>{});
    ASSERT_TRUE(write("prog.vrnm", old).written());
    EXPECT_EQ(entriesOf(cacheFolder()), std::vector<std::string>{});

    // Cut during the write into the file: the new bytes are past the limit, the old are not.
    ASSERT_TRUE(killedSave("prog.vrnm", 24576, std::string(30000, 'n')));
    EXPECT_EQ(read("prog.vrnm"), std::string(24576, 'n'));
    EXPECT_EQ(keptPaths("prog.vrnm"), std::vector<std::string>{backup});
    EXPECT_EQ(readAt(backup), old);
    symlink("prog.vrnm", path("link.vrnm").c_str());
    EXPECT_EQ(keptPaths("link.vrnm"), std::vector<std::string>{backup}) << "a link's file is the one written";
    EXPECT_EQ(keptPaths("other.vrnm"), std::vector<std::string>{backup}) << "so is the other hard link";
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.vrnm", "other.vrnm", "prog.vrnm"}));

    // A later save keeps it: it may be the only whole copy of the old text.
    const std::vector<platform::KeptBackup> kept = platform::keptBackups(path("prog.vrnm"));
    ASSERT_TRUE(write("prog.vrnm", "new").written());
    EXPECT_EQ(readAt(backup), old);
    EXPECT_EQ(keptPaths("prog.vrnm"), std::vector<std::string>{backup});

    // Removed by name only while the name leads to the backup that was found.
    unlink(backup.c_str());
    makeAt(backup, "another save's");
    EXPECT_FALSE(platform::removeKeptBackup(kept.at(0)));
    EXPECT_EQ(readAt(backup), "another save's");
    EXPECT_TRUE(platform::removeKeptBackup(platform::keptBackups(path("prog.vrnm")).at(0)));
    EXPECT_EQ(entriesOf(cacheFolder()), std::vector<std::string>{});

    // One a save under way holds (its lock) is not a kept one.
    makeAt(backup, old);
    int held = open(backup.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(keptPaths("prog.vrnm"), std::vector<std::string>{});
    close(held);
    EXPECT_EQ(keptPaths("prog.vrnm"), std::vector<std::string>{backup});
}

// A text told by its runs of one byte ("3145728 'b', 3145728 NUL"), so that a mixed one shows.
std::string runsOf(const std::string& text) {
    std::string told;
    for (std::size_t at = 0, runs = 0; at < text.size() && runs < 4; ++runs) {
        const std::size_t end = std::min(text.find_first_not_of(text[at], at), text.size());
        told += (told.empty() ? "" : ", ") + std::to_string(end - at) +
                (text[at] ? std::string(" '") + text[at] + "'" : std::string(" NUL"));
        at = end;
    }
    return told.empty() ? "empty" : told;
}

// Two saves in place of one file (it has a second link), in two processes started together as
// two IDEs would save it, round after round: the file is locked for each whole save, so the
// second save is refused while the first holds it ("Another save of this file is under way"),
// or, begun after it, writes its own text whole. The file always holds one whole text: that
// of the save that said it was written last. No backup stays.
TEST_F(FileWriteTest, TwoSavesInPlaceOfOneFileStartedTogetherNeverTearIt) {
    const std::string texts[2] = {std::string(6 << 20, 'a'), std::string(3 << 20, 'b')};
    make("prog.vrnm", "old");
    ASSERT_EQ(link(path("prog.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    struct Outcome {
        int status = -1;
        long long endedAt = 0;  // ns on the monotonic clock, as the save returned
        std::string reason;
    };
    int refusals = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        int answers[2][2];
        pid_t savers[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(pipe(answers[i]), 0);
            savers[i] = fork();
            if (savers[i] == 0) {
                close(start[1]);
                char go;
                (void)!::read(start[0], &go, 1);  // the end of the pipe: both go at once
                const platform::FileWrite saved =
                    platform::writeFileReplacing(path("prog.vrnm"), texts[i].data(), texts[i].size());
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                const std::string said = std::to_string(int(saved.status)) + " " +
                                         std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec) + " " + saved.reason;
                (void)!::write(answers[i][1], said.data(), said.size());
                _exit(0);
            }
            close(answers[i][1]);
        }
        close(start[0]);
        close(start[1]);
        Outcome outcomes[2];
        for (int i = 0; i < 2; ++i) {
            std::string said;
            char buffer[512];
            for (ssize_t n; (n = ::read(answers[i][0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(n));
            close(answers[i][0]);
            waitpid(savers[i], nullptr, 0);
            std::istringstream words(said);
            words >> outcomes[i].status >> outcomes[i].endedAt;
            std::getline(words >> std::ws, outcomes[i].reason);
        }
        int winner = -1;
        for (int i = 0; i < 2; ++i) {
            if (outcomes[i].status == int(FileWriteStatus::Written)) {
                if (winner < 0 || outcomes[i].endedAt > outcomes[winner].endedAt) winner = i;
                continue;
            }
            ++refusals;
            EXPECT_EQ(outcomes[i].status, int(FileWriteStatus::NotCreated));
            EXPECT_EQ(outcomes[i].reason, platform::saveUnderWayReason);
        }
        ASSERT_GE(winner, 0) << "neither save was written";
        const std::string now = read("prog.vrnm");
        EXPECT_TRUE(now == texts[winner]) << "the file holds " << runsOf(now) << "; the last save written was "
                                          << runsOf(texts[winner]);
        EXPECT_EQ(entries(), (std::vector<std::string>{"other.vrnm", "prog.vrnm"}));
        EXPECT_EQ(entriesOf(cacheFolder()), std::vector<std::string>{});
    }
    std::printf("%d of 32 saves refused while the other held the file\n", refusals);
}

// While another save holds the file's lock (here the test's, as another IDE's save holds it),
// a save is refused whichever way it would write (by a rename for a file of one link, in
// place for one of two), leaving the file and what lies beside it as they were; once the lock
// is let go the save is done.
TEST_F(FileWriteTest, AFileAnotherSaveHoldsIsRefusedUntilItIsLetGo) {
    make("single.vrnm", "old");
    make("linked.vrnm", "old");
    ASSERT_EQ(link(path("linked.vrnm").c_str(), path("other.vrnm").c_str()), 0);
    for (const char* name : {"single.vrnm", "linked.vrnm"}) {
        SCOPED_TRACE(name);
        const int held = open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const platform::FileWrite refused = write(name, "new");
        EXPECT_EQ(refused.status, FileWriteStatus::NotCreated);
        EXPECT_EQ(refused.reason, "Another save of this file is under way");
        EXPECT_EQ(read(name), "old");
        EXPECT_EQ(entries(), (std::vector<std::string>{"linked.vrnm", "other.vrnm", "single.vrnm"}));
        EXPECT_EQ(entriesOf(cacheFolder()), std::vector<std::string>{});
        close(held);
        ASSERT_TRUE(write(name, "new").written());
        EXPECT_EQ(read(name), "new");
    }
    EXPECT_EQ(read("other.vrnm"), "new");
}

// Only a new file of that form that is stale goes: one a save still holds (its lock), and one
// of another user's, stay; the save takes the next name of the form.
TEST_F(FileWriteTest, ANewFileThatASaveStillHoldsOrOfAnotherUserStays) {
    if (geteuid() != 0) GTEST_SKIP() << "runs as root, to make a file of another user's";
    make("prog.vrnm", "old");
    make(".prog.vrnm.vornic-saving", "a save under way");
    int held = open(path(".prog.vrnm.vornic-saving").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    make(".prog.vrnm.vornic-saving-2", "another user's");
    ASSERT_EQ(chown(path(".prog.vrnm.vornic-saving-2").c_str(), 47102, 47102), 0);
    make(".prog.vrnm.vornic-saving-3", "stale");
    ASSERT_TRUE(write("prog.vrnm", "new").written());
    close(held);
    EXPECT_EQ(read("prog.vrnm"), "new");
    EXPECT_EQ(entries(),
              (std::vector<std::string>{".prog.vrnm.vornic-saving", ".prog.vrnm.vornic-saving-2", "prog.vrnm"}));
    EXPECT_EQ(read(".prog.vrnm.vornic-saving"), "a save under way");
}

// A single file bind-mounted into place, as containers mount files: the rename cannot
// replace a mount point, so the bytes go into the mounted file itself.
TEST_F(FileWriteTest, ABindMountedFileIsWrittenInPlace) {
    make("outside.vrnm", "outside");
    mkdir(path("project").c_str(), 0755);
    make("project/prog.vrnm", "under the mount");
    const std::string mounted = path("project/prog.vrnm");
    const ChildAnswer answer = runWithFileBound(path("outside.vrnm"), mounted, [&] {
        platform::FileWrite saved = platform::writeFileReplacing(mounted, "saved", 5);
        std::string said = saved.reason + "|" + read("project/prog.vrnm") + "|";
        for (const std::string& entry : entries("project")) said += entry + " ";
        return said;
    });
    if (!answer.ran) GTEST_SKIP() << "no mount namespace here: " << answer.whyNot;
    EXPECT_EQ(answer.text, "|saved|prog.vrnm ");  // no reason; the mount shows it; nothing left beside
    EXPECT_EQ(read("outside.vrnm"), "saved");
    EXPECT_EQ(read("project/prog.vrnm"), "under the mount");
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

// A copy asked between its chunks whether to go on: told to stop part way, it ends there, the
// destination as it was (none, or the old bytes), nothing left beside it.
TEST_F(FileWriteTest, ACopyToldToStopEndsBetweenChunksAndLeavesTheDestinationAsItWas) {
    const std::string big(1 << 20, 'b');  // sixteen chunks
    make("big.bin", big);
    make("old.bin", "old bytes");
    for (const char* destination : {"new.bin", "old.bin"}) {
        SCOPED_TRACE(destination);
        const std::string before = read(destination);
        int asked = 0;
        const platform::FileWrite copy =
            platform::copyFileReplacing(path("big.bin"), path(destination), [&] { return ++asked > 3; });
        EXPECT_EQ(copy.status, FileWriteStatus::Stopped);
        EXPECT_EQ(copy.reason, "Operation canceled");
        EXPECT_EQ(asked, 4);  // it stopped at once when told, not at the end
        EXPECT_EQ(read(destination), before);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"big.bin", "old.bin"}));
    // Never told: the whole copy.
    ASSERT_TRUE(platform::copyFileReplacing(path("big.bin"), path("new.bin"), [] { return false; }).written());
    EXPECT_EQ(read("new.bin"), big);
}

}  // namespace

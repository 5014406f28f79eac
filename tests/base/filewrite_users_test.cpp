// The file writer as unprivileged users see it (each case in a child that becomes the user):
// a file the user may write is saved wherever it lies and keeps its owner, group, mode, ACL
// and attributes; one the user may not write is refused with the step's own reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include "platform/linuxbackupnames.h"
#include "platform/linuxinplacewrite.h"
#include "tests/base/filewritefixture.h"
#include "tests/restrictedchild.h"

namespace {

using platform::FileWriteStatus;

// Ids no account on a test machine uses: the user saving, another user, and a member of the
// group the two share who is not given the file.
constexpr gid_t sharedGroup = 47110;
const Identity theUser{47101, 47101, {sharedGroup}};
const Identity anotherUser{47102, 47102, {sharedGroup}};
const Identity groupMember{47103, 47103, {sharedGroup}};

// A write's outcome as text and back, across the child's pipe; a child that did not run, or
// whose work did not end with an outcome, gives a failure that says why.
std::string writeAsText(const platform::FileWrite& write) { return std::to_string(int(write.status)) + write.reason; }
platform::FileWrite writeFromAnswer(const ChildAnswer& answer) {
    if (!answer.ran) return {FileWriteStatus::NotCreated, "the child did not run: " + answer.whyNot};
    if (answer.text.empty() || answer.text[0] < '0' || answer.text[0] > '9')
        return {FileWriteStatus::NotCreated, "the child said: " + answer.text};
    return {FileWriteStatus(answer.text[0] - '0'), answer.text.substr(1)};
}

// "" when the child may open path so, else the system's reason.
std::string openRefusal(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return std::string();
}

class FileWriteAsUserTest : public FileWriteFixture {
protected:
    std::string caches;  // each user's $XDG_CACHE_HOME, outside the folder looked at

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "runs as root, which makes other users' files and becomes each user";
        FileWriteFixture::SetUp();
        char name[] = "/tmp/vornic-filewrite-caches-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        caches = name;
        chmod(caches.c_str(), 0755);
        for (const Identity* who : {&theUser, &anotherUser, &groupMember}) {
            mkdir(cacheOf(*who).c_str(), 0700);
            ASSERT_EQ(chown(cacheOf(*who).c_str(), who->uid, who->gid), 0);
        }
        const ChildAnswer probe = runAs(theUser, [] { return std::string(); });
        if (!probe.ran) GTEST_SKIP() << "a child cannot become uid " << theUser.uid << " here: " << probe.whyNot;
    }
    void TearDown() override {
        if (!caches.empty()) (void)!std::system(("rm -rf '" + caches + "'").c_str());
        FileWriteFixture::TearDown();
    }

    std::string cacheOf(const Identity& who) const { return caches + "/" + std::to_string(who.uid); }
    // What the user's saves left in the cache: backups not removed.
    std::vector<std::string> cacheLeft(const Identity& who) const {
        return entriesOf(cacheOf(who) + "/vornicmobile");
    }

    platform::FileWrite saveAs(const Identity& who, const std::string& name, const std::string& bytes,
                               const std::string& cacheHome = std::string()) const {
        const std::string file = path(name), cache = cacheHome.empty() ? cacheOf(who) : cacheHome;
        return writeFromAnswer(runAs(who, [&] {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            return writeAsText(platform::writeFileReplacing(file, bytes.data(), bytes.size()));
        }));
    }
    // The user's save of the file cut part way, by SIGXFSZ at limit bytes, in a child of its own.
    std::string killedSaveAs(const Identity& who, const std::string& name, rlim_t limit,
                             const std::string& bytes) const {
        const std::string file = path(name), cache = cacheOf(who);
        const ChildAnswer killed = runAs(who, [&] {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            const pid_t saver = fork();
            if (saver == 0) {
                std::signal(SIGXFSZ, SIG_DFL);
                rlimit lowered{limit, limit};
                setrlimit(RLIMIT_FSIZE, &lowered);
                platform::writeFileReplacing(file, bytes.data(), bytes.size());
                _exit(0);
            }
            int status = 0;
            waitpid(saver, &status, 0);
            return std::string(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ ? "killed" : "not killed");
        });
        return killed.ran ? killed.text : "the child did not run: " + killed.whyNot;
    }
    // The kept backups the user's opening of the file would name, one path a line.
    std::string keptAs(const Identity& who, const std::string& name) const {
        const std::string file = path(name), cache = cacheOf(who);
        const ChildAnswer answer = runAs(who, [&] {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            std::string paths;
            for (const platform::KeptBackup& kept : platform::keptBackups(file)) paths += kept.path + "\n";
            return paths;
        });
        return answer.ran ? answer.text : "the child did not run: " + answer.whyNot;
    }
    std::string refusalFor(const Identity& who, const std::string& name, int flags) const {
        const std::string file = path(name);
        const ChildAnswer answer = runAs(who, [&] { return openRefusal(file, flags); });
        return answer.ran ? answer.text : "the child did not run: " + answer.whyNot;
    }
    void makeFolder(const std::string& name, mode_t mode, uid_t owner, gid_t group) const {
        mkdir(path(name).c_str(), 0700);
        ASSERT_EQ(chown(path(name).c_str(), owner, group), 0);
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
    }
    void makeOwned(const std::string& name, const std::string& bytes, mode_t mode, uid_t owner, gid_t group) const {
        make(name, bytes, mode);
        ASSERT_EQ(chown(path(name).c_str(), owner, group), 0);
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0);  // chown cleared the set-id bits
    }
};

TEST_F(FileWriteAsUserTest, AFileTheUserMayWriteIsSavedWhereverItIsAndKeepsItsOwnerGroupAndMode) {
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
    } cases[] = {
        {"the user's own file in a folder of root's that takes no file", 0555, 0, 0, theUser.uid, theUser.gid, 0644},
        {"the user's own file in a folder of root's", 0755, 0, 0, theUser.uid, theUser.gid, 0600},
        {"another user's file in a sticky folder", 01777, 0, 0, anotherUser.uid, anotherUser.gid, 0666},
        {"another user's group-shared file in a setgid folder", 02775, 0, sharedGroup, anotherUser.uid, sharedGroup,
         0664},
        {"the user's own file in the user's own folder", 0755, theUser.uid, theUser.gid, theUser.uid, sharedGroup,
         0640},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(index++), name = sub + "/prog.vrnm";
        makeFolder(sub, 0755, 0, 0);
        makeOwned(name, std::string(4000, 'o'), c.fileMode, c.fileOwner, c.fileGroup);
        makeFolder(sub, c.folderMode, c.folderOwner, c.folderGroup);
        platform::FileWrite saved = saveAs(theUser, name, "new text\n");
        EXPECT_TRUE(saved.written()) << saved.reason;
        EXPECT_EQ(read(name), "new text\n");
        EXPECT_EQ(info(name).st_uid, c.fileOwner);
        EXPECT_EQ(info(name).st_gid, c.fileGroup);
        EXPECT_EQ(info(name).st_mode & 07777, c.fileMode);
        EXPECT_EQ(entries(sub), std::vector<std::string>{"prog.vrnm"});
        EXPECT_EQ(cacheLeft(theUser), std::vector<std::string>{});
    }
}

// Written in place (a folder that takes no new file, another user's file), a file loses its
// set-id bits to the kernel; its owner's save puts them back, and where the system will not
// (an owner outside the file's group, a user who is not the owner) the save is done and says
// which bits were lost.
TEST_F(FileWriteAsUserTest, AWriteInPlacePutsTheSetIdBitsBackOrSaysWhichWereLost) {
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode, modeAfter;
        const char* notKept;
    } cases[] = {
        {"the owner's set-id program in a folder that takes no file", 0555, theUser.uid, theUser.gid, 06755, 06755,
         ""},
        {"the owner's set-id program with the sticky bit", 0555, theUser.uid, theUser.gid, 07755, 07755, ""},
        {"the owner's set-group-ID file of a group the owner is not in", 0555, theUser.uid, 0, 02755, 0755,
         "The system would not put back its set-group-ID bit: its mode was 2755 and is 0755."},
        {"another user's set-id file in a sticky folder", 01777, anotherUser.uid, sharedGroup, 06777, 0777,
         "The system would not put back its set-user-ID and set-group-ID bits: its mode was 6777 and is 0777."},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(index++), name = sub + "/prog";
        makeFolder(sub, 0755, 0, 0);
        makeOwned(name, std::string(4000, 'o'), c.fileMode, c.fileOwner, c.fileGroup);
        makeFolder(sub, c.folderMode, 0, 0);
        const std::string file = path(name), cache = cacheOf(theUser);
        const ChildAnswer answer = runAs(theUser, [&] {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            const platform::FileWrite saved = platform::writeFileReplacing(file, "new text\n", 9);
            return writeAsText(saved) + "|" + saved.notKept;
        });
        ASSERT_TRUE(answer.ran) << answer.whyNot;
        EXPECT_EQ(answer.text, "0|" + std::string(c.notKept));
        EXPECT_EQ(read(name), "new text\n");
        EXPECT_EQ(info(name).st_mode & 07777, c.modeAfter);
        EXPECT_EQ(info(name).st_uid, c.fileOwner);
        EXPECT_EQ(entries(sub), std::vector<std::string>{"prog"});
    }
}

// The user's save in place of a file in a folder that takes no backup, killed while it
// writes: the whole old text is in the user's cache folder, and the user's look for kept
// backups finds it there; another user's look finds none of it.
TEST_F(FileWriteAsUserTest, AKilledSavesBackupInTheCacheIsFoundByItsOwnerOnly) {
    makeFolder("roots", 0755, 0, 0);
    const std::string old(20000, 'o');
    makeOwned("roots/prog.vrnm", old, 0644, theUser.uid, theUser.gid);
    makeFolder("roots", 0555, 0, 0);
    ASSERT_EQ(killedSaveAs(theUser, "roots/prog.vrnm", 24576, std::string(30000, 'n')), "killed");
    EXPECT_EQ(read("roots/prog.vrnm"), std::string(24576, 'n'));
    const std::vector<std::string> left = cacheLeft(theUser);
    ASSERT_EQ(left.size(), 1u);
    const std::string backup = cacheOf(theUser) + "/vornicmobile/" + left[0];
    // Named for the file it was made from.
    EXPECT_EQ(left[0], platform::backedUpFile(path("roots/prog.vrnm")).identity + ".vornic-backup");
    EXPECT_EQ(readAt(backup), old);
    EXPECT_EQ(keptAs(theUser, "roots/prog.vrnm"), backup + "\n");
    EXPECT_EQ(keptAs(anotherUser, "roots/prog.vrnm"), "");
}

// Pairs of files whose backups once shared one name: in the cache "c/a/b/x.vrnm" and
// "c/a%b/x.vrnm" (each '/' was written '%'), and two deep copies of one tree (only a long
// path's end was kept); beside the file (another user's, in a sticky folder) two long names
// that start alike (only their start was kept). The first's save is cut part way: the
// second's opening finds no backup, its whole save leaves the first's kept text alone, and
// the first's opening still finds it.
TEST_F(FileWriteAsUserTest, BackupsOfFilesWhoseNamesOnceCollidedStandEachForItsOwnFile) {
    std::string deep;
    for (char part : {'d', 'e', 'f', 'g'}) deep += "/" + std::string(60, part);
    const std::string alike(200, 'p');
    struct Case {
        const char* what;
        std::string first, second;
        mode_t folderMode;  // of the files' folders, root's
        const Identity* owner;
    } cases[] = {
        {"in the cache, a '/' and a '%'", "c/a/b/x.vrnm", "c/a%b/x.vrnm", 0555, &theUser},
        {"in the cache, deep copies of one tree", "c1" + deep + "/prog.vrnm", "c2" + deep + "/prog.vrnm", 0555,
         &theUser},
        {"beside, long names that start alike", "shared/" + alike + "-first.vrnm", "shared/" + alike + "-second.vrnm",
         01777, &anotherUser},
    };
    const std::string old(20000, 'o');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : {c.first, c.second}) {
            const std::string sub = name.substr(0, name.rfind('/'));
            ASSERT_EQ(std::system(("mkdir -p '" + path(sub) + "'").c_str()), 0);
            makeFolder(sub, 0755, 0, 0);
            makeOwned(name, old, 0666, c.owner->uid, c.owner->gid);
            makeFolder(sub, c.folderMode, 0, 0);
        }
        ASSERT_EQ(killedSaveAs(theUser, c.first, 24576, std::string(30000, 'n')), "killed");
        const std::string kept = keptAs(theUser, c.first);
        ASSERT_EQ(std::count(kept.begin(), kept.end(), '\n'), 1) << kept;
        const std::string backup = kept.substr(0, kept.size() - 1);
        EXPECT_EQ(readAt(backup), old);

        EXPECT_EQ(keptAs(theUser, c.second), "") << "the other file's opening would name the first's backup";
        const platform::FileWrite saved = saveAs(theUser, c.second, "the second's new text");
        EXPECT_TRUE(saved.written()) << saved.reason;
        EXPECT_EQ(read(c.second), "the second's new text");
        EXPECT_EQ(readAt(backup), old) << "the other file's save took the first's kept text";
        EXPECT_EQ(keptAs(theUser, c.first), kept);
    }
}

// "Permission denied" only when the file itself may not be written (or made); a file whose
// old bytes cannot be kept in a backup is left as it is, and the reason says so.
TEST_F(FileWriteAsUserTest, WhatCannotBeSavedIsLeftAsItIsWithTheStepsOwnReason) {
    makeFolder("own", 0755, theUser.uid, theUser.gid);
    makeOwned("own/roots.vrnm", "root's", 0644, 0, 0);
    makeOwned("own/readonly.vrnm", "read-only", 0444, theUser.uid, theUser.gid);
    makeOwned("own/writeonly.vrnm", "write-only", 0200, theUser.uid, theUser.gid);
    makeOwned("own/linked.vrnm", "unreadable", 0200, theUser.uid, theUser.gid);
    ASSERT_EQ(link(path("own/linked.vrnm").c_str(), path("own/second.vrnm").c_str()), 0);
    makeFolder("roots", 0755, 0, 0);
    makeOwned("roots/users.vrnm", "the user's", 0644, theUser.uid, theUser.gid);
    makeFolder("roots", 0555, 0, 0);
    make("afile", "not a folder");
    const std::string unusableCache = path("afile/cache");
    struct Case {
        const char* name;
        const char* cacheHome;
        const char* kept;  // nullptr: no file there before or after
        FileWriteStatus status;
        std::string reason;
    } cases[] = {
        {"own/roots.vrnm", nullptr, "root's", FileWriteStatus::NotCreated, "Permission denied"},
        {"own/readonly.vrnm", nullptr, "read-only", FileWriteStatus::NotCreated, "Permission denied"},
        {"roots/new.vrnm", nullptr, nullptr, FileWriteStatus::NotCreated, "Permission denied"},
        // By a rename a file the user may not read is still saved; in place its old bytes
        // cannot be read into the backup.
        {"own/writeonly.vrnm", nullptr, nullptr, FileWriteStatus::Written, ""},
        {"own/linked.vrnm", nullptr, "unreadable", FileWriteStatus::NotCreated,
         "No backup of the old file could be made: Permission denied"},
        {"roots/users.vrnm", unusableCache.c_str(), "the user's", FileWriteStatus::NotCreated,
         "No backup of the old file could be made in " + unusableCache + "/vornicmobile: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = entries("own"), beforeRoots = entries("roots");
        platform::FileWrite saved = saveAs(theUser, c.name, "new", c.cacheHome ? c.cacheHome : "");
        EXPECT_EQ(saved.status, c.status);
        EXPECT_EQ(saved.reason, c.reason);
        if (c.kept) {
            EXPECT_EQ(read(c.name), c.kept);
        }
        if (saved.written()) {
            EXPECT_EQ(read(c.name), "new");
        }
        EXPECT_EQ(entries("own"), before);
        EXPECT_EQ(entries("roots"), beforeRoots);
    }
}

// A file of the user's with an ACL entry for another user (the mask so gives the group's bits
// write) and a user.* attribute: the save keeps both, whichever path it takes, so the group
// member who was refused is still refused and the other user may still write it.
TEST_F(FileWriteAsUserTest, TheAclAndEveryAttributeStayAndWhoWasRefusedIsStillRefused) {
    make("probe", "");
    const std::string acl = aclAttribute({{aclOwner, 6, aclNoId},
                                          {aclUser, 6, anotherUser.uid},
                                          {aclGroupOwner, 0, aclNoId},
                                          {aclMask, 6, aclNoId},
                                          {aclOther, 0, aclNoId}});
    if (setxattr(path("probe").c_str(), "user.note", "x", 1, 0) != 0 ||
        setxattr(path("probe").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes or ACLs: " << std::strerror(errno);
    unlink(path("probe").c_str());

    struct Case {
        const char* what;
        const Identity* saver;  // nullptr: root
        mode_t folderMode;
        uid_t folderOwner;
    } cases[] = {
        {"by a rename, as the user", &theUser, 0755, theUser.uid},
        {"in place, as the user, in a folder of root's", &theUser, 0555, 0},
        {"by a rename, as root", nullptr, 0755, theUser.uid},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sub = "case" + std::to_string(index++), name = sub + "/key.vrnm";
        makeFolder(sub, 0755, 0, 0);
        makeOwned(name, "old", 0600, theUser.uid, sharedGroup);
        ASSERT_EQ(setxattr(path(name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
        ASSERT_EQ(setxattr(path(name).c_str(), "user.note", "written by hand", 15, 0), 0);
        makeFolder(sub, c.folderMode, c.folderOwner, theUser.gid);
        const std::map<std::string, std::string> before = attributes(name);
        ASSERT_EQ(before.size(), 2u);
        ASSERT_EQ(refusalFor(groupMember, name, O_RDONLY), "Permission denied");
        ASSERT_EQ(refusalFor(anotherUser, name, O_WRONLY), "");

        platform::FileWrite saved =
            c.saver ? saveAs(*c.saver, name, "new")
                    : platform::writeFileReplacing(path(name), "new", 3);
        EXPECT_TRUE(saved.written()) << saved.reason;
        EXPECT_EQ(read(name), "new");
        EXPECT_EQ(attributes(name), before);
        EXPECT_EQ(info(name).st_mode & 07777, 0660u);  // the group bits show the mask
        EXPECT_EQ(info(name).st_gid, sharedGroup);
        EXPECT_EQ(refusalFor(groupMember, name, O_RDONLY), "Permission denied");
        EXPECT_EQ(refusalFor(anotherUser, name, O_WRONLY), "");
        EXPECT_EQ(entries(sub), std::vector<std::string>{"key.vrnm"});
    }

    // A folder's default ACL is not handed to a file that had no ACL of its own.
    makeFolder("shared", 0755, theUser.uid, theUser.gid);
    makeOwned("shared/prog.vrnm", "old", 0600, theUser.uid, theUser.gid);
    const std::string byDefault = aclAttribute({{aclOwner, 7, aclNoId},
                                                {aclUser, 4, anotherUser.uid},
                                                {aclGroupOwner, 5, aclNoId},
                                                {aclMask, 5, aclNoId},
                                                {aclOther, 5, aclNoId}});
    ASSERT_EQ(setxattr(path("shared").c_str(), "system.posix_acl_default", byDefault.data(), byDefault.size(), 0), 0);
    platform::FileWrite saved = saveAs(theUser, "shared/prog.vrnm", "new");
    EXPECT_TRUE(saved.written()) << saved.reason;
    EXPECT_EQ(attributes("shared/prog.vrnm"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(info("shared/prog.vrnm").st_mode & 07777, 0600u);
    EXPECT_EQ(refusalFor(anotherUser, "shared/prog.vrnm", O_RDONLY), "Permission denied");
}

}  // namespace

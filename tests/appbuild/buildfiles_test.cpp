// The build file helpers on temporary folders: path shaping, copying, listing, deleting (links
// above all), placeholder filling and the project-folder rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "appbuild/buildfiles.h"
#include "appbuild/buildstop.h"
#include "appbuild/projectfolders.h"
#include "tests/appbuild/kit/appbuildkit.h"
#include "tests/restrictedchild.h"
#include "tests/writefailures.h"

namespace {

// The message a call throws, or "" when it does not throw.
template <typename Call>
std::string failure(Call call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

TEST(BuildFiles, PathShaping) {
    struct Case {
        const char* path;
        const char* withSeparator;
        const char* withoutSeparator;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b", "/a/b/", "/a/b", "/a"},
        {"/a/b/", "/a/b/", "/a/b", "/a/b"},
        {"C:\\a\\b", "C:/a/b/", "C:/a/b", "C:/a"},
        {"C:/a/b\\", "C:/a/b/", "C:/a/b", "C:/a/b"},
        {"a.png", "a.png/", "a.png", ""},
        {"res\\drawable\\a.png", "res/drawable/a.png/", "res/drawable/a.png", "res/drawable"},
        {"/", "/", "/", ""},
        {"", "/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withTrailingSeparator(c.path), c.withSeparator) << c.path;
        EXPECT_EQ(withoutTrailingSeparator(c.path), c.withoutSeparator) << c.path;
        EXPECT_EQ(parentFolder(c.path), c.parent) << c.path;
    }
}

TEST(BuildFiles, ProjectFolders) {
    EXPECT_EQ(androidProjectFolder("/home/u/Games/build_Ball"),
              "/home/u/Games/build_Ball/vornicmobile_android_project/");
    EXPECT_EQ(webAssemblyProjectFolder("/home/u/Games/build_Ball/"),
              "/home/u/Games/build_Ball/vornicmobile_webassembly_project/");
    EXPECT_EQ(windowsProjectFolder("C:\\Games\\build_Ball"), "C:/Games/build_Ball/vornicmobile_windows_project/");
    EXPECT_EQ(androidProjectFolder(""), "/vornicmobile_android_project/");
}

TEST(BuildFiles, PlainFileNames) {
    for (const char* name : {"game", "my game", "it's; $(x)", "a.b", "-o", "...", "spiel\u00e4"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(name))) << name;
    for (const char* name : {"", ".", "..", "a/b", "../x", "/x", "a\\b", "a\tb", "a\nb", "a\x7f"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(name))) << name;
}

TEST(BuildFiles, CopyingReplacesAndFailsWithBothPaths) {
    TestFolder f;
    f.write("src/a.txt", "new");
    f.write("dst/a.txt", "old and longer");
    copyFileOverwrite(f.path("src/a.txt"), f.path("dst/a.txt"));
    EXPECT_EQ(f.read("dst/a.txt"), "new");

    EXPECT_EQ(failure([&] { copyFileOverwrite(f.path("src/missing.txt"), f.path("dst/b.txt")); }),
              ("Copy file failed. " + f.path("src/missing.txt") + " => " + f.path("dst/b.txt") +
               ": No such file or directory")
                  .toStdString());

    // Between folders: the name may change and hold folders on either side.
    f.write("T/vornicmobile/charset.png", "glyphs");
    copyFileBetweenFolders(f.path("T"), f.path("O"), "vornicmobile\\charset.png", "charset.png");
    copyFileBetweenFolders(f.path("T/"), f.path("O/deep"), "vornicmobile/charset.png", "x/y/c.png");
    EXPECT_EQ(f.read("O/charset.png"), "glyphs");
    EXPECT_EQ(f.read("O/deep/x/y/c.png"), "glyphs");
}

TEST(BuildFiles, CopyingAListStopsAtTheFirstFailure) {
    TestFolder f;
    f.write("prog/gfx/ball.png", "ball");
    f.write("prog/snd/hit.wav", "hit");
    f.write("prog/top.txt", "top");
    copyFileList(f.path("prog"), f.path("out/assets"), {"gfx/ball.png", "snd\\hit.wav", "top.txt"});
    EXPECT_EQ(f.read("out/assets/gfx/ball.png"), "ball");
    EXPECT_EQ(f.read("out/assets/snd/hit.wav"), "hit");
    EXPECT_EQ(f.read("out/assets/top.txt"), "top");

    std::string message = failure([&] {
        copyFileList(f.path("prog"), f.path("out2"), {"top.txt", "gone.png", "gfx/ball.png"});
    });
    EXPECT_EQ(message, ("Copy file failed. " + f.path("prog/gone.png") + " => " + f.path("out2/gone.png") +
                        ": No such file or directory")
                           .toStdString());
    EXPECT_TRUE(f.exists("out2/top.txt"));
    EXPECT_FALSE(f.exists("out2/gfx/ball.png"));
    // An empty list still makes the destination folder.
    copyFileList(f.path("prog"), f.path("empty"), {});
    EXPECT_TRUE(QFileInfo(f.path("empty")).isDir());
}

TEST(BuildFiles, ListedNamesFindTheirFilesInAnyCaseAndKeepTheirSpelling) {
    TestFolder f;
    f.write("prog/Gfx/Ball.PNG", "ball");
    f.write("prog/gfx-ball.png", "other");
    copyFileList(f.path("prog"), f.path("out"), {"gfx/ball.png"});
    EXPECT_EQ(f.read("out/gfx/ball.png"), "ball");
    EXPECT_FALSE(f.exists("out/Gfx"));
    // The exact name wins over a case-insensitive one.
    f.write("prog/gfx/ball.png", "exact");
    copyFileList(f.path("prog"), f.path("out"), {"gfx/ball.png"});
    EXPECT_EQ(f.read("out/gfx/ball.png"), "exact");

    // Only the name's own parts match in any case: the folder is taken as written, so a
    // folder beside it whose name differs only in case is another one and is not looked in.
    f.write("T/windows/installer/a.nsi", "a");
    f.write("t/Windows/Standalone.EXE", "player");
    EXPECT_EQ(failure([&] { copyFileBetweenFolders(f.path("T/windows"), f.path("dist"), "standalone.exe", "Game.exe"); }),
              ("Copy file failed. " + f.path("T/windows/standalone.exe") + " => " + f.path("dist/Game.exe") +
               ": No such file or directory")
                  .toStdString());
    EXPECT_FALSE(f.exists("dist/Game.exe"));
    copyFileBetweenFolders(f.path("t/Windows"), f.path("dist"), "standalone.exe", "Game.exe");
    EXPECT_EQ(f.read("dist/Game.exe"), "player");
    // A link found in any case that leads out of the folder is refused.
    f.write("elsewhere/secret.txt", "secret");
    ASSERT_TRUE(QFile::link(f.path("elsewhere/secret.txt"), f.path("t/Windows/Link.txt")));
    const std::string refused = failure([&] { copyFileList(f.path("t/Windows"), f.path("dist"), {"link.txt"}); });
    EXPECT_EQ(refused.rfind("Copy file failed. ", 0), 0u) << refused;
    EXPECT_FALSE(f.exists("dist/link.txt"));
}

TEST(BuildFiles, NothingIsCopiedFromOrToOutsideItsFolder) {
    TestFolder f;
    f.write("prog/a.png", "a");
    f.write("shared/secret.txt", "secret");
    ASSERT_TRUE(QFile::link(f.path("shared/secret.txt"), f.path("prog/link.txt")));
    ASSERT_TRUE(QFile::link(f.path("shared"), f.path("prog/linked")));
    struct Case {
        QString name;
        QString reportedSource;  // below prog/
    };
    const Case cases[] = {
        {"../shared/secret.txt", "../shared/secret.txt"},
        {"gfx/../../shared/secret.txt", "gfx/../../shared/secret.txt"},
        {"link.txt", "link.txt"},
        {"linked/secret.txt", "linked/secret.txt"},
    };
    for (const Case& c : cases) {
        std::string message = failure([&] { copyFileList(f.path("prog"), f.path("out"), {c.name}); });
        EXPECT_EQ(message, ("Copy file failed. " + f.path("prog/" + c.reportedSource) + " => " +
                            f.path("out/" + c.name) + ": Not inside " + f.path("prog/"))
                               .toStdString());
    }
    // Absolute names and destination names that climb out are refused as well.
    EXPECT_EQ(failure([&] { copyFileList(f.path("prog"), f.path("out"), {"/etc/hostname"}); }).rfind("Copy file failed. ", 0), 0u);
    EXPECT_NE(failure([&] { copyFileBetweenFolders(f.path("prog"), f.path("out"), "a.png", "../escaped.png"); }), "");
    EXPECT_FALSE(f.exists("escaped.png"));
    EXPECT_FALSE(f.exists("out/secret.txt"));
    EXPECT_FALSE(f.exists("out/linked"));
}

TEST(BuildFiles, ListingGivesFilesBelowWithoutHiddenEntriesOrLinks) {
    TestFolder f;
    EXPECT_TRUE(listFolderFiles(f.path("missing")).isEmpty());
    f.makeFolder("empty");
    EXPECT_TRUE(listFolderFiles(f.path("empty")).isEmpty());

    f.write("T/a.txt", "");
    f.write("T/res/b.png", "");
    f.write("T/res/deep/c.xml", "");
    f.write("T/.htaccess", "");
    f.write("T/.hidden/d.txt", "");
    f.makeFolder("T/emptyfolder");
    f.write("elsewhere.txt", "");
    QFile::link(f.path("elsewhere.txt"), f.path("T/link.txt"));
    QFile::link(f.path("T/res"), f.path("T/linkedres"));
    EXPECT_EQ(sorted(listFolderFiles(f.path("T"))), QStringList({"a.txt", "res/b.png", "res/deep/c.xml"}));

    QStringList list = {"kept"};
    listFilesRecursive(QDir(f.path("T/res")), list, "pre/");
    EXPECT_EQ(sorted(list), QStringList({"kept", "pre/b.png", "pre/deep/c.xml"}));
}

TEST(BuildFiles, DeletingRemovesHiddenEntriesAndNeverEntersALink) {
    TestFolder f;
    deleteFolderRecursive(f.path("missing/"));  // nothing there: no error

    f.write("keep/precious.txt", "mine");
    f.write("proj/a.txt", "");
    f.write("proj/.hidden", "");
    f.write("proj/sub/.git/config", "");
    QFile::link(f.path("keep"), f.path("proj/sub/link-to-keep"));
    QFile::link(f.path("keep/precious.txt"), f.path("proj/file-link"));
    QFile::link(f.path("nowhere"), f.path("proj/dangling"));
    deleteFolderRecursive(f.path("proj/"));
    EXPECT_FALSE(QFileInfo::exists(f.path("proj")));
    EXPECT_EQ(f.read("keep/precious.txt"), "mine");

    // A project folder that is itself a link: only the link goes, also given with its '/'.
    QFile::link(f.path("keep"), f.path("linked_project"));
    deleteFolderRecursive(f.path("linked_project/"));
    EXPECT_FALSE(QFileInfo(f.path("linked_project")).isSymLink());
    EXPECT_EQ(f.read("keep/precious.txt"), "mine");
}

// Every file step that fails names the system's reason: the copy's source not read, its
// destination not made, an entry of the previous folder or the folder itself not removed. As a
// user that may not, so that root's test run sees the refusals too.
TEST(BuildFiles, FileStepsThatFailNameTheSystemsReason) {
    TestFolder f;
    f.write("src/secret.png", "secret", 0000);
    f.write("src/open.png", "open", 0644);
    f.write("proj/locked/a.txt", "");
    f.makeFolder("proj/empty");
    f.makeFolder("out");
    for (const char* folder : {"", "src", "proj", "out"}) chmod(QFile::encodeName(f.path(folder)).constData(), 0755);
    chmod(QFile::encodeName(f.path("proj/locked")).constData(), 0555);
    struct Case {
        const char* name;
        std::function<void()> step;
        QString message;
    };
    const Case cases[] = {
        {"source not read", [&] { copyFileOverwrite(f.path("src/secret.png"), f.path("out/s.png")); },
         "Copy file failed. " + f.path("src/secret.png") + " => " + f.path("out/s.png") + ": Permission denied"},
        {"destination not made", [&] { copyFileOverwrite(f.path("src/open.png"), f.path("out/o.png")); },
         "Copy file failed. " + f.path("src/open.png") + " => " + f.path("out/o.png") + ": Permission denied"},
        {"entry not removed", [&] { deleteFolderRecursive(f.path("proj/locked/")); },
         "Could not delete file: " + f.path("proj/locked/a.txt") + ": Permission denied"},
        {"folder not removed", [&] { deleteFolderRecursive(f.path("proj/empty/")); },
         "Could not remove folder: " + f.path("proj/empty/") + ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildAnswer answer = runAsUnusedUser([&] { return failure(c.step); });
        if (!answer.ran) GTEST_SKIP() << "cannot run as another user here: " << answer.whyNot;
        EXPECT_EQ(answer.text, c.message.toStdString());
    }
    EXPECT_EQ(f.read("proj/locked/a.txt"), "");
    EXPECT_TRUE(QFileInfo(f.path("proj/empty")).isDir());
    EXPECT_FALSE(f.exists("out/s.png"));
}

// A build told to stop (the IDE quitting) stops at its next file step, and a copy under way
// stops between its chunks, its destination as it was.
TEST(BuildFiles, AStoppedBuildsFileStepsEndWithItsMessage) {
    TestFolder f;
    f.write("src/big.bin", QByteArray(1 << 20, 'b'));
    f.write("page.html", "[TITLE]");
    f.makeFolder("dst");
    std::atomic<bool> stop{false};
    const BuildStopScope scope(stop);
    copyFileOverwrite(f.path("src/big.bin"), f.path("dst/big.bin"));
    EXPECT_EQ(f.read("dst/big.bin").size(), 1 << 20);
    stop = true;
    for (const std::function<void()>& step : std::vector<std::function<void()>>{
             [&] { copyFileOverwrite(f.path("src/big.bin"), f.path("dst/again.bin")); },
             [&] { copyFileList(f.path("src"), f.path("dst/list"), {"big.bin"}); },
             [&] { replacePlaceholdersInFile(f.path("page.html"), {{"[TITLE]", "t"}}); }})
        EXPECT_EQ(failure(step), buildStoppedText);
    EXPECT_FALSE(f.exists("dst/again.bin"));
    EXPECT_FALSE(f.exists("dst/list/big.bin"));
    EXPECT_EQ(f.read("page.html"), "[TITLE]");
}

TEST(BuildFiles, PlaceholdersAreFilledEveryOccurrenceInOnePass) {
    TestFolder f;
    f.write("t.html", "<t>[TITLE]</t>\r\n[TITLE] and [TITLE]\n[KEY_NAME] [KEYSTORE_FILENAME] [title]\n");
    replacePlaceholdersInFile(f.path("t.html"), {{"[TITLE]", "Ball \xc3\xa9"},
                                                 {"[KEYSTORE_FILENAME]", "[KEY_NAME].keystore"},
                                                 {"[KEY_NAME]", "ball"}});
    // A value is never searched for placeholders: the key store's name keeps its brackets.
    EXPECT_EQ(QString::fromUtf8(f.read("t.html")),
              QString::fromUtf8("<t>Ball \xc3\xa9</t>\r\nBall \xc3\xa9 and Ball \xc3\xa9\nball [KEY_NAME].keystore [title]\n"));
    // Where two begin at one place the longer is filled; what each gets can come from put,
    // which is handed the text since the placeholder before.
    QStringList seen;
    EXPECT_EQ(placeholdersFilled("a[A][A]B]c[A]B]", {{"[A]", "1"}, {"[A]B]", "2"}},
                                 [&](const QString& before, const QString& placeholder, const QString& value) {
                                     seen << before + "|" + placeholder;
                                     return "<" + value + ">";
                                 }),
              "a<1><2>c<2>");
    EXPECT_EQ(seen, QStringList({"a|[A]", "|[A]B]", "c|[A]B]"}));

    // A put that refuses a placeholder (a page that would run it) leaves the file as it was.
    f.write("refused.html", "<a>[TITLE]</a>\n");
    EXPECT_EQ(failure([&] {
                  replacePlaceholdersInFile(f.path("refused.html"), {{"[TITLE]", "x"}},
                                            [](const QString&, const QString&, const QString&) -> QString {
                                                throw std::runtime_error("refused");
                                            });
              }),
              "refused");
    EXPECT_EQ(f.read("refused.html"), "<a>[TITLE]</a>\n");

    f.write("plain.txt", "no placeholders\n");
    replacePlaceholdersInFile(f.path("plain.txt"), {{"[TITLE]", "x"}});
    EXPECT_EQ(f.read("plain.txt"), "no placeholders\n");

    EXPECT_EQ(failure([&] { replacePlaceholdersInFile(f.path("missing.xml"), {}); }),
              ("Failed to open file: " + f.path("missing.xml") + ": No such file or directory").toStdString());
    QFile::setPermissions(f.path("plain.txt"), QFile::ReadOwner);
    if (!QFile(f.path("plain.txt")).open(QIODevice::Append)) {  // root writes anyway
        EXPECT_EQ(failure([&] { replacePlaceholdersInFile(f.path("plain.txt"), {}); }),
                  ("Failed to open file for write: " + f.path("plain.txt") + ": Permission denied").toStdString());
    }
}

// A full disk part way (a file-size limit) or a FIFO where a file belongs: the build stops
// with the system's reason, and a filled template is its old bytes or the new, never a cut.
TEST(BuildFiles, FilledAndCopiedFilesAreWholeOrLeftAsTheyWereWithTheReason) {
    TestFolder f;
    const QByteArray page = QByteArray(3000, '.') + "[TITLE]\n";
    f.write("page.html", page);
    std::string filling;
    {
        FileSizeLimit limit(8192);
        filling = failure([&] { replacePlaceholdersInFile(f.path("page.html"), {{"[TITLE]", QString(20000, 't')}}); });
    }
    EXPECT_EQ(filling, ("Failed to open file for write: " + f.path("page.html") + ": File too large").toStdString());
    EXPECT_EQ(f.read("page.html"), page);

    HeldFifo fifo(f.path("fifo.html").toStdString());
    ASSERT_TRUE(fifo.ready());
    EXPECT_EQ(failure([&] { replacePlaceholdersInFile(f.path("fifo.html"), {{"[TITLE]", "x"}}); }),
              ("Failed to open file: " + f.path("fifo.html") + ": Not a regular file").toStdString());
    EXPECT_TRUE(fifo.stillAFifo());

    f.write("src/big.bin", QByteArray(100000, 'b'));
    f.makeFolder("dst");
    std::string copying;
    {
        FileSizeLimit limit(65536);
        copying = failure([&] { copyFileOverwrite(f.path("src/big.bin"), f.path("dst/big.bin")); });
    }
    EXPECT_EQ(copying, ("Copy file failed. " + f.path("src/big.bin") + " => " + f.path("dst/big.bin") +
                        ": File too large").toStdString());
    EXPECT_TRUE(QDir(f.path("dst")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A FIFO as the source is not waited on.
    EXPECT_EQ(failure([&] { copyFileOverwrite(f.path("fifo.html"), f.path("dst/page.html")); }),
              ("Copy file failed. " + f.path("fifo.html") + " => " + f.path("dst/page.html") + ": Not a regular file")
                  .toStdString());
}

}  // namespace

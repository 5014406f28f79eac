// Program tabs and files through the main window: open, edit, save, save as, the
// unsaved-changes questions, closing tabs, the current folder that follows the main program,
// line ends, "#plugin " lines and files that cannot be read or written.
#include "ideharness.h"
#include "killedsave.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/qt/shellopener.h"
#include "platform/linuxbackupnames.h"
#include "platform/linuxfilewrite.h"
#include "platform/linuxinplacewrite.h"
#include "platform/linuxfiles.h"
#include "tests/writefailures.h"

namespace {

using ProgramFilesTest = IdeFixture;

TEST_F(ProgramFilesTest, OpenEditAndSaveKeepTheTitleAndTheFolderInStep) {
    writeFile("Main.VRNM", "language vornic\r\nprintr 1\r\n");
    answers = {path("Main.VRNM")};
    trigger("actionOpen_Program");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::OpenFile);
    EXPECT_EQ(dialogs[0].title, "Open Vornic Program");
    EXPECT_EQ(dialogs[0].filter,
              "Vornic Mobile / Vornic program (*.vrnm *.vrx *.inc);;Text file (*.txt);;All files (*.*)");
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
    EXPECT_EQ(QDir::current(), QDir(folder.path()));
    EXPECT_EQ(access->resolver().root, (folder.path() + "/").toStdString());
    EXPECT_EQ(access->settings().folder.saveLoadDefaultFolder, folder.path() + "/");
    EXPECT_FALSE(action("actionSave")->isEnabled());

    form(0)->editor()->moveCursor(QTextCursor::End);
    form(0)->editor()->insertPlainText("printr 2\n");
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm*");
    EXPECT_TRUE(action("actionSave")->isEnabled());
    EXPECT_TRUE(action("actionSave_All")->isEnabled());
    trigger("actionSave");
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
    // Saved with LF line ends, as UTF-8.
    EXPECT_EQ(readFile("Main.VRNM"), QByteArray("language vornic\nprintr 1\nprintr 2\n"));

    // The next Open starts where this one ended.
    dialogs.clear();
    trigger("actionOpen_Program");  // cancelled
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, folder.path() + "/");
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
}

TEST_F(ProgramFilesTest, SaveAsMovesTheFolderWithTheMainProgramOnly) {
    writeFile("a/main.vrnm", "language vornic\ninclude lib.inc\n");
    writeFile("a/lib.inc", "printr 1\n");
    access->openFile(path("a/main.vrnm"));
    access->openOrSelectFile("lib.inc");
    ASSERT_EQ(access->forms().size(), 2u);

    // An include saved elsewhere leaves the folder where it was.
    QDir().mkpath(path("b"));
    tabs()->setCurrentIndex(1);
    answers = {path("b/copy.inc")};
    trigger("actionSave_As");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Save Vornic Program");
    EXPECT_EQ(dialogs[0].text, path("a/lib.inc"));
    EXPECT_EQ(dialogs[0].filter,
              "Vornic Mobile program (*.vrnm);;Vornic program (*.vrx);;Text file (*.txt);;All files (*.*)");
    EXPECT_EQ(readFile("b/copy.inc"), QByteArray("printr 1\n"));
    EXPECT_EQ(QDir::current(), QDir(path("a")));
    EXPECT_EQ(tabs()->tabText(1), "../b/copy.inc");

    // The main program saved elsewhere takes the folder, the sandbox and the Open folder along.
    tabs()->setCurrentIndex(0);
    answers = {path("b/main.vrnm")};
    trigger("actionSave_As");
    EXPECT_EQ(QDir::current(), QDir(path("b")));
    EXPECT_EQ(access->resolver().root, (path("b") + "/").toStdString());
    EXPECT_EQ(access->settings().folder.saveLoadDefaultFolder, path("b") + "/");
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
    EXPECT_EQ(tabs()->tabText(1), "copy.inc");
    EXPECT_TRUE(QFile::exists(path("b/main.vrnm")));
}

TEST_F(ProgramFilesTest, AFileThatCannotBeSavedStaysModified) {
    writeFile("main.vrnm", "printr 1\n");
    access->openFile(path("main.vrnm"));
    form(0)->diskPath = path("no/such/folder/main.vrnm");
    form(0)->editor()->insertPlainText("x");
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Critical);
    EXPECT_EQ(dialogs[0].title, "Error");
    EXPECT_EQ(dialogs[0].text,
              "Could not save file\n" + path("no/such/folder/main.vrnm") + "\nNo such file or directory");
    EXPECT_TRUE(form(0)->isModified());
    EXPECT_TRUE(tabs()->tabText(0).endsWith("*"));
}

// A save while another save of the file holds it (another IDE's) says so, and the tab stays
// modified; once that save is over, Save writes it.
TEST_F(ProgramFilesTest, ASaveWhileAnotherSaveHoldsTheFileSaysSoAndKeepsTheTab) {
    writeFile("main.vrnm", "printr 1\n");
    access->openFile(path("main.vrnm"));
    form(0)->editor()->insertPlainText("x");
    const int held = ::open(QFile::encodeName(path("main.vrnm")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text,
              "Could not save file\n" + path("main.vrnm") + "\nAnother save of this file is under way");
    EXPECT_TRUE(form(0)->isModified());
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("printr 1\n"));
    ::close(held);
    trigger("actionSave");
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(form(0)->isModified());
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("xprintr 1\n"));
}

TEST_F(ProgramFilesTest, AFailedSaveAsLeavesTheTabAsItWas) {
    writeFile("notafolder.txt", "text\n");
    writeFile("main.vrnm", "printr 1\n");
    access->openFile(path("main.vrnm"));
    const QString impossible = path("notafolder.txt/new.vrnm");
    struct Case {
        bool modified;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        if (c.modified) form(0)->editor()->insertPlainText("x");
        const QString title = tabs()->tabText(0);
        dialogs.clear();
        answers = {impossible};
        trigger("actionSave_As");
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[1].kind, IdeDialogKind::Critical);
        EXPECT_EQ(dialogs[1].text, "Could not save file\n" + impossible + "\nNot a directory");
        EXPECT_EQ(form(0)->fileName, path("main.vrnm"));
        EXPECT_EQ(form(0)->diskPath, path("main.vrnm"));
        EXPECT_EQ(tabs()->tabText(0), title);
        EXPECT_EQ(form(0)->isModified(), c.modified);
        EXPECT_EQ(QDir::current(), QDir(folder.path()));
    }
    // Save still writes the tab's own file.
    trigger("actionSave");
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("xprintr 1\n"));
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");

    // An unnamed program stays unnamed and modified.
    access->openFile(path("absent.vrnm"));
    form(0)->editor()->insertPlainText("printr 2");
    dialogs.clear();
    answers = {impossible};
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].kind, IdeDialogKind::Critical);
    EXPECT_TRUE(form(0)->fileName.isEmpty());
    EXPECT_EQ(tabs()->tabText(0), "unnamed*");
    EXPECT_EQ(readFile("notafolder.txt"), QByteArray("text\n"));
}

// A 38 KB program on a disk that fills up part way through the save (a file-size limit):
// the file stays as it was, the box names the system's reason, the tab stays modified; Save
// All tells it the same way.
TEST_F(ProgramFilesTest, ASaveThatFailsPartWayLeavesTheFileAsItWasAndNamesTheReason) {
    QByteArray program = "language vornic\n";
    for (int line = 0; program.size() < 38000; ++line)
        program += "printr " + QByteArray::number(line) + " ' a line of the program that fills it up\n";
    writeFile("main.vrnm", program);
    access->openFile(path("main.vrnm"));
    form(0)->editor()->insertPlainText("' " + QString(3000, 'c') + "\n");
    for (const char* save : {"actionSave", "actionSave_All"}) {
        SCOPED_TRACE(save);
        dialogs.clear();
        {
            FileSizeLimit limit(rlim_t(program.size() + 1000));
            trigger(save);
        }
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Critical);
        EXPECT_EQ(dialogs[0].text, "Could not save file\n" + path("main.vrnm") + "\nFile too large");
        EXPECT_EQ(readFile("main.vrnm"), program);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"main.vrnm"});
        EXPECT_TRUE(form(0)->isModified());
        EXPECT_EQ(tabs()->tabText(0), "main.vrnm*");
    }
    // With room again the same tab saves.
    dialogs.clear();
    trigger("actionSave");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(readFile("main.vrnm").size(), program.size() + 3003);
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
}

// Save All goes on past a tab that cannot be saved: the others are saved, and one box names
// every file that was not, each with its reason; those tabs stay modified.
TEST_F(ProgramFilesTest, SaveAllSavesTheOthersAndNamesEveryFileNotSavedInOneBox) {
    const QString missingFolder = path("no/such/folder/a.inc"), throughAFile = path("main.vrnm/b.inc");
    struct Case {
        const char* what;
        QString diskPaths[3];  // empty: the tab's own file
        QString box;
    } cases[] = {
        {"the second refused", {QString(), missingFolder, QString()},
         "Could not save file\n" + missingFolder + "\nNo such file or directory"},
        {"the first and third refused", {missingFolder, QString(), throughAFile},
         "Could not save these files\n\n" + missingFolder + "\nNo such file or directory\n\n" + throughAFile +
             "\nNot a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("main.vrnm", "language vornic\ninclude a.inc\ninclude b.inc\n");
        writeFile("a.inc", "printr 1\n");
        writeFile("b.inc", "printr 2\n");
        access->openFile(path("main.vrnm"));
        access->openOrSelectFile("a.inc");
        access->openOrSelectFile("b.inc");
        ASSERT_EQ(access->forms().size(), 3u);
        const QString names[3] = {"main.vrnm", "a.inc", "b.inc"};
        for (size_t i = 0; i < 3; ++i) {
            if (!c.diskPaths[i].isEmpty()) form(i)->diskPath = c.diskPaths[i];
            form(i)->editor()->moveCursor(QTextCursor::Start);
            form(i)->editor()->insertPlainText("' changed\n");
        }
        const QByteArray before[3] = {readFile("main.vrnm"), readFile("a.inc"), readFile("b.inc")};
        dialogs.clear();
        trigger("actionSave_All");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Critical);
        EXPECT_EQ(dialogs[0].text, c.box);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const bool refused = !c.diskPaths[i].isEmpty();
            EXPECT_EQ(form(i)->isModified(), refused);
            EXPECT_EQ(tabs()->tabText(int(i)).endsWith("*"), refused);
            EXPECT_EQ(readFile(names[i]), refused ? before[i] : "' changed\n" + before[i]);
        }
    }
}

// Saved through a link: the link stays, the file it leads to gets the text and keeps its mode.
TEST_F(ProgramFilesTest, SavingThroughALinkKeepsTheLinkAndTheFilesMode) {
    writeFile("real/prog.vrnm", "printr 1\n");
    QFile::setPermissions(path("real/prog.vrnm"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link("real/prog.vrnm", path("main.vrnm")));
    access->openFile(path("main.vrnm"));
    form(0)->editor()->insertPlainText("x");
    trigger("actionSave");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(QFileInfo(path("main.vrnm")).isSymLink());
    EXPECT_EQ(readFile("real/prog.vrnm"), QByteArray("xprintr 1\n"));
    EXPECT_EQ(QFile::permissions(path("real/prog.vrnm")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm");
}

// Save As onto a FIFO, and Save of a tab whose file became one, are refused at once (the
// held reader keeps a faulty writer from hanging the test); the tab stays as it was.
TEST_F(ProgramFilesTest, AFifoIsRefusedAtOnceAndTheTabStaysAsItWas) {
    writeFile("main.vrnm", "printr 1\n");
    access->openFile(path("main.vrnm"));
    form(0)->editor()->insertPlainText("x");
    HeldFifo fifo(path("fifo.vrnm").toStdString());
    ASSERT_TRUE(fifo.ready());
    const QString refused = "Could not save file\n" + path("fifo.vrnm") + "\nNot a regular file";

    answers = {path("fifo.vrnm")};
    trigger("actionSave_As");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].kind, IdeDialogKind::Critical);
    EXPECT_EQ(dialogs[1].text, refused);
    EXPECT_EQ(form(0)->fileName, path("main.vrnm"));
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm*");
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("printr 1\n"));

    // Its file replaced by a FIFO meanwhile: the question, then the refusal.
    dialogs.clear();
    form(0)->diskPath = path("fifo.vrnm");
    answers = {"Yes"};
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "File changed on disk");
    EXPECT_EQ(dialogs[1].text, refused);
    EXPECT_TRUE(form(0)->isModified());
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");
}

TEST_F(ProgramFilesTest, SavingOverAFileChangedOnDiskAsksFirst) {
    writeFile("main.vrnm", "printr 1\n");
    access->openFile(path("main.vrnm"));
    form(0)->editor()->insertPlainText("x");
    const QString question = path("main.vrnm") + " has been changed on disk. Overwrite it?";

    // Saved twice without anything else writing: no question.
    trigger("actionSave");
    form(0)->editor()->insertPlainText("y");
    trigger("actionSave");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("xyprintr 1\n"));

    // Another program writes it: a change of size, then of time alone.
    writeFile("main.vrnm", "printr 'theirs'\n");
    form(0)->editor()->insertPlainText("z");
    answers = {"No"};
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Question);
    EXPECT_EQ(dialogs[0].text, question);
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("printr 'theirs'\n"));
    EXPECT_TRUE(form(0)->isModified());
    EXPECT_EQ(tabs()->tabText(0), "main.vrnm*");

    answers = {"Yes"};
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("xyzprintr 1\n"));
    EXPECT_FALSE(form(0)->isModified());

    QFile file(path("main.vrnm"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    file.close();
    form(0)->editor()->insertPlainText("w");
    answers = {"No"};
    trigger("actionSave");
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[2].text, question);
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("xyzprintr 1\n"));

    // A file deleted meanwhile has nothing to lose: it is written again.
    QFile::remove(path("main.vrnm"));
    trigger("actionSave");
    EXPECT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(readFile("main.vrnm"), QByteArray("xyzwprintr 1\n"));
}

// Where the backup of a file with a second link is kept: in the cache folder, under the
// file's identity.
QString cachedBackup(const QString& file, const char* mark = ".vornic-backup") {
    return QFile::decodeName(platform::backupFolder().c_str()) + "/" +
           QString::fromStdString(platform::backedUpFile(QFile::encodeName(file).toStdString()).identity) + mark;
}

QByteArray bytesOf(const QString& absolute) {
    QFile file(absolute);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A save in place cut part way leaves the file torn and the old text whole in its backup. The
// next opening of the file, however it is opened, shows the box that names both before the
// tab can be edited, and changes no file; "Open the Kept Text" shows the old bytes exactly in
// a tab of their own. The backup stays until the file is next saved whole, and while a tab
// shows it.
TEST_F(ProgramFilesTest, OpeningAFileAnUnfinishedSaveToreNamesItsKeptTextAndChangesNothing) {
    const QByteArray old = QByteArray("printr \"old\"\n").repeated(1000);  // fits under the limit
    const QByteArray torn = QByteArray(24576, 'n');
    struct Case {
        const char* how;
        const char* answer;
    } cases[] = {{"File > Open", "Open the Kept Text"},  {"File > Open", "Go On with the File"},
                 {"-e", "Open the Kept Text"},           {"-r", "Open the Kept Text"},
                 {"an include's tab", "Open the Kept Text"}, {"an include's tab", "Go On with the File"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + ", " + c.answer);
        const bool include = std::string(c.how) == "an include's tab";
        const QString name = include ? "lib.inc" : "main.vrnm";
        writeFile("main.vrnm", include ? QByteArray("include lib.inc\n") : old);
        if (include) writeFile("lib.inc", old);
        QFile::remove(path("other"));
        ASSERT_EQ(::link(QFile::encodeName(path(name)).constData(), QFile::encodeName(path("other")).constData()), 0);
        ASSERT_TRUE(killedSave(path(name), rlim_t(torn.size()), QByteArray(30000, 'n')));
        const QString backup = cachedBackup(path(name));
        ASSERT_EQ(readFile(name), torn);
        ASSERT_EQ(bytesOf(backup), old);
        const QStringList before =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const platform::FileStamp stamp = platform::fileStamp(QFile::encodeName(path(name)).toStdString());

        dialogs.clear();
        answers = {c.answer};
        if (std::string(c.how) == "File > Open") {
            answers.push_front(path(name));
            trigger("actionOpen_Program");
        } else if (include) {
            access->openFile(path("main.vrnm"));
            access->openOrSelectFile("lib.inc");
        } else {
            EXPECT_EQ(access->openFileFromCommandLine(path(name)), std::string(c.answer) != "Open the Kept Text")
                << "a file whose kept text is shown beside it is not run";
        }
        const IdeDialogRequest* box = nullptr;
        for (const IdeDialogRequest& d : dialogs)
            if (d.kind == IdeDialogKind::Choice) box = &d;
        ASSERT_NE(box, nullptr) << "no box at opening";
        EXPECT_EQ(box->title, "Unfinished save");
        EXPECT_EQ(box->text, "An earlier save of this file did not finish, so the file may hold only part of its "
                             "text:\n" + path(name) + "\n\nThe text it held before is kept in:\n" + backup +
                             "\n\nThe kept text stays there until you next save this file.");
        EXPECT_EQ(box->choices, (QStringList{"Open the Kept Text", "Go On with the File"}));
        // The opening changed no file.
        EXPECT_EQ(readFile(name), torn);
        EXPECT_EQ(platform::fileStamp(QFile::encodeName(path(name)).toStdString()), stamp);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

        const size_t fileTab = include ? 1 : 0;
        const bool kept = std::string(c.answer) == "Open the Kept Text";
        ASSERT_EQ(access->forms().size(), fileTab + (kept ? 2 : 1));
        EXPECT_EQ(form(fileTab)->text().toUtf8(), torn);
        if (kept) {
            EXPECT_EQ(form(fileTab + 1)->fileName, backup);
            EXPECT_EQ(form(fileTab + 1)->text().toUtf8(), old) << "the kept text is the old bytes exactly";
            EXPECT_FALSE(form(fileTab + 1)->isModified());
        }

        // Saved whole: the backup goes, unless a tab still shows it; then with the next save.
        tabs()->setCurrentIndex(int(fileTab));
        form(fileTab)->editor()->setPlainText(QString::fromUtf8(old));
        trigger("actionSave");
        EXPECT_EQ(readFile(name), old);
        EXPECT_EQ(QFile::exists(backup), kept);
        if (kept) {
            tabs()->tabCloseRequested(int(fileTab) + 1);
            ASSERT_EQ(access->forms().size(), fileTab + 1);
            form(fileTab)->editor()->insertPlainText(" ");
            trigger("actionSave");
            EXPECT_FALSE(QFile::exists(backup));
        }
        QFile::remove(path("other"));
    }
}

// A save cut during its backup's own copy leaves the file whole and no file named as a
// backup: the opening asks nothing, and the next save removes the incomplete copy.
TEST_F(ProgramFilesTest, ABackupCutDuringItsOwnCopyIsNeverTakenForAWholeOne) {
    const QByteArray old = QByteArray("printr \"old\"\n").repeated(2000);
    writeFile("main.vrnm", old);
    ASSERT_EQ(::link(QFile::encodeName(path("main.vrnm")).constData(), QFile::encodeName(path("other")).constData()),
              0);
    ASSERT_TRUE(killedSave(path("main.vrnm"), 8192, "new"));
    const QString incomplete = cachedBackup(path("main.vrnm"), ".vornic-backup-incomplete");
    EXPECT_EQ(entriesOf(QFileInfo(incomplete).path()), QStringList{QFileInfo(incomplete).fileName()});
    access->openFile(path("main.vrnm"));
    EXPECT_TRUE(dialogs.empty()) << dialogs.at(0).text.toStdString();
    ASSERT_EQ(access->forms().size(), 1u);
    EXPECT_EQ(form(0)->text().toUtf8(), old);
    form(0)->editor()->insertPlainText(" ");
    trigger("actionSave");
    EXPECT_EQ(entriesOf(folder.path()), (QStringList{"main.vrnm", "other"}));
    EXPECT_EQ(entriesOf(QFileInfo(incomplete).path()), QStringList{});
}

// A torn file with a second link in another folder keeps its old text where every name of it
// finds it: opened by the other link's name, through a symbolic link to that, or by another
// spelling of its path, the box names the kept text, which holds the old bytes exactly. Saved
// whole from there, the file's backup goes, and its first name's opening asks nothing.
TEST_F(ProgramFilesTest, ATornFileShowsItsKeptTextUnderEveryNameOfIt) {
    const QByteArray old = QByteArray("printr \"old\"\n").repeated(1000);
    const QByteArray torn(24576, 'n');
    writeFile("a/main.vrnm", old);
    QDir().mkpath(path("b"));
    ASSERT_EQ(::link(QFile::encodeName(path("a/main.vrnm")).constData(),
                     QFile::encodeName(path("b/other.vrnm")).constData()),
              0);
    ASSERT_EQ(::symlink("b/other.vrnm", QFile::encodeName(path("link.vrnm")).constData()), 0);
    ASSERT_TRUE(killedSave(path("a/main.vrnm"), rlim_t(torn.size()), QByteArray(30000, 'n')));
    const QString backup = cachedBackup(path("a/main.vrnm"));
    for (const QString& name : {path("b/other.vrnm"), path("link.vrnm"), path("a/../b/./other.vrnm")}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.clear();
        answers = {"Open the Kept Text"};
        access->openFile(name);
        ASSERT_EQ(dialogs.size(), 1u) << "no box at opening";
        EXPECT_EQ(dialogs[0].title, "Unfinished save");
        EXPECT_TRUE(dialogs[0].text.contains("kept in:\n" + backup + "\n")) << dialogs[0].text.toStdString();
        ASSERT_EQ(access->forms().size(), 2u);
        EXPECT_EQ(form(0)->text().toUtf8(), torn);
        EXPECT_EQ(form(1)->fileName, backup);
        EXPECT_EQ(form(1)->text().toUtf8(), old);
    }

    dialogs.clear();
    answers = {"Go On with the File"};
    access->openFile(path("b/other.vrnm"));
    ASSERT_EQ(access->forms().size(), 1u);
    setProgram(QString::fromUtf8(old));
    trigger("actionSave");
    EXPECT_EQ(readFile("a/main.vrnm"), old);
    EXPECT_FALSE(QFile::exists(backup));
    dialogs.clear();
    access->openFile(path("a/main.vrnm"));
    EXPECT_TRUE(dialogs.empty()) << dialogs.at(0).text.toStdString();
}

// Files that only look like backups of a file, by the names earlier builds gave backups (a
// file of the user's own, or a copy an earlier build left cut short under that name), beside
// it and in the cache folder: its opening asks nothing, and its save leaves them as they are.
TEST_F(ProgramFilesTest, AFileOnlyNamedLikeABackupIsNeitherOfferedNorRemoved) {
    writeFile("main.vrnm", "printr 1\n");
    ASSERT_EQ(::link(QFile::encodeName(path("main.vrnm")).constData(), QFile::encodeName(path("other")).constData()),
              0);
    const QString cache = QFile::decodeName(platform::backupFolder().c_str());
    ASSERT_TRUE(QDir().mkpath(cache));
    QString flat = QFileInfo(path("main.vrnm")).canonicalFilePath();
    flat.replace('/', '%');
    const QStringList lookalikes = {path(".main.vrnm.vornic-backup"), path(".main.vrnm.vornic-backup-2"),
                                    cache + "/" + flat + ".vornic-backup"};
    for (const QString& name : lookalikes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the old text");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    access->openFile(path("main.vrnm"));
    EXPECT_TRUE(dialogs.empty()) << dialogs.at(0).text.toStdString();
    form(0)->editor()->moveCursor(QTextCursor::End);
    form(0)->editor()->insertPlainText("printr 2\n");
    trigger("actionSave");
    EXPECT_EQ(readFile("other"), QByteArray("printr 1\nprintr 2\n"));
    for (const QString& name : lookalikes) EXPECT_EQ(bytesOf(name), QByteArray("not the old text")) << name.toStdString();
    QFile::remove(lookalikes.last());
}

TEST_F(ProgramFilesTest, UnsavedChangesAreAskedAboutAndCancelKeepsThem) {
    form(0)->editor()->insertPlainText("printr 1\n");
    ASSERT_TRUE(form(0)->isModified());

    answers = {"Cancel"};
    trigger("actionNew_Program");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Question);
    EXPECT_EQ(dialogs[0].title, "Unsaved changes");
    EXPECT_EQ(dialogs[0].text, "Save your changes first?");
    EXPECT_EQ(form(0)->text(), "printr 1\n");

    // Yes on an unnamed program asks for a name and saves there.
    dialogs.clear();
    answers = {"Yes", path("kept.vrnm")};
    trigger("actionNew_Program");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].kind, IdeDialogKind::SaveFile);
    EXPECT_EQ(readFile("kept.vrnm"), QByteArray("printr 1\n"));
    EXPECT_EQ(form(0)->text(), "");
    EXPECT_EQ(tabs()->tabText(0), "unnamed");
    EXPECT_EQ(QDir::current(), QDir(defaultProgramFolder()));

    // No discards; Open asks the same before its dialog.
    form(0)->editor()->insertPlainText("printr 2\n");
    dialogs.clear();
    answers = {"No", path("kept.vrnm")};
    trigger("actionOpen_Program");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Question);
    EXPECT_EQ(form(0)->text(), "printr 1\n");
}

TEST_F(ProgramFilesTest, ClosingTabsAsksOnceAndTheMainTabStartsANewProgram) {
    writeFile("main.vrnm", "include lib.inc\n");
    writeFile("lib.inc", "printr 1\n");
    access->openFile(path("main.vrnm"));
    access->openOrSelectFile("lib.inc");
    ASSERT_EQ(tabs()->count(), 2);

    form(1)->editor()->insertPlainText("x");
    answers = {"Cancel"};
    Q_EMIT tabs()->tabCloseRequested(1);
    EXPECT_EQ(tabs()->count(), 2);
    answers = {"No"};
    Q_EMIT tabs()->tabCloseRequested(1);
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(access->forms().size(), 1u);
    EXPECT_EQ(readFile("lib.inc"), QByteArray("printr 1\n"));

    form(0)->editor()->insertPlainText("y");
    dialogs.clear();
    answers = {"No"};
    Q_EMIT tabs()->tabCloseRequested(0);
    EXPECT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->tabText(0), "unnamed");
    EXPECT_TRUE(form(0)->isMainProgram);
}

TEST_F(ProgramFilesTest, AnyLineEndsGiveTheCompilerTheSameLines) {
    const QByteArray files[] = {"language vornic\ndim a\n\na = 1\n",
                                "language vornic\r\ndim a\r\n\r\na = 1\r\n",
                                "language vornic\rdim a\r\ra = 1\r",
                                "language vornic\r\ndim a\r\ra = 1\n"};
    std::vector<std::string> expected;
    for (const QByteArray& bytes : files) {
        writeFile("ends.vrnm", bytes);
        access->openFile(path("ends.vrnm"));
        ASSERT_TRUE(access->compileProgram()) << access->compiler().getError();
        if (expected.empty())
            expected = access->compiler().parser.lines;
        else
            EXPECT_EQ(access->compiler().parser.lines, expected) << bytes.toStdString();
    }
    EXPECT_EQ(expected, (std::vector<std::string>{"language vornic", "dim a", "", "a = 1", ""}));
}

TEST_F(ProgramFilesTest, LeadingPluginLinesAreDroppedAndReportedOnce) {
    writeFile("plug.vrnm", "#plugin one.dll\r\n#plugin two.dll\nprintr 1\n#plugin three.dll\n");
    access->openFile(path("plug.vrnm"));
    EXPECT_EQ(form(0)->text(), "printr 1\n#plugin three.dll\n");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Program references plugin DLL(s).\nVornic Mobile Edition does not "
                         "support plugin DLLs and has ignored the reference(s)"});
}

TEST_F(ProgramFilesTest, FilesAreReadAsUtf8OrElseLatin1) {
    writeFile("utf8.vrnm", "\xEF\xBB\xBFprintr \"\xE2\x82\xAC \xC3\xA9\"\n");
    access->openFile(path("utf8.vrnm"));
    EXPECT_EQ(form(0)->text(), QString::fromUtf8("printr \"\xE2\x82\xAC \xC3\xA9\"\n"));
    writeFile("latin1.vrnm", "printr \"\xE9\"\n");
    access->openFile(path("latin1.vrnm"));
    EXPECT_EQ(form(0)->text(), QString::fromUtf8("printr \"\xC3\xA9\"\n"));
}

TEST_F(ProgramFilesTest, AFileThatCannotBeOpenedLeavesAnUnnamedTab) {
    writeFile("main.vrnm", "printr 1\n");
    access->openFile(path("main.vrnm"));
    access->debugger().addBreakpoint("main.vrnm", 0);
    access->openFile(path("absent.vrnm"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Critical);
    EXPECT_EQ(dialogs[0].text,
              "Could not open file:\n" + path("absent.vrnm") + "\nNo such file or directory");
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->tabText(0), "unnamed");
    EXPECT_TRUE(access->debugger().breakpoints().empty());

    // A missing include opens empty under its name; saving it creates the file.
    access->openFile(path("main.vrnm"));
    access->openOrSelectFile("new.inc");
    ASSERT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->tabText(1), "new.inc");
    form(1)->editor()->insertPlainText("printr 2");
    trigger("actionSave");
    EXPECT_EQ(readFile("new.inc"), QByteArray("printr 2"));
}

TEST_F(ProgramFilesTest, HelpPagesOpenFromTheApplicationsHelpFolderOrNameThePageLookedFor) {
    // The pages are not delivered: the test's own application folder holds one.
    const QByteArray savedFolder = qgetenv("VORNIC_APP_DIR");
    qputenv("VORNIC_APP_DIR", folder.path().toUtf8());
    writeFile("Help/Getting Started.html", "<p>start</p>");
    std::vector<QUrl> opened;
    bool shellOpens = true;
    setShellOpenHook([&](const QUrl& url) {
        opened.push_back(url);
        return shellOpens;
    });
    trigger("actionGetting_started");
    trigger("actionWindows_Application");  // no such page
    shellOpens = false;
    trigger("actionGetting_started");      // the desktop cannot open it
    setShellOpenHook(nullptr);
    if (savedFolder.isNull())
        qunsetenv("VORNIC_APP_DIR");
    else
        qputenv("VORNIC_APP_DIR", savedFolder);

    const QString help = folder.path() + "/Help/";
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(help + "Getting Started.html"),
                                         QUrl::fromLocalFile(help + "Getting Started.html")}));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, IdeDialogKind::Critical);
    EXPECT_EQ(dialogs[0].text, "Help page not found:\n" + help + "Creating Windows Apps.html");
    EXPECT_EQ(dialogs[1].kind, IdeDialogKind::Critical);
    EXPECT_EQ(dialogs[1].text, "Could not open the help page:\n" + help + "Getting Started.html");
}

}  // namespace

TEST_F(ProgramFilesTest, FindWrapsAroundAndReplaceAllIsOneUndoStep) {
    MobileSourceFileForm* tab = access->forms().at(0);
    tab->editor()->setPlainText("dim count\ncount = Count + 1\nprintr count\n");
    QTextCursor end = tab->editor()->textCursor();
    end.movePosition(QTextCursor::End);
    tab->editor()->setTextCursor(end);

    // Find wraps to the first match; whole words and case are honoured.
    ASSERT_TRUE(tab->find("count", true, true));
    EXPECT_EQ(tab->editor()->textCursor().blockNumber(), 0);
    EXPECT_EQ(tab->editor()->textCursor().selectedText(), "count");
    ASSERT_TRUE(tab->find("Count", true, false));
    EXPECT_EQ(tab->editor()->textCursor().blockNumber(), 1);
    EXPECT_FALSE(tab->find("coun", false, true));
    EXPECT_EQ(tab->editor()->textCursor().selectedText(), "Count");  // the cursor stays

    // A replacement holding the search text is not replaced again, and one undo takes it all back.
    const QString before = tab->text();
    tab->findAndReplace("count", "counter", true, false, false);
    EXPECT_EQ(tab->text(), "dim counter\ncounter = counter + 1\nprintr counter\n");
    tab->editor()->undo();
    EXPECT_EQ(tab->text(), before);

    // Nothing to replace: nothing changes and no undo step is added.
    const int steps = tab->editor()->document()->availableUndoSteps();
    tab->findAndReplace("missing", "x", true, false, false);
    EXPECT_EQ(tab->editor()->document()->availableUndoSteps(), steps);
    EXPECT_EQ(tab->text(), before);

    // A single replace takes the next match only.
    tab->editor()->moveCursor(QTextCursor::Start);
    tab->findAndReplace("count", "n", false, true, true);
    EXPECT_EQ(tab->text(), "dim n\ncount = Count + 1\nprintr count\n");
}

// Programs in folders named as Russian and Chinese desktops name them, and the IDE installed in
// such a folder: the picture beside the program loads, its files land beside it and nowhere
// else, the default program folder is the localised Documents folder, and the vornicmobile
// executable started from such a folder finds its charset and sound module.
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "ideenvironment.h"
#include "ideharness.h"

namespace {

// Loads the picture beside it, writes a file under a new folder and reads it back.
const char* const pictureProgram =
    "language vornic\n"
    "dim h, t\n"
    "t = loadtex(\"floor.png\")\n"
    "h = OpenFileWrite(\"saves/save.txt\")\n"
    "WriteLine(h, \"saved\")\n"
    "CloseFile(h)\n"
    "h = OpenFileRead(\"saves/save.txt\")\n"
    "printr \"texture \"; t <> 0; \" \"; ReadLine(h)\n"
    "CloseFile(h)\n";

void writePicture(const QString& path) {
    QImage picture(4, 2, QImage::Format_RGBA8888);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

// Every entry below folder, relative to it, one a line in order.
std::string treeOf(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names.join('\n').toStdString();
}

class FolderNamesTest : public IdeFixture {};

TEST_F(FolderNamesTest, AProgramInAFolderSoNamedRunsWithItsPictureAndKeepsItsFiles) {
    struct Place {
        const char* top;
        const char* game;
    };
    for (const Place& place : {Place{"Документы", "игра"}, Place{"文档", "游戏"}}) {
        const QString top = place.top, game = top + "/" + place.game;
        SCOPED_TRACE(game.toStdString());
        writeFile(game + "/main.vrnm", pictureProgram);
        writePicture(path(game + "/floor.png"));
        access->settings().createProgramVmOnSave = true;  // "program.vm" beside it too
        access->openFile(path(game + "/main.vrnm"));
        ASSERT_EQ(form(0)->fileName.toStdString(), path(game + "/main.vrnm").toStdString());
        EXPECT_EQ(tabs()->tabText(0).toStdString(), "main.vrnm");
        trigger("actionRun");
        ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
        EXPECT_EQ(row(0), "texture -1 saved");
        EXPECT_EQ(readFile(game + "/saves/save.txt"), "saved\r\n");
        // Nothing beside the program's folder, no "?" folder.
        QStringList expected = {top, game, game + "/floor.png", game + "/main.vrnm", game + "/program.vm",
                                game + "/saves", game + "/saves/save.txt"};
        expected.sort();
        EXPECT_EQ(treeOf(folder.path()), expected.join('\n').toStdString());
        QDir(path(top)).removeRecursively();
    }
}

// A desktop in Russian names the Documents folder "Документы": a new program's folder lies in it.
class LocalisedDocumentsTest : public IdeFixture {
protected:
    void SetUp() override {
        home = qEnvironmentVariable("HOME");
        dirsFile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
        QDir().mkpath(QFileInfo(dirsFile).path());
        QFile file(dirsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
        file.close();
        IdeFixture::SetUp();
    }
    void TearDown() override {
        IdeFixture::TearDown();
        QFile::remove(dirsFile);
        QDir(home + "/Документы").removeRecursively();
    }
    QString home, dirsFile;
};

TEST_F(LocalisedDocumentsTest, ANewProgramsFilesLandInTheDefaultProgramFolder) {
    const QString programFolder = home + "/Документы/Vornic Mobile";
    ASSERT_TRUE(QFileInfo(programFolder).isDir());
    run("language vornic\ndim h\nh = OpenFileWrite(\"new.txt\")\nWriteLine(h, \"new\")\nCloseFile(h)\n");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    QFile written(programFolder + "/new.txt");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new\r\n");
    EXPECT_FALSE(QFileInfo::exists(home + "/?????????"));
}

// The IDE's folder copied into one so named, as a clone into "~/Загрузки" makes it, runs a
// program with "-r": the charset and the sound module are found beside the executable.
TEST(FolderNamesBinaryTest, TheIdeStartedFromAFolderSoNamedRunsAProgram) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-xvfb.sh";
    QTemporaryDir work, home;
    const QString installed = work.path() + "/Программы2";
    const QString built = QFileInfo(VORNICMOBILE_BINARY).path();
    ASSERT_TRUE(QDir().mkpath(installed));
    for (const QString& name : {QString("vornicmobile"), QString("charset.png"), QString("libVrncSound.so")})
        ASSERT_TRUE(QFile::copy(built + "/" + name, installed + "/" + name)) << name.toStdString();
    const QString folder = work.path() + "/Загрузки/игра";
    ASSERT_TRUE(QDir().mkpath(folder));
    writePicture(folder + "/floor.png");
    QFile program(folder + "/hi.vrnm");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("language vornic\ndim h, t\nt = loadtex(\"floor.png\")\nh = OpenFileWrite(\"ran.txt\")\n"
                  "WriteLine(h, \"texture \" + t)\nCloseFile(h)\n");
    program.close();

    QProcess process;
    process.setProcessEnvironment(ideEnvironmentOnX(home.path()));
    process.start(installed + "/vornicmobile", {"-r", folder + "/hi.vrnm"});
    ASSERT_TRUE(process.waitForStarted());
    // The program ends with its window open: the file it writes tells that it ran.
    QDeadlineTimer deadline(30000);
    QFile ran(folder + "/ran.txt");
    while (!deadline.hasExpired() && process.state() == QProcess::Running && ran.size() == 0)
        process.waitForFinished(50);
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(running) << errors.toStdString();
    EXPECT_FALSE(errors.contains("MESSAGEBOX:")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("DIALOG:")) << errors.toStdString();
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression("^texture [1-9][0-9]*\r\n$").match(ran.readAll()).hasMatch());
    EXPECT_EQ(treeOf(folder), "floor.png\nhi.vrnm\nran.txt");
}

}  // namespace

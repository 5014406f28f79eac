// Files the editor reads by the compiler's rule, through every way it opens one (File > Open,
// the command line, include-line clicks, the tabs a run opens): NUL characters, FIFOs,
// devices and files over the size limit refused with the reason and no tab; UTF-16 and
// UTF-32 files decoded and saved back as UTF-8.
#include "ideharness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "compiler/sourcetext.h"

namespace {

using SourceFilesTest = IdeFixture;

const QString binaryReason = "\nHolds NUL characters: a binary file, not a program text";
const QString irregularReason = "\nNot a regular file";

// A writer that comes to the FIFO only after a while: a reader that blocks in its open is
// released then, so the test ends either way and measures how long the open took.
class LateWriter {
public:
    explicit LateWriter(const QString& fifo) : path(QFile::encodeName(fifo).toStdString()) {
        thread = std::thread([this] {
            auto start = std::chrono::steady_clock::now();
            while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!done) {
                int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~LateWriter() {
        done = true;
        thread.join();
    }

private:
    std::string path;
    std::atomic<bool> done{false};
    std::thread thread;
};

const char nulProgram[] = "language vornic\nprintr \"one\"\n\0printr \"two\"\nprintr \"three\"\n";

}  // namespace

TEST_F(SourceFilesTest, AFileWithANulIsRefusedEverywhereAndNothingOfItIsLost) {
    const QByteArray bytes(nulProgram, sizeof nulProgram - 1);
    ASSERT_EQ(bytes.size(), 58);
    writeFile("nul.vrnm", bytes);

    // File > Open: the box names the file and why; no tab shows part of it.
    answers = {path("nul.vrnm")};
    trigger("actionOpen_Program");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].kind, IdeDialogKind::Critical);
    EXPECT_EQ(dialogs[1].text, "Could not open file:\n" + path("nul.vrnm") + binaryReason);
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->tabText(0), "unnamed");
    EXPECT_EQ(form(0)->text(), "");
    // A save from here cannot reach the file.
    form(0)->editor()->insertPlainText("x");
    trigger("actionSave");  // the Save As dialog, cancelled
    EXPECT_EQ(readFile("nul.vrnm"), bytes);

    // An include click and a run: the compiler refuses it too, at the include line.
    writeFile("main.vrnm", "language vornic\ninclude nul.vrnm\n");
    access->openFile(path("main.vrnm"));
    dialogs.clear();
    access->openOrSelectFile("nul.vrnm");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Could not open file:\n" + path("nul.vrnm") + binaryReason);
    EXPECT_EQ(tabs()->count(), 1);
    trigger("actionRun");
    EXPECT_EQ(status(), "Unable to open file: nul.vrnm");
    EXPECT_EQ(form(0)->currentLine(), 1);
    EXPECT_EQ(readFile("nul.vrnm"), bytes);
}

TEST_F(SourceFilesTest, ATabARunWouldOpenForAFileNoLongerReadableIsRefused) {
    writeFile("main.vrnm", "language vornic\ninclude lib.inc\nfill(10)\n");
    writeFile("lib.inc", "sub fill(n)\n  dim b(2)\n  b(n) = 1\nendsub\n");
    access->openFile(path("main.vrnm"));
    form(0)->gotoLine(2, 0);
    trigger("actionRun");  // compiled: the first slice runs later
    writeFile("lib.inc", QByteArray("sub fill(n)\n\0", 13));
    ASSERT_TRUE(waitFor([&] { return access->runState() == stopped; }));
    EXPECT_EQ(status(), "Array index out of range");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Could not open file:\n" + path("lib.inc") + binaryReason);
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_EQ(form(0)->currentLine(), 2);  // the main tab's cursor stays
}

TEST_F(SourceFilesTest, FifosAndDevicesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.vrnm")).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.inc")).constData(), 0600), 0);
    {
        LateWriter writer(path("pipe.vrnm"));
        QElapsedTimer clock;
        clock.start();
        access->openFile(path("pipe.vrnm"));
        EXPECT_LT(clock.elapsed(), 2000);
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Could not open file:\n" + path("pipe.vrnm") + irregularReason);
    EXPECT_EQ(tabs()->tabText(0), "unnamed");

    writeFile("main.vrnm", "language vornic\ninclude pipe.inc\ninclude /dev/zero\n");
    access->openFile(path("main.vrnm"));
    for (const QString& name : {QString("pipe.inc"), QString("/dev/zero")}) {
        dialogs.clear();
        LateWriter writer(path("pipe.inc"));
        QElapsedTimer clock;
        clock.start();
        access->openOrSelectFile(name);
        EXPECT_LT(clock.elapsed(), 2000) << name.toStdString();
        ASSERT_EQ(dialogs.size(), 1u) << name.toStdString();
        EXPECT_EQ(dialogs[0].text,
                  "Could not open file:\n" + QDir::cleanPath(QDir::current().absoluteFilePath(name)) +
                      irregularReason);
        EXPECT_EQ(tabs()->count(), 1);
    }
}

TEST_F(SourceFilesTest, FilesOverTheSizeLimitAreRefusedUnread) {
    writeFile("main.vrnm", "language vornic\ninclude big.inc\n");
    writeFile("big.inc", "");
    // Sparse: past the limit without the disk space.
    ASSERT_TRUE(QFile::resize(path("big.inc"), qint64(maxSourceFileBytes) + 1));
    access->openFile(path("main.vrnm"));
    access->openOrSelectFile("big.inc");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Could not open file:\n" + path("big.inc") +
                                   "\nLarger than 128 MB, the limit for program files");
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_FALSE(access->compileProgram());
    EXPECT_EQ(access->compiler().parser.lines, std::vector<std::string>{"language vornic"});

    dialogs.clear();
    access->openFile(path("big.inc"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(tabs()->tabText(0), "unnamed");
    EXPECT_EQ(form(0)->text(), "");
}

TEST_F(SourceFilesTest, UnicodeFilesWithAMarkAreDecodedAndSavedAsUtf8) {
    const QString text = QString::fromUtf8("language vornic\nprintr \"caf\xC3\xA9 \xE2\x82\xAC\"\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16 LE", QByteArray("\xFF\xFE", 2) +
                          QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"UTF-16 BE", QByteArray()},
        {"UTF-32 LE", QByteArray()},
        {"UTF-32 BE", QByteArray()},
    };
    QVector<uint> codes = text.toUcs4();
    for (int c = 1; c < 4; ++c) {
        bool wide = c >= 2, little = c == 2;
        QByteArray& out = cases[c].bytes;
        int size = wide ? 4 : 2;
        QVector<uint> units = {0xFEFF};
        units += codes;
        for (uint unit : units)
            for (int i = 0; i < size; ++i) out += char(unit >> (8 * (little ? i : size - 1 - i)));
    }
    for (const auto& c : cases) {
        writeFile("wide.vrnm", c.bytes);
        access->openFile(path("wide.vrnm"));
        EXPECT_EQ(form(0)->text(), text) << c.name;
        ASSERT_TRUE(access->compileProgram()) << c.name << " " << access->compiler().getError();
        EXPECT_EQ(access->compiler().parser.lines,
                  (std::vector<std::string>{"language vornic", "printr \"caf\xE9 ?\"", ""}));
        form(0)->editor()->moveCursor(QTextCursor::End);
        form(0)->editor()->insertPlainText("end\n");
        trigger("actionSave");
        EXPECT_EQ(readFile("wide.vrnm"), (text + "end\n").toUtf8()) << c.name;
    }
    EXPECT_TRUE(dialogs.empty());

    // An include in UTF-16 reaches the compiler from disk alike.
    writeFile("main.vrnm", "language vornic\ninclude wide.inc\n");
    writeFile("wide.inc", cases[0].bytes);
    access->openFile(path("main.vrnm"));
    ASSERT_TRUE(access->compileProgram()) << access->compiler().getError();
    EXPECT_EQ(access->compiler().parser.lines,
              (std::vector<std::string>{"language vornic", "language vornic", "printr \"caf\xE9 ?\"", "", ""}));
}

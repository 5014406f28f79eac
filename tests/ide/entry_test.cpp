// The vornicmobile executable run as a user runs it, with message boxes written to standard
// error and answered: command-line errors, a start without a usable "charset.png" (also in an
// application folder the environment names), one without the sound module, and a program
// file that is a FIFO.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct ProcessRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;     // standard error
    QStringList boxes;  // texts of the message boxes shown
};

class EntryTest : public testing::Test {
protected:
    QTemporaryDir home;

    QString settingsFile() const { return home.path() + "/config/vornicmobile.com/VornicMobile.conf"; }

    // Starts the program with its boxes answered on standard error and a home of its own.
    void start(QProcess& process, const QString& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VORNIC_HEADLESS_DIALOGS", "1");
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.remove("VORNIC_DEBUG_LOG");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
    }

    // Runs the program; one still running after waitMs is killed.
    ProcessRun run(const QString& program, const QStringList& arguments, int waitMs = 20000) {
        QProcess process;
        start(process, program, arguments);
        ProcessRun result;
        result.finished = process.waitForFinished(waitMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.errors = QString::fromUtf8(process.readAllStandardError());
        QRegularExpressionMatchIterator boxes =
            QRegularExpression("^MESSAGEBOX: (.*)$", QRegularExpression::MultilineOption)
                .globalMatch(result.errors);
        while (boxes.hasNext()) result.boxes << boxes.next().captured(1);
        return result;
    }

    // A copy of the executable in a folder of its own, optionally with a charset.png; the
    // sound module stays behind.
    QString copyOfProgram(const QTemporaryDir& folder, const QByteArray* charset) {
        QString copy = folder.path() + "/vornicmobile";
        EXPECT_TRUE(QFile::copy(VORNICMOBILE_BINARY, copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
        if (charset) {
            QFile file(folder.path() + "/charset.png");
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*charset);
        }
        return copy;
    }
};

}  // namespace

TEST_F(EntryTest, CommandLineErrorsShowOneBoxAndExitWithoutAWindow) {
    struct Case {
        QStringList arguments;
        QString box;
    };
    const Case cases[] = {
        {{"-x"}, "Unknown option: -x"},
        {{"-d", "-Q", "prog.vrnm"}, "Unknown option: -q"},
        {{"-r"}, "Missing program name"},
        {{"-d", "-e"}, "Missing program name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ProcessRun result = run(VORNICMOBILE_BINARY, c.arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.boxes, QStringList{c.box});
        // No main window was built, so the settings were never touched.
        EXPECT_FALSE(QFile::exists(settingsFile()));
    }
}

TEST_F(EntryTest, WithoutAUsableCharsetTheProgramEndsWithOneBox) {
    const QByteArray notAPicture = "not a picture\n";
    const QByteArray* charsets[] = {nullptr, &notAPicture};
    for (const QByteArray* charset : charsets) {
        SCOPED_TRACE(charset ? "not a PNG" : "missing");
        QTemporaryDir folder;
        QString program = copyOfProgram(folder, charset);
        const QByteArray stored = "[General]\nwindow.isPortrait=true\n";
        QDir().mkpath(QFileInfo(settingsFile()).path());
        {
            QFile store(settingsFile());
            ASSERT_TRUE(store.open(QIODevice::WriteOnly));
            store.write(stored);
        }
        ProcessRun result = run(program, {});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.boxes, QStringList{"Exception: Failed to load charset.png"});
        EXPECT_TRUE(result.errors.contains("Loading charset texture: " + folder.path() + "/charset.png"))
            << result.errors.toStdString();
        // The settings had been loaded and nothing changed them: the store is as it was.
        QFile store(settingsFile());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        EXPECT_EQ(store.readAll(), stored);
    }
}

TEST_F(EntryTest, WithoutTheSoundModuleBesideItTheProgramEndsWithTheLoadersText) {
    QFile built(QFileInfo(VORNICMOBILE_BINARY).path() + "/charset.png");
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray charset = built.readAll();
    QTemporaryDir folder;
    QString program = copyOfProgram(folder, &charset);
    ProcessRun result = run(program, {});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.boxes, QStringList{"Exception: Error initialising plugin libraries: Error loading "
                                        "VrncSound.dll: " + folder.path() +
                                        "/libVrncSound.so: cannot open shared object file: No such "
                                        "file or directory"});
}

TEST_F(EntryTest, TheBuiltProgramFindsItsCharsetAndKeepsRunning) {
    QString program = VORNICMOBILE_BINARY;
    ASSERT_TRUE(QFile::exists(QFileInfo(program).path() + "/charset.png"));
    ProcessRun result = run(program, {}, 3000);
    EXPECT_FALSE(result.finished) << result.errors.toStdString();
    EXPECT_TRUE(result.boxes.isEmpty()) << result.boxes.join('\n').toStdString();
    EXPECT_TRUE(QDir(home.path() + "/Documents/Vornic Mobile").exists());
}

TEST_F(EntryTest, TheEnvironmentCanNameTheApplicationFolder) {
    QTemporaryDir folder;  // without charset.png
    qputenv("VORNIC_APP_DIR", QFile::encodeName(folder.path()));
    ProcessRun result = run(VORNICMOBILE_BINARY, {});
    qunsetenv("VORNIC_APP_DIR");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.boxes, QStringList{"Exception: Failed to load charset.png"});
    EXPECT_TRUE(result.errors.contains("Loading charset texture: " + folder.path() + "/charset.png"))
        << result.errors.toStdString();
}

TEST_F(EntryTest, AFifoNamedOnTheCommandLineIsRefusedAtOnceAndTheIdeStaysUp) {
    QTemporaryDir work;
    const QString fifo = work.path() + "/pipe.vrnm";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString box = "DIALOG: Error: Could not open file:\n" + fifo + "\nNot a regular file\n";
    for (const char* option : {"-e", "-r"}) {
        SCOPED_TRACE(option);
        QProcess process;
        start(process, VORNICMOBILE_BINARY, {option, fifo});
        // An open of the FIFO would hold the process there for good: no box, no window.
        QString errors;
        QDeadlineTimer deadline(20000);
        while (!errors.contains(box) && !deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            errors += QString::fromUtf8(process.readAllStandardError());
        }
        EXPECT_TRUE(errors.contains(box)) << errors.toStdString();
        EXPECT_EQ(process.state(), QProcess::Running);  // the IDE is shown
        process.kill();
        process.waitForFinished();
    }
}

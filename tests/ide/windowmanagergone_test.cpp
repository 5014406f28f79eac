// The vornicmobile executable run with "-r" on a display of the test's own whose window
// manager has gone (its mark still names a check window that no longer exists): the program
// runs to its end instead of the IDE aborting as its output window opens.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "ideenvironment.h"
#include "privatexserver.h"

namespace {

// Written by the program's last lines, so its presence means the run reached its end.
const char* const program =
    "language vornic\n"
    "dim h\n"
    "h = OpenFileWrite(\"ran.txt\")\n"
    "WriteLine(h, \"done\")\n"
    "CloseFile(h)\n";

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(WindowManagerGoneTest, ARunCompletesOnceTheWindowManagerHasGoneAndWhenOneStartsAgain) {
    struct Case {
        const char* name;
        bool startedAgain;  // a new window manager runs over the mark of the one that went
    };
    const Case cases[] = {{"gone", false}, {"started again", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateXServer server;
        if (!server.installed()) GTEST_SKIP() << server.failure();
        ASSERT_TRUE(server.started()) << server.failure();
        StandInWindowManager(server.name()).end();
        ASSERT_NE(server.windowManagerMark(), 0u);
        std::unique_ptr<StandInWindowManager> again;
        if (c.startedAgain) again = std::make_unique<StandInWindowManager>(server.name());

        QTemporaryDir home, work;
        {
            QFile file(work.path() + "/prog.vrnm");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(program);
        }
        QProcess process;
        QProcessEnvironment environment = ideEnvironmentOnX(home.path());
        environment.insert("DISPLAY", QString::fromStdString(server.name()));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work.path());
        process.start(VORNICMOBILE_BINARY, {"-r", "prog.vrnm"});
        ASSERT_TRUE(process.waitForStarted());

        const QString ran = work.path() + "/ran.txt";
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running &&
               fileText(ran).trimmed() != "done")
            process.waitForFinished(50);
        EXPECT_EQ(fileText(ran).trimmed(), "done");
        // The output window of a program that ended stays open, and the IDE with it.
        EXPECT_FALSE(process.waitForFinished(500));
        EXPECT_EQ(process.state(), QProcess::Running)
            << "exit code " << process.exitCode() << ": "
            << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished();

        // Only the mark of the window manager that went was taken away.
        EXPECT_EQ(server.windowManagerMark(), again ? again->checkWindow() : 0u);
    }
}

// A compute-bound program run from the IDE (Run, its output window, the run controller's
// ticks) against the same program through vornic-run, taken in turns for five rounds: prints the
// fastest run of each and their ratio. The machine is shared and its speed swings within
// minutes; the fastest run is the one least disturbed by others. Then the fastest of five runs
// of a program that presents frames at full speed; and a program of one 400 KB line against
// the same statements on many lines, opened and run in turns.
// Run under Xvfb: xvfb-run -a build/release/bench/ide_bench
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/ide/ideharness.h"

namespace {

const char* const program =
    "' s = s + i % 7 over 300 million passes\n"
    "language vornic\n"
    "dim i, s\n"
    "for i = 1 to 300000000\n"
    "  s = s + i % 7\n"
    "next\n"
    "printr s\n";

double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

using IdeSpeed = IdeFixture;

TEST_F(IdeSpeed, AComputeBoundProgramRunsAtTheHeadlessSpeed) {
    writeFile("loop.vrnm", program);
    std::vector<double> headless, ide, starts, running;
    access->openFile(path("loop.vrnm"));
    // Taken in turns, so that what else the machine does weighs on both alike.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess runner;
        runner.start(VORNIC_RUN_BINARY, {"--max-steps", "40000000000", path("loop.vrnm")});
        ASSERT_TRUE(runner.waitForFinished(-1));
        headless.push_back(double(clock.nsecsElapsed()) / 1e9);
        const std::string printed = runner.readAllStandardOutput().trimmed().toStdString();

        clock.restart();
        trigger("actionRun");
        starts.push_back(double(clock.nsecsElapsed()) / 1e9);
        ASSERT_TRUE(waitForStatus("Program completed", 600000)) << status().toStdString();
        ide.push_back(double(clock.nsecsElapsed()) / 1e9);
        EXPECT_EQ(row(0), printed);
        running.push_back(ide.back() - starts.back());
    }
    std::printf("IDE %.3f s (%.3f s once compiled and the window open), vornic-run %.3f s: ratio %.2f "
                "(%.2f once the window is open)\n",
                fastest(ide), fastest(running), fastest(headless), fastest(ide) / fastest(headless),
                fastest(running) / fastest(headless));
}

// A program that presents frames as fast as it can: what the window's own work at each
// present costs.
TEST_F(IdeSpeed, FramesArePresentedAtFullSpeed) {
    const QString frames = "' 500 frames of a full text screen, each cleared, written and presented\n"
                           "language vornic\n"
                           "dim i, r\n"
                           "textmode(TEXT_BUFFERED)\n"
                           "for i = 1 to 500\n"
                           "  cls\n"
                           "  for r = 1 to 47 : printr \"frame \" + i + \" row \" + r : next\n"
                           "  drawtext()\n"
                           "next\n";
    writeFile("frames.vrnm", frames.toLatin1());
    access->openFile(path("frames.vrnm"));
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        trigger("actionRun");
        ASSERT_TRUE(waitForStatus("Program completed", 600000)) << status().toStdString();
        times.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::printf("500 frames: %.3f s (the fastest of five runs)\n", fastest(times));
}

// 36,000 statements ("a = a + 1", 11 bytes with their separator) on one 400 KB line or on as
// many lines. Qt lays out a whole line wherever it is shown: the open is timed until the
// editor has painted the text once, the run from Run to "Program completed", both in turns,
// five rounds, the fastest of each.
TEST_F(IdeSpeed, OneLongLineAgainstManyLines) {
    constexpr int statements = 36000;
    QByteArray oneLine = "language vornic\ndim a\n", manyLines = oneLine;
    for (int i = 0; i < statements; ++i) {
        oneLine += i + 1 < statements ? "a = a + 1: " : "a = a + 1\n";
        manyLines += "a = a + 1\n";
    }
    oneLine += "printr a\n";
    manyLines += "printr a\n";
    writeFile("oneline.vrnm", oneLine);
    writeFile("manylines.vrnm", manyLines);
    editor->show();
    waitFor([] { return false; }, 300);
    struct Times {
        std::vector<double> open, run, headless;
    } times[2];
    const char* const names[2] = {"oneline.vrnm", "manylines.vrnm"};
    for (int round = 0; round < 5; ++round) {
        for (int which = 0; which < 2; ++which) {
            QElapsedTimer clock;
            clock.start();
            QProcess runner;
            runner.start(VORNIC_RUN_BINARY, {path(names[which])});
            ASSERT_TRUE(runner.waitForFinished(-1));
            times[which].headless.push_back(double(clock.nsecsElapsed()) / 1e9);
            EXPECT_EQ(runner.readAllStandardOutput().trimmed(), QByteArray::number(statements));

            clock.restart();
            access->openFile(path(names[which]));
            form(0)->editor()->viewport()->repaint();
            times[which].open.push_back(double(clock.nsecsElapsed()) / 1e9);
            waitFor([] { return false; }, 200);

            clock.restart();
            trigger("actionRun");
            ASSERT_TRUE(waitForStatus("Program completed", 600000)) << status().toStdString();
            times[which].run.push_back(double(clock.nsecsElapsed()) / 1e9);
            EXPECT_EQ(row(0), std::to_string(statements));
        }
    }
    const Times& one = times[0];
    const Times& many = times[1];
    std::printf("one 400 KB line: open %.3f s, Run to its end %.3f s, vornic-run %.3f s\n", fastest(one.open),
                fastest(one.run), fastest(one.headless));
    std::printf("36000 lines:     open %.3f s, Run to its end %.3f s, vornic-run %.3f s\n", fastest(many.open),
                fastest(many.run), fastest(many.headless));
    std::printf("one line / many lines: open %.2f, run %.2f\n", fastest(one.open) / fastest(many.open),
                fastest(one.run) / fastest(many.run));
}

}  // namespace

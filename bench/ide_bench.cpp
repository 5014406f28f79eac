// A compute-bound program run from the IDE (Run, its output window, the run controller's
// ticks) against the same program through vornic-run: prints both times, the medians of five
// runs, and the median of the five rounds' ratios (the machine's speed drifts between rounds).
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using IdeSpeed = IdeFixture;

TEST_F(IdeSpeed, AComputeBoundProgramRunsAtTheHeadlessSpeed) {
    writeFile("loop.vrnm", program);
    std::vector<double> headless, ide, starts, ratios, ratiosOpen;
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
        ratios.push_back(ide.back() / headless.back());
        ratiosOpen.push_back((ide.back() - starts.back()) / headless.back());
    }
    std::printf("IDE %.3f s (of which compiling and opening the window %.3f s), vornic-run %.3f s: ratio %.2f "
                "(%.2f once the window is open)\n",
                median(ide), median(starts), median(headless), median(ratios), median(ratiosOpen));
}

}  // namespace

// How long the IDE's event loop stands still while it opens, runs and shows the error of big
// generated programs (deeply nested blocks, many flat lines, a 50 MB million-line program),
// beside vornic-run's time for the same file, and while a program runs costly instructions
// (an upper-cased 128 MB string), with the time Escape, Stop and a close request take to end
// it. The stall is the longest gap between the beats of a 5 ms timer.
// Run under Xvfb: DISPLAY=:N build/release/bench/ide_freeze_bench
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/ide/ideharness.h"

namespace {

std::string nestedIfs(int depth) {
    std::string text = "language vornic\ndim a\n";
    for (int i = 0; i < depth; ++i) text += "if a = 0 then\n";
    text += "a = 1\n";
    for (int i = 0; i < depth; ++i) text += "endif\n";
    return text + "printr a\n";
}

std::string flatLines(int count) {
    std::string text = "language vornic\ndim a\n";
    for (int i = 0; i < count; ++i) text += "a = a + 1\n";
    return text + "printr a\n";
}

// About 55 bytes a line; failing at its last line when asked.
std::string paddedLines(int count, bool failAtEnd) {
    std::string text = "language vornic\ndim a, b\ndim arr(3)\n";
    char line[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "a = a + 1: b = b + a %% 7   ' line %07d padding text\n", i);
        text += line;
    }
    return text + (failAtEnd ? "arr(a) = 1\n" : "printr a\n");
}

// Records the longest gap between the beats of a short timer while it lives.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&beat, &QTimer::timeout, [this] { mark(); });
        beat.start(5);
        clock.start();
    }
    void mark() {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    double longestSeconds() const { return double(longest) / 1e9; }

private:
    QTimer beat;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
};

using IdeFreeze = IdeFixture;

TEST_F(IdeFreeze, BigProgramsStallTheIdeAboutAsLongAsTheyTakeToCompileAndRun) {
    struct Case {
        const char* name;
        std::string text;
        const char* endStatus;
    };
    const Case cases[] = {
        {"100000 nested ifs", nestedIfs(100000), "Program completed"},
        {"200000 flat lines", flatLines(200000), "Program completed"},
        {"1000000 lines, 55 MB", paddedLines(1000000, false), "Program completed"},
        {"1000000 lines, error at the end", paddedLines(1000000, true), "Array index out of range"},
    };
    // Shown as a user sees it: a hidden editor lays out nothing.
    editor->show();
    waitFor([] { return false; }, 300);
    for (const Case& c : cases) {
        writeFile("big.vrnm", QByteArray::fromStdString(c.text));
        QElapsedTimer clock;
        clock.start();
        QProcess runner;
        runner.start(VORNIC_RUN_BINARY, {"--max-steps", "40000000000", path("big.vrnm")});
        ASSERT_TRUE(runner.waitForFinished(-1));
        const double headless = double(clock.nsecsElapsed()) / 1e9;

        double open;
        {
            StallMeter meter;
            access->openFile(path("big.vrnm"));
            meter.mark();
            waitFor([] { return false; }, 500);  // what the open left for the event loop
            open = meter.longestSeconds();
        }
        double runs[2];
        for (double& stall : runs) {
            StallMeter meter;
            trigger("actionRun");
            meter.mark();
            ASSERT_TRUE(waitForStatus(c.endStatus, 1200000)) << status().toStdString();
            waitFor([] { return false; }, 200);
            stall = meter.longestSeconds();
        }
        std::printf("%-32s vornic-run %6.2f s; longest stall: open %6.2f s, first run %6.2f s, second run %6.2f s\n",
                    c.name, headless, open, runs[0], runs[1]);
        std::fflush(stdout);
    }
}

TEST_F(IdeFreeze, CostlyInstructionsStallTheIdeByOneInstructionAtMost) {
    const QString program =
        "language vornic\n"
        "dim s$, t$, i\n"
        "s$ = \"ab\"\n"
        "for i = 1 to 26: s$ = s$ + s$: next\n"
        "while true: t$ = ucase$(s$): wend\n";
    editor->show();
    const char* const ways[] = {"Escape", "Stop", "close"};
    for (int way = 0; way < 3; ++way) {
        run(program);
        double stall;
        {
            StallMeter meter;
            waitFor([] { return false; }, 3000);
            meter.mark();  // a tick that outlasted the wait
            stall = meter.longestSeconds();
        }
        QElapsedTimer clock;
        clock.start();
        if (way == 0) pressKey(GLFW_KEY_ESCAPE);
        if (way == 1) QTimer::singleShot(0, [&] { trigger("actionRun"); });
        if (way == 2) askWindowToClose();
        ASSERT_TRUE(waitFor([&] { return access->runState() == stopped; }, 1200000));
        std::printf("128 MB ucase$ loop: longest stall over 3 s of running %6.2f s; %s ends it in %6.2f s\n",
                    stall, ways[way], double(clock.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
    }
}

}  // namespace

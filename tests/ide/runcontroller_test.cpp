// The run and debug controller driven through the main window's actions: programs that end,
// fail, loop, sleep and wait for input, pausing, stepping and stopping, the output window's
// close and Escape, its last frame shown again after the run, the keys a run starts with, the
// integer division fault, compile errors, "program.vm" and a sound.
#include "ideharness.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>

#include "tests/threadtime.h"
#include "tests/writefailures.h"
#include "xtestinput.h"

namespace {

using RunControllerTest = IdeFixture;

// The input focus moved on the X server, as when the user switches to another window. The
// input's lock keeps the tests that move the focus on purpose away meanwhile.
class RunControllerFocusTest : public IdeFixture {
protected:
    XTestInput input;
    bool watching = false, gained = false, lost = false;

    // The output window gets the focus and then loses it to another window; each waits for the
    // output window's own event. A window manager keeps a focus that is sent nowhere.
    void loseFocus() {
        GLFWwindow* window = outputWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(input.isOpen());
        if (!watching) {
            access->display().focusChanged.push_back([this](GLFWwindow*, int focused) {
                (focused ? gained : lost) = true;
            });
            watching = true;
        }
        gained = lost = false;
        input.focus(window);
        ASSERT_TRUE(waitFor([&] { return gained || glfwGetWindowAttrib(window, GLFW_FOCUSED); }));
        input.focusElsewhere();
        ASSERT_TRUE(waitFor([&] { return lost; }));
    }
};

// Whether the frame the output window shows has a pixel that is not black in the rectangle
// (window pixels, from the top left).
bool shownFrameHasLitPixels(GLFWwindow* window, int x, int y, int width, int height) {
    glfwMakeContextCurrent(window);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    // Mesa's software renderer keeps the presented frame in the back buffer after a swap.
    glReadBuffer(GL_BACK);
    glReadPixels(x, viewport[3] - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] | pixels[i + 1] | pixels[i + 2]) return true;
    return false;
}

// The colour the output window shows at a window pixel (from the top left).
struct Colour {
    int red, green, blue;
    bool operator==(const Colour& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

Colour shownColourAt(GLFWwindow* window, int x, int y) {
    glfwMakeContextCurrent(window);
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    unsigned char pixel[4] = {};
    glReadBuffer(GL_BACK);  // Mesa's software renderer keeps the presented frame there
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    return {pixel[0], pixel[1], pixel[2]};
}

// What the window system leaves in a window it exposes: anything but the program's frame.
void scribbleOver(GLFWwindow* window) {
    glfwMakeContextCurrent(window);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Sky blue with a yellow square in the bottom-left corner, drawn with the program's own GL
// calls, which leave the scissor test on.
const char* const skyWithYellowCorner = "language vornic\n"
                                        "glclearcolor(0.0, 0.5, 1.0, 1.0)\n"
                                        "glclear(GL_COLOR_BUFFER_BIT)\n"
                                        "glenable(GL_SCISSOR_TEST)\n"
                                        "glscissor(0, 0, 64, 64)\n"
                                        "glclearcolor(1.0, 1.0, 0.0, 1.0)\n"
                                        "glclear(GL_COLOR_BUFFER_BIT)\n";

TEST_F(RunControllerTest, AnEndedProgramsWindowShowsItsLastFrameWhenExposedAgain) {
    // Another clear colour left behind as well.
    const QString draw = QString(skyWithYellowCorner) +
                         "glclearcolor(0.0, 1.0, 0.0, 1.0)\n"
                         "swapbuffers()\n";
    const Colour sky{0, 128, 255}, yellow{255, 255, 0}, scribble{255, 0, 255};
    struct Case {
        const char* name;
        QString program;
        const char* endStatus;
    };
    const Case cases[] = {
        {"completed", draw, "Program completed"},
        {"run-time error", draw + "dim a(1)\na(2) = 0\n", "Array index out of range"},
        {"stopped", draw + "again:\ngoto again\n", "Stopped"},
    };
    // Outlives the display, which keeps its hooks.
    auto swaps = std::make_shared<int>(0);
    access->display().afterSwap.push_back([swaps] { ++*swaps; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.program);
        if (QString(c.endStatus) == "Stopped") {
            ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000; }));
            // While it runs, the program's frames are all the window shows.
            const int before = *swaps;
            askWindowToRedraw();
            EXPECT_EQ(*swaps, before);
            trigger("actionRun");
        }
        ASSERT_TRUE(waitForStatus(c.endStatus)) << status().toStdString();
        const int height = access->display().height();
        scribbleOver(outputWindow());
        ASSERT_EQ(shownColourAt(outputWindow(), 10, 10), scribble);
        askWindowToRedraw();
        EXPECT_EQ(shownColourAt(outputWindow(), 10, 10), sky);
        EXPECT_EQ(shownColourAt(outputWindow(), 100, height - 10), sky);
        EXPECT_EQ(shownColourAt(outputWindow(), 10, height - 10), yellow);
        EXPECT_EQ(shownColourAt(outputWindow(), 63, height - 64), yellow);
        EXPECT_EQ(shownColourAt(outputWindow(), 64, height - 65), sky);
    }

    // Hidden and shown again, as a window is minimised and restored.
    scribbleOver(outputWindow());
    glfwHideWindow(outputWindow());
    glfwShowWindow(outputWindow());
    EXPECT_TRUE(waitFor([&] { return shownColourAt(outputWindow(), 10, 10) == sky; }, 3000))
        << shownColourAt(outputWindow(), 10, 10);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RunControllerTest, AResizedWindowShowsTheLastFrameUnscaledAtItsTopLeftOnBlack) {
    // A green square in the frame's top-left corner as well: where the two squares land shows
    // how the frame was placed.
    const QString draw = QString(skyWithYellowCorner) +
                         "glscissor(0, windowheight() - 32, 32, 32)\n"
                         "glclearcolor(0.0, 1.0, 0.0, 1.0)\n"
                         "glclear(GL_COLOR_BUFFER_BIT)\n"
                         "swapbuffers()\n";
    const Colour sky{0, 128, 255}, yellow{255, 255, 0}, green{0, 255, 0}, black{0, 0, 0};
    // The frame that was kept at that size, shown in a window of another size.
    auto expectFrameAtTopLeftOnBlack = [&](int keptWidth, int keptHeight, int width, int height) {
        EXPECT_EQ(shownColourAt(outputWindow(), 5, 5), green);
        EXPECT_EQ(shownColourAt(outputWindow(), 40, 40), sky);
        EXPECT_EQ(shownColourAt(outputWindow(), std::min(keptWidth, width) - 1, std::min(keptHeight, height) - 1),
                  sky);
        if (height >= keptHeight) {
            EXPECT_EQ(shownColourAt(outputWindow(), 10, keptHeight - 10), yellow);
            EXPECT_EQ(shownColourAt(outputWindow(), 63, keptHeight - 64), yellow);
            EXPECT_EQ(shownColourAt(outputWindow(), 64, keptHeight - 65), sky);
        }
        if (width > keptWidth) {
            EXPECT_EQ(shownColourAt(outputWindow(), keptWidth + 10, 10), black);
        }
        if (height > keptHeight) {
            EXPECT_EQ(shownColourAt(outputWindow(), 10, keptHeight + 10), black);
        }
        EXPECT_EQ(shownColourAt(outputWindow(), width - 1, height - 1),
                  width > keptWidth || height > keptHeight ? black : sky);
    };
    struct Case {
        const char* name;
        int screenMode;
        bool portrait;
        int width, height;  // the window made that size after the run
    };
    const Case cases[] = {
        {"800x600 grown", 1, false, 1000, 800},
        {"480x640 portrait grown", 0, true, 800, 700},
        {"800x600 shrunk", 1, false, 640, 400},
    };
    // The next test in this process starts with the default size again, whatever fails here.
    struct DefaultSizeAfterwards {
        WindowSettings& window;
        ~DefaultSizeAfterwards() { window = WindowSettings(); }
    } defaultSizeAfterwards{access->settings().window};
    auto refreshes = std::make_shared<int>(0);  // outlives the display, which keeps its hooks
    access->display().refreshNeeded.push_back([refreshes](GLFWwindow*) { ++*refreshes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        access->settings().window.screenMode = c.screenMode;
        access->settings().window.isPortrait = c.portrait;
        run(draw);
        ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
        const int keptWidth = access->display().width(), keptHeight = access->display().height();
        ASSERT_EQ(keptWidth, c.portrait ? 480 : 800);

        const int before = *refreshes;
        glfwSetWindowSize(outputWindow(), c.width, c.height);
        ASSERT_TRUE(waitFor([&] {
            return access->display().width() == c.width && access->display().height() == c.height &&
                   *refreshes > before;
        })) << access->display().width() << "x" << access->display().height();
        // Whatever else the window system still delivers for the new size.
        QTest::qWait(200);
        expectFrameAtTopLeftOnBlack(keptWidth, keptHeight, c.width, c.height);

        // Minimised and restored at the new size.
        scribbleOver(outputWindow());
        glfwHideWindow(outputWindow());
        glfwShowWindow(outputWindow());
        ASSERT_TRUE(waitFor([&] { return shownColourAt(outputWindow(), 40, 40) == sky; }, 3000));
        expectFrameAtTopLeftOnBlack(keptWidth, keptHeight, c.width, c.height);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RunControllerTest, AProgramRunsToItsEndAndLeavesTheWindowOpen) {
    run("language vornic\nprintr \"hello\"\nprintr 6 * 7\n");
    EXPECT_EQ(access->runState(), running);
    EXPECT_EQ(status(), "Running...");
    EXPECT_TRUE(form(0)->editor()->isReadOnly());
    EXPECT_EQ(action("actionRun")->text(), "Stop");
    EXPECT_TRUE(action("actionRun")->shortcut().isEmpty());
    EXPECT_TRUE(action("actionPause")->isEnabled());
    EXPECT_FALSE(action("actionStep_Into")->isEnabled());
    EXPECT_FALSE(action("actionNew_Program")->isEnabled());
    EXPECT_TRUE(action("actionRecreate_OpenGL_window")->isEnabled());

    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "hello");
    EXPECT_EQ(row(1), "42");
    // The text reaches the window itself: the character set was rebuilt in its context.
    EXPECT_TRUE(shownFrameHasLitPixels(outputWindow(), 0, 0, 5 * 16, 16));
    EXPECT_FALSE(shownFrameHasLitPixels(outputWindow(), 0, 3 * 16, 5 * 16, 16));
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_NE(outputWindow(), nullptr);
    EXPECT_FALSE(access->idleTimer().isActive());
    EXPECT_FALSE(form(0)->editor()->isReadOnly());
    EXPECT_EQ(action("actionRun")->text(), "Run");
    EXPECT_EQ(action("actionRun")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(access->display().width(), access->settings().window.width());

    // A program of "end" alone completes too, in a new window.
    run("end\n");
    ASSERT_TRUE(waitForStatus("Program completed"));
    EXPECT_NE(outputWindow(), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RunControllerTest, SpritesReachTheWindowAndTheNextRunStartsWithoutThem) {
    // The character set as a sprite over the middle quarter of the 640 by 480 sprite area.
    run("language vornic\ndim s\ns = newsprite(1)\nsprsetpos(320, 240)\nsprsetsize(320, 240)\n");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    int w = access->display().width(), h = access->display().height();
    EXPECT_TRUE(shownFrameHasLitPixels(outputWindow(), w / 4, h / 4, w / 2, h / 2));
    EXPECT_FALSE(shownFrameHasLitPixels(outputWindow(), 0, 0, w / 4 - 1, h / 4 - 1));

    run("language vornic\nprintr spritecount()\n");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "0");
    EXPECT_FALSE(shownFrameHasLitPixels(outputWindow(), w / 4, h / 4, w / 2, h / 2));
}

TEST_F(RunControllerTest, ARunTimeErrorShowsItsTextAtTheFailingLineAlsoInAnIncludeTab) {
    run("language vornic\ndim a(3)\nprintr \"before\"\na(10) = 1\nprintr \"after\"\n");
    ASSERT_TRUE(waitFor([&] { return access->runState() == stopped; }));
    EXPECT_EQ(status(), "Array index out of range");
    EXPECT_EQ(form(0)->currentLine(), 3);
    EXPECT_EQ(row(0), "before");
    EXPECT_EQ(row(1), "");

    // The failing line in an include opens its file as a tab and goes there.
    writeFile("main.vrnm", "language vornic\ninclude lib.inc\nfill(10)\n");
    writeFile("lib.inc", "sub fill(n)\n  dim b(2)\n  b(n) = 1\nendsub\n");
    access->openFile(path("main.vrnm"));
    trigger("actionRun");
    ASSERT_TRUE(waitFor([&] { return access->runState() == stopped; }));
    EXPECT_EQ(status(), "Array index out of range");
    ASSERT_EQ(access->forms().size(), 2u);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(tabs()->tabText(1), "lib.inc");
    EXPECT_EQ(form(1)->currentLine(), 2);
}

TEST_F(RunControllerTest, CompileErrorsGoToTheirFileAndLineWithTheMessage) {
    setProgram("language vornic\ndim i\nprintr i\nfor i = 1 to 3\n");
    trigger("actionRun");
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_EQ(outputWindow(), nullptr);
    EXPECT_FALSE(status().isEmpty());
    EXPECT_EQ(status(), QString::fromStdString(access->compiler().getError()));
    EXPECT_GE(form(0)->currentLine(), 3);

    // An include that cannot be found: the include line itself.
    setProgram("language vornic\nprintr 1\ninclude missing.inc\n");
    trigger("actionRun");
    EXPECT_EQ(status(), "Unable to open file: missing.inc");
    EXPECT_EQ(form(0)->currentLine(), 2);

    // In an included file on disk: the file opens as a tab at the failing line.
    writeFile("main.vrnm", "language vornic\ninclude bad.inc\n");
    writeFile("bad.inc", "dim x\nx = = 2\n");
    access->openFile(path("main.vrnm"));
    trigger("actionRun");
    EXPECT_EQ(access->runState(), stopped);
    ASSERT_EQ(access->forms().size(), 2u);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(form(1)->currentLine(), 1);
    EXPECT_EQ(status(), QString::fromStdString(access->compiler().getError()));
}

TEST_F(RunControllerTest, AnOpenIncludeTabIsCompiledBeforeTheFileOnDisk) {
    writeFile("main.vrnm", "language vornic\ninclude words.inc\nprintr word$()\n");
    writeFile("words.inc", "function word$()\n  return \"disk\"\nendfunction\n");
    access->openFile(path("main.vrnm"));
    access->openOrSelectFile("WORDS.INC");  // as an include click would, in another case
    ASSERT_EQ(access->forms().size(), 2u);
    form(1)->editor()->setPlainText("function word$()\n  return \"tab\"\nendfunction\n");
    access->openOrSelectFile(path("words.inc"));
    EXPECT_EQ(access->forms().size(), 2u);  // selected, not opened twice

    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "tab");
}

TEST_F(RunControllerTest, AnEndlessLoopKeepsTheIdeLiveAndPausesContinuesAndStops) {
    run("language vornic\ndim i\nagain:\ni = i + 1\ngoto again\n");
    bool timerFired = false;
    QTimer::singleShot(50, [&] { timerFired = true; });
    ASSERT_TRUE(waitFor([&] { return timerFired; }, 5000));
    EXPECT_EQ(access->runState(), running);
    EXPECT_GT(access->vm().instructionsExecuted, 1000u);

    pressKey(GLFW_KEY_PAUSE);  // the Pause key in the output window
    ASSERT_TRUE(waitForStatus("Paused"));
    EXPECT_EQ(access->runState(), paused);
    EXPECT_FALSE(access->idleTimer().isActive());
    EXPECT_EQ(action("actionPause")->text(), "Continue");
    EXPECT_EQ(action("actionPause")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(action("actionRun")->shortcut().isEmpty());
    EXPECT_TRUE(action("actionStep_Over")->isEnabled());
    EXPECT_TRUE(form(0)->editor()->isReadOnly());
    int line = form(0)->currentLine();
    EXPECT_TRUE(line == 3 || line == 4) << line;

    trigger("actionPause");
    EXPECT_EQ(status(), "Running...");
    EXPECT_EQ(action("actionPause")->text(), "Pause");
    uint64_t before = access->vm().instructionsExecuted;
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > before + 5000; }));

    trigger("actionRun");  // Stop
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_NE(outputWindow(), nullptr);
    EXPECT_FALSE(access->idleTimer().isActive());
}

// The median of the values.
qint64 median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The main thread's own time in milliseconds: how quickly the IDE answers by its own work.
qint64 threadMs() { return qint64(threadSeconds() * 1000); }

TEST_F(RunControllerTest, AComputingProgramRunsManyCyclesATickAndTheIdeAnswersWithin50ms) {
    run("language vornic\ndim i\nagain:\ni = i + 1\ngoto again\n");
    int ticks = 0;
    QObject::connect(&access->idleTimer(), &QTimer::timeout, [&] { ++ticks; });

    // Timers due while it computes fire late by little more than a tick's budget.
    std::vector<qint64> lateness;
    const uint64_t before = access->vm().instructionsExecuted;
    for (int i = 0; i < 15; ++i) {
        const qint64 due = threadMs() + 10;
        bool fired = false;
        QTimer::singleShot(10, [&] {
            lateness.push_back(threadMs() - due);
            fired = true;
        });
        ASSERT_TRUE(waitFor([&] { return fired; }, 5000));
    }
    EXPECT_LT(median(lateness), 50);
    ASSERT_GT(ticks, 0);
    // A tick runs cycles of 1 + 1000 instructions for as long as its budget lasts.
    EXPECT_GT((access->vm().instructionsExecuted - before) / uint64_t(ticks), 2u * 1001u);

    // Pause and Continue answer as quickly.
    std::vector<qint64> pauses;
    for (int i = 0; i < 5; ++i) {
        const qint64 pressed = threadMs();
        pressKey(GLFW_KEY_PAUSE);
        ASSERT_TRUE(waitForStatus("Paused"));
        pauses.push_back(threadMs() - pressed);
        trigger("actionPause");
        EXPECT_EQ(access->runState(), running);
    }
    EXPECT_LT(median(pauses), 50);
    trigger("actionRun");
    EXPECT_EQ(status(), "Stopped");
}

// Every pass through the loop makes two 32 MB copies and an upper-case one: tens of
// milliseconds an instruction, so a thousand of them in one tick would stall the IDE for
// many seconds.
const char* const costlyLoop =
    "language vornic\n"
    "dim s$, t$, i, n\n"
    "s$ = \"ab\"\n"
    "for i = 1 to 24: s$ = s$ + s$: next\n"
    "while true: t$ = ucase$(s$): n = n + 1: wend\n";

TEST_F(RunControllerTest, CostlyInstructionsEndTheirTickSoTheIdeAnswersAndStopsAtOnce) {
    // Far above a tick's budget plus one such instruction, far below a thousand of them: in
    // the IDE's own time.
    constexpr qint64 answerMs = 2000;
    enum class Way { Escape, Stop, Close };
    for (Way way : {Way::Escape, Way::Stop, Way::Close}) {
        SCOPED_TRACE(int(way));
        run(costlyLoop);
        // By then the string has its full length and the loop runs.
        qint64 start = threadMs();
        bool fired = false;
        QTimer::singleShot(300, [&] { fired = true; });
        ASSERT_TRUE(waitFor([&] { return fired; }, 30000));
        EXPECT_LT(threadMs() - start, 300 + answerMs);
        EXPECT_EQ(access->runState(), running);

        start = threadMs();
        switch (way) {
        case Way::Escape: pressKey(GLFW_KEY_ESCAPE); break;
        case Way::Stop: QTimer::singleShot(0, [&] { trigger("actionRun"); }); break;
        case Way::Close: askWindowToClose(); break;
        }
        ASSERT_TRUE(waitFor([&] { return access->runState() == stopped; }, 60000));
        EXPECT_LT(threadMs() - start, answerMs);
        EXPECT_EQ(status(), "Stopped");
        EXPECT_EQ(outputWindow() == nullptr, way != Way::Stop);
    }
}

TEST_F(RunControllerTest, RecreatingTheWindowKeepsTheProgramRunningInANewContext) {
    run("language vornic\nprintr \"a\"\nagain:\ngoto again\n");
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000; }));
    trigger("actionRecreate_OpenGL_window");
    ASSERT_NE(outputWindow(), nullptr);
    EXPECT_EQ(access->display().width(), access->settings().window.width());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    uint64_t before = access->vm().instructionsExecuted;
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > before + 3000; }));
    EXPECT_EQ(status(), "Running...");
    EXPECT_EQ(row(0), "a");
    trigger("actionRun");
    EXPECT_FALSE(action("actionRecreate_OpenGL_window")->isEnabled());
}

// The phone's events as the desktop delivers them: a lost focus is a suspension, a recreated
// window a new context; each program starts without them.
TEST_F(RunControllerFocusTest, FocusLossAndRecreationReachTheProgramAsThePhonesEvents) {
    run("language vornic\n"
        "while inkey$() <> \"a\" : wend\n"
        "printr wasprogramsuspended(); \" \"; wasprogramsuspended()\n"
        "while inkey$() <> \"b\" : wend\n"
        "printr glcontextindex(); \" \"; isnewglcontext(); \" \"; isnewglcontext()\n"
        "while inkey$() <> \"c\" : wend\n");
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000; }));
    loseFocus();
    type("a");
    ASSERT_TRUE(waitFor([&] { return !row(0).empty(); }));
    EXPECT_EQ(row(0), "-1 0");
    trigger("actionRecreate_OpenGL_window");
    trigger("actionRecreate_OpenGL_window");
    type("b");
    ASSERT_TRUE(waitFor([&] { return !row(1).empty(); }));
    EXPECT_EQ(row(1), "3 -1 0");
    trigger("actionRecreate_OpenGL_window");   // left unread when the program ends
    type("c");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();

    // Reported while nothing runs, and cleared by the next program's start.
    loseFocus();
    run("language vornic\nprintr wasprogramsuspended(); \" \"; isnewglcontext(); \" \"; glcontextindex()\n");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "0 0 1");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RunControllerTest, BreakpointsAndStepsStopOnTheLinesTheyName) {
    run("language vornic\n"                     // 0
        "dim a\n"                               // 1
        "function twice(n)\n"                   // 2
        "  return n * 2\n"                      // 3
        "endfunction\n"                         // 4
        "a = 1\n"                               // 5
        "a = twice(a)\n"                        // 6
        "a = a + 1\n"                           // 7
        "printr a\n");                          // 8
    trigger("actionRun");  // Stop: the breakpoint goes in before the next run
    access->debugger().addBreakpoint("", 6);  // the unnamed program's key
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Paused"));
    EXPECT_EQ(form(0)->currentLine(), 6);

    trigger("actionStep_Into");
    ASSERT_TRUE(waitForStatus("Paused"));
    EXPECT_EQ(form(0)->currentLine(), 3);

    trigger("actionStep_Out_Of");
    ASSERT_TRUE(waitForStatus("Paused"));
    EXPECT_EQ(form(0)->currentLine(), 6);  // back in the calling line, after the call

    trigger("actionStep_Over");
    ASSERT_TRUE(waitForStatus("Paused"));
    EXPECT_EQ(form(0)->currentLine(), 7);

    // Out of no function: nothing happens.
    editor->statusBar()->showMessage("marker");
    trigger("actionStep_Out_Of");
    EXPECT_EQ(status(), "marker");
    EXPECT_EQ(access->runState(), paused);

    // Continuing from the breakpoint's line does not stop there again.
    trigger("actionPause");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "3");
}

TEST_F(RunControllerTest, IntegerDivisionByZeroIsSkippedAndTheProgramGoesOn) {
    run("language vornic\ndim a, b\nb = 0\na = 7 / b\nprintr \"after\"\na = 7 % b\nprintr \"end\"\n");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "after");
    EXPECT_EQ(row(1), "end");
}

TEST_F(RunControllerTest, AProgramPlaysASoundFromItsOwnFolderOnly) {
    QFile beep(VORNIC_TEST_DATA "/fixtures/beep.wav");
    ASSERT_TRUE(beep.open(QIODevice::ReadOnly));
    const QByteArray wave = beep.readAll();
    writeFile("beep.wav", wave);
    writeFile("game/beep.wav", wave);
    writeFile("game/main.vrnm",
              "language vornic\ndim s\ns = loadsound(\"beep.wav\")\nprintr s\n"
              "printr playsound(s) > 0\nprintr loadsound(\"../beep.wav\")\nprintr left$(sounderror(), 5)\n");
    access->openFile(path("game/main.vrnm"));
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "1");
    EXPECT_EQ(row(1), "-1");
    EXPECT_EQ(row(2), "0");  // beside the program's folder, so outside the sandbox
    EXPECT_EQ(row(3), "Path");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(RunControllerTest, SleepKeepsTheSlicesGoingAndCompletes) {
    QElapsedTimer clock;
    clock.start();
    run("language vornic\nprintr \"zz\"\nsleep(300)\nprintr \"awake\"\n");
    // Polled waits keep the idle timer: it never parks.
    bool parked = false;
    ASSERT_TRUE(waitFor([&] {
        parked = parked || (access->runState() == running && !access->idleTimer().isActive());
        return status() == "Program completed";
    })) << status().toStdString();
    EXPECT_FALSE(parked);
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(row(1), "awake");
}

TEST_F(RunControllerTest, LineInputParksTheRunUntilTheTypedLineIsDone) {
    run("language vornic\ndim a$\na$ = input$()\nprintr \"got \"; a$\n");
    ASSERT_TRUE(waitFor([&] {
        return access->vm().pendingFunction && !access->idleTimer().isActive();
    }));
    EXPECT_EQ(access->runState(), running);
    EXPECT_EQ(status(), "Running...");
    type("hi");
    pressKey(GLFW_KEY_ENTER);
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(1), "got hi");
}

TEST_F(RunControllerTest, ARunStartsWithoutTheKeysTypedBeforeIt) {
    const QString waitForKey = "language vornic\ndim k$, n\nprintr \"press a key\"\nk$ = \"\"\n"
                               "while k$ = \"\"\n  k$ = inkey$()\n  n = n + 1\nwend\n"
                               "printr \"got [\" + k$ + \"] after \" + n + \" polls\"\n";
    run(waitForKey);
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000; }));
    type("k");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(1).substr(0, 7), "got [k]");

    // Typed into the window the ended program left open, and the Escape that closes one.
    type("xyz");
    pressKey(GLFW_KEY_LEFT);
    holdKey(GLFW_KEY_RIGHT_SHIFT);
    holdKey(GLFW_KEY_X);
    pressKey(GLFW_KEY_ESCAPE);
    run("language vornic\nprintr \"[\" + inkey$() + \"] \" + inscankey() + \" \" + "
        "scankeydown(VK_RSHIFT) + \" \" + keydown(\"X\")\n");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(0), "[] 0 0 0");

    // What is typed once the run has started is read as always.
    run(waitForKey);
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000; }));
    EXPECT_EQ(access->runState(), running);
    type("q");
    ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
    EXPECT_EQ(row(1).substr(0, 7), "got [q]");
}

TEST_F(RunControllerTest, PauseDuringLineInputPausesAndTheLineGetsNothingUntilContinue) {
    const char* const ways[] = {"Pause key", "Pause action"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        run("language vornic\ndim a$\na$ = input$()\nprintr \"got \"; a$\n");
        ASSERT_TRUE(waitFor([&] {
            return access->vm().pendingFunction && !access->idleTimer().isActive();
        }));
        type("a");
        if (way == ways[0])
            pressKey(GLFW_KEY_PAUSE);
        else
            trigger("actionPause");
        ASSERT_TRUE(waitForStatus("Paused")) << status().toStdString();
        EXPECT_EQ(access->runState(), paused);
        EXPECT_EQ(action("actionPause")->text(), "Continue");

        type("zz");
        pressKey(GLFW_KEY_BACKSPACE);
        pressKey(GLFW_KEY_ENTER);
        pressKey(GLFW_KEY_PAUSE);  // not a second pause waiting for Continue
        QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
        EXPECT_EQ(access->runState(), paused);
        EXPECT_EQ(row(0), "a");

        trigger("actionPause");  // Continue
        EXPECT_EQ(status(), "Running...");
        type("b");
        pressKey(GLFW_KEY_ENTER);
        ASSERT_TRUE(waitForStatus("Program completed")) << status().toStdString();
        EXPECT_EQ(row(1), "got ab");
    }
}

TEST_F(RunControllerTest, ClosingTheWindowOrEscapeStopsTheProgramAndDestroysTheWindow) {
    const QString endless = "language vornic\nagain:\ngoto again\n";
    struct Case {
        const char* name;
        QString program;
        bool pause;
        bool escape;
    };
    const Case cases[] = {
        {"close while running", endless, false, false},
        {"Escape while running", endless, false, true},
        {"close while paused", endless, true, false},
        {"Escape while paused", endless, true, true},
        {"close while waiting for input", "language vornic\ndim a$\na$ = input$()\n", false, false},
        {"Escape while waiting for input", "language vornic\ndim a$\na$ = input$()\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.program);
        ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > 3000 ||
                                         access->vm().pendingFunction; }));
        if (c.pause) trigger("actionPause");
        if (c.escape)
            pressKey(GLFW_KEY_ESCAPE);
        else
            askWindowToClose();
        ASSERT_TRUE(waitFor([&] { return outputWindow() == nullptr; }, 3000));
        EXPECT_EQ(status(), "Stopped");
        EXPECT_EQ(access->runState(), stopped);
        EXPECT_EQ(access->vm().pendingFunction, nullptr);
    }

    // After the end the window only goes.
    run("end\n");
    ASSERT_TRUE(waitForStatus("Program completed"));
    askWindowToClose();
    ASSERT_TRUE(waitFor([&] { return outputWindow() == nullptr; }, 3000));
    EXPECT_EQ(status(), "Program completed");
}

TEST_F(RunControllerTest, FromTheCommandLineTheIdeStaysHiddenUntilAnErrorAndEscapeEndsAWait) {
    writeFile("wait.vrnm", "language vornic\ndim a$\na$ = input$()\n");
    ASSERT_TRUE(access->openFileFromCommandLine(path("wait.vrnm")));
    editor->compileAndRunFromCommandLine();
    EXPECT_TRUE(access->runOnly());
    EXPECT_FALSE(editor->isVisible());
    ASSERT_TRUE(waitFor([&] {
        return access->vm().pendingFunction && !access->idleTimer().isActive();
    }));
    pressKey(GLFW_KEY_ESCAPE);  // parked: only the poll timer can see it
    ASSERT_TRUE(waitFor([&] { return outputWindow() == nullptr; }, 3000));
    EXPECT_EQ(status(), "Stopped");
    EXPECT_FALSE(editor->isVisible());

    writeFile("fail.vrnm", "language vornic\ndim a(1)\na(2) = 0\n");
    ASSERT_TRUE(access->openFileFromCommandLine(path("fail.vrnm")));
    editor->compileAndRunFromCommandLine();
    ASSERT_TRUE(waitFor([&] { return access->runState() == stopped; }));
    EXPECT_EQ(status(), "Array index out of range");
    EXPECT_FALSE(access->runOnly());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(form(0)->currentLine(), 2);

    // A file that cannot be read is reported and not run.
    EXPECT_FALSE(access->openFileFromCommandLine(path("absent.vrnm")));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text,
              "Could not open file:\n" + path("absent.vrnm") + "\nNo such file or directory");
}

// Started with -r, the IDE shows a compile error's line as the shown IDE's F5 does: the editor
// was laid out only when the error made it show, after its cursor had moved.
TEST_F(RunControllerTest, FromTheCommandLineACompileErrorShowsItsLineAsF5InTheShownIdeDoes) {
    writeFile("wide.vrnm", "language vornic\n"
                           "printr \"" + QByteArray(150, 'w') + "\"\n"
                           "printr \"a short line with its error after it\"; 1 + missing\n");
    editor->resize(1000, 700);   // wide enough for the error's column, not for the long line
    ASSERT_TRUE(access->openFileFromCommandLine(path("wide.vrnm")));
    editor->compileAndRunFromCommandLine();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    VornicTextEdit* edit = form(0)->editor();
    auto scrolled = [&] {
        QCoreApplication::processEvents();
        return std::make_pair(edit->horizontalScrollBar()->value(), edit->verticalScrollBar()->value());
    };
    ASSERT_EQ(form(0)->currentLine(), 2);
    const auto fromCommandLine = scrolled();

    // The same file as -e opens it, at the top-left, and F5.
    edit->horizontalScrollBar()->setValue(0);
    edit->verticalScrollBar()->setValue(0);
    edit->setTextCursor(QTextCursor(edit->document()));
    trigger("actionRun");
    ASSERT_EQ(form(0)->currentLine(), 2);
    EXPECT_EQ(fromCommandLine, scrolled()) << "(horizontal, vertical)";
    EXPECT_EQ(fromCommandLine.first, 0) << "the line's start is scrolled out of the view";
}

TEST_F(RunControllerTest, StoppingALineInputEndsItsReadingOfKeys) {
    run("language vornic\ndim a$\na$ = input$()\nprintr \"never\"\n");
    ASSERT_TRUE(waitFor([&] { return access->vm().pendingFunction != nullptr; }));
    trigger("actionRun");
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(access->vm().pendingFunction, nullptr);
    type("x");
    pressKey(GLFW_KEY_ENTER);
    QCoreApplication::processEvents();
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_FALSE(access->idleTimer().isActive());
    EXPECT_EQ(row(1), "");
}

TEST_F(RunControllerTest, ProgramVmIsWrittenBesideANamedProgramOnlyWhenAsked) {
    access->settings().createProgramVmOnSave = false;  // the store may hold another test's
    writeFile("main.vrnm", "language vornic\nprintr 1\n");
    access->openFile(path("main.vrnm"));
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed"));
    EXPECT_FALSE(QFile::exists(path("program.vm")));

    access->settings().createProgramVmOnSave = true;
    form(0)->editor()->appendPlainText("printr 2");
    trigger("actionSave");  // saving alone never writes it
    EXPECT_FALSE(QFile::exists(path("program.vm")));
    trigger("actionRun");
    ASSERT_TRUE(waitForStatus("Program completed"));
    QByteArray written = readFile("program.vm");
    EXPECT_GT(written.size(), 0);

    // One that cannot be written is named in a box, and the program runs anyway.
    QFile::remove(path("program.vm"));
    {
        HeldFifo fifo(path("program.vm").toStdString());
        ASSERT_TRUE(fifo.ready());
        trigger("actionRun");
        ASSERT_TRUE(waitForStatus("Program completed"));
        EXPECT_EQ(boxes, std::vector<std::string>{"Error creating VM state file. " + fifo.path + ": Not a regular file"});
        EXPECT_EQ(fifo.received(), "");
    }
    boxes.clear();

    // An unnamed program writes none, in the default folder either.
    access->openFile(path("nothing-here.vrnm"));
    ASSERT_EQ(dialogs.size(), 1u);  // "Could not open file"
    QString unnamedFolder = QDir::currentPath();
    QFile::remove(unnamedFolder + "/program.vm");
    run("language vornic\nprintr 3\n");
    ASSERT_TRUE(waitForStatus("Program completed"));
    EXPECT_FALSE(QFile::exists(unnamedFolder + "/program.vm"));
}

TEST_F(RunControllerTest, CompileForMobileWritesTheChosenFileOrSaysWhyNot) {
    trigger("action_Compile_for_Mobile");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Program does not produce any executable code.\nPlease fix the problem "
                         "and try again."});
    boxes.clear();
    setProgram("language vornic\nprintr (\n");
    trigger("action_Compile_for_Mobile");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Program does not compile.\nPlease fix the problem and try again."});
    boxes.clear();

    // Compiling under a running program stops it first.
    run("language vornic\nagain:\ngoto again\n");
    answers = {path("out.vm")};
    trigger("action_Compile_for_Mobile");
    EXPECT_EQ(access->runState(), stopped);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Compile for mobile");
    EXPECT_EQ(dialogs[0].text, QDir::cleanPath(QDir::currentPath()) + "/program.vm");
    EXPECT_EQ(dialogs[0].filter, "Compiled Vornic Mobile program (*.vm);;All files (*.*)");
    EXPECT_EQ(boxes, std::vector<std::string>{"File created."});
    EXPECT_GT(readFile("out.vm").size(), 0);

    boxes.clear();
    answers = {path("no/such/folder/out.vm")};
    trigger("action_Compile_for_Mobile");
    EXPECT_EQ(boxes, std::vector<std::string>{"Error creating VM state file. " +
                                              path("no/such/folder/out.vm").toStdString() +
                                              ": No such file or directory"});

    // A FIFO is refused at once (its held reader keeps a faulty writer from hanging here).
    HeldFifo fifo(path("fifo.vm").toStdString());
    ASSERT_TRUE(fifo.ready());
    boxes.clear();
    answers = {path("fifo.vm")};
    trigger("action_Compile_for_Mobile");
    EXPECT_EQ(boxes, std::vector<std::string>{"Error creating VM state file. " + fifo.path + ": Not a regular file"});
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(fifo.received(), "");

    // A disk that fills up part way leaves the old file whole.
    writeFile("out.vm", "old");
    boxes.clear();
    answers = {path("out.vm")};
    {
        FileSizeLimit limit(64);
        trigger("action_Compile_for_Mobile");
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Error writing VM state file. " + path("out.vm").toStdString() +
                                              ": File too large"});
    EXPECT_EQ(readFile("out.vm"), "old");
}

TEST_F(RunControllerTest, ClosingTheMainWindowAsksFirstAndCancelKeepsTheProgramRunning) {
    run("language vornic\nagain:\ngoto again\n");
    form(0)->editor()->setReadOnly(false);
    form(0)->editor()->document()->setModified(true);
    std::vector<int> statesWhenAsked;
    setIdeDialogHook([&](const IdeDialogRequest& request) {
        dialogs.push_back(request);
        statesWhenAsked.push_back(access->runState());
        QString answer = answers.empty() ? QString("Cancel") : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    });
    answers = {"Cancel"};
    EXPECT_FALSE(editor->close());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Unsaved changes");
    EXPECT_EQ(statesWhenAsked, std::vector<int>{running});
    EXPECT_EQ(access->runState(), running);
    EXPECT_EQ(status(), "Running...");
    const uint64_t before = access->vm().instructionsExecuted;
    ASSERT_TRUE(waitFor([&] { return access->vm().instructionsExecuted > before + 5000; }));

    // Closing for real stops the program.
    answers = {"No"};
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(statesWhenAsked, (std::vector<int>{running, running}));
    EXPECT_EQ(access->runState(), stopped);
    EXPECT_FALSE(access->idleTimer().isActive());
}

TEST_F(RunControllerTest, TheRunStateStaysInTheStatusBarAfterAMenuWasOpened) {
    editor->show();
    run("language vornic\nagain:\ngoto again\n");
    ASSERT_EQ(status(), "Running...");
    auto browseMenu = [&](const char* name) {
        QMenu* menu = editor->findChild<QMenu*>(name);
        ASSERT_NE(menu, nullptr) << name;
        menu->popup(editor->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, 3000));
        // Hovering entries: each shows its status tip, an empty one where it has none.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        menu->hide();
        QCoreApplication::processEvents();
    };
    browseMenu("menuFile");
    EXPECT_EQ(status(), "Running...");

    trigger("actionPause");
    ASSERT_EQ(status(), "Paused");
    browseMenu("menuDebug");
    EXPECT_EQ(status(), "Paused");

    // A tip of its own is shown while its entry is hovered.
    action("actionPause")->setStatusTip("Go on with the program");
    action("actionPause")->showStatusText(editor.get());
    EXPECT_EQ(status(), "Go on with the program");
    QStatusTipEvent leave{QString()};
    QCoreApplication::sendEvent(editor.get(), &leave);
    EXPECT_EQ(status(), "Paused");
    trigger("actionRun");
    EXPECT_EQ(status(), "Stopped");
}

}  // namespace

// The event pump inside a running Qt event loop: real X events (a window manager's close
// request, XTest key presses) reach GLFW's callbacks without polling by hand, and a poll is
// never started from inside one.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

#include "glfixture.h"
#include "host/glfweventpump.h"
#include "host/glfwkeyboard.h"
#include "host/ikeyboardnotified.h"
#include "host/virtualkeys.h"
#include "xtestinput.h"

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "host_gl_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Runs Qt's event loop (and so the pump) until the condition holds or the time is up.
bool runEventLoopUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

struct KeyListener : IKeyboardNotified {
    int keys = 0;
    std::function<void()> onKey;
    void onCharTyped() override {}
    void onKeyPressed() override {
        ++keys;
        if (onKey)
            onKey();
    }
};

class EventPumpTest : public GlFixture {
protected:
    void SetUp() override {
        app();
        GlFixture::SetUp();
    }
};

}  // namespace

TEST_F(EventPumpTest, PumpsWhileAWindowIsOpen) {
    {
        GlfwEventPump pump(*display);
        EXPECT_FALSE(pump.isActive());
        openWindow(200, 150);
        EXPECT_TRUE(pump.isActive());
        display->destroyWindow();
        EXPECT_TRUE(runEventLoopUntil([&] { return !pump.isActive(); }, 1000));
        openWindow(200, 150);
        EXPECT_TRUE(pump.isActive());

        GlfwEventPump joining(*display);  // made while a window is open
        EXPECT_TRUE(joining.isActive());
    }
    openWindow(200, 150);  // the pumps' hooks outlive them harmlessly

    EXPECT_FALSE(GlfwEventPump::isPolling());
    EXPECT_TRUE(GlfwEventPump::pollEvents());
}

TEST_F(EventPumpTest, CloseRequestArrivesWithoutPollingByHand) {
    GlfwEventPump pump(*display);
    openWindow(320, 240);
    XTestInput x;
    ASSERT_TRUE(x.isOpen());
    x.requestClose(window());
    x.sync();
    EXPECT_FALSE(glfwWindowShouldClose(window())) << "nothing has polled yet";
    EXPECT_TRUE(runEventLoopUntil([&] { return glfwWindowShouldClose(window()) != 0; }, 3000));
}

TEST_F(EventPumpTest, KeyPressArrivesWithoutPollingByHand) {
    GlfwKeyboard keyboard(*display);
    KeyListener listener;
    keyboard.addListener(&listener);
    GlfwEventPump pump(*display);
    openWindow(320, 240);
    XTestInput x;
    ASSERT_TRUE(x.isOpen() && x.hasXTest());

    // A window opened by a test beside this one may take the focus: focus again and resend.
    bool arrived = false;
    for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
        x.focus(window());
        x.key(XK_Escape, true);
        x.key(XK_Escape, false);
        x.sync();
        arrived = runEventLoopUntil([&] { return listener.keys > 0; }, 1500);
    }
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(keyboard.takeEscapePressed());
    EXPECT_EQ(keyboard.getNextScanKey(), VK_ESCAPE);
    EXPECT_TRUE(runEventLoopUntil([&] { return !keyboard.isScanKeyDown(VK_ESCAPE); }, 3000));
    keyboard.removeListener(&listener);
}

TEST_F(EventPumpTest, NoPollStartsInsideACallbackEvenFromANestedLoop) {
    GlfwKeyboard keyboard(*display);
    KeyListener listener;
    keyboard.addListener(&listener);
    GlfwEventPump pump(*display);
    openWindow(320, 240);
    XTestInput x;
    ASSERT_TRUE(x.isOpen() && x.hasXTest());

    // The first key's listener sends a second key and then spins a nested loop, as a modal
    // message box would. Timers fire in it, and one that polls (as the run controller's
    // slices do) must not poll GLFW again from inside its callback.
    bool insidePoll = false;
    int keysAfterNestedLoop = 0, nestedPolls = 0, nestedTries = 0;
    listener.onKey = [&] {
        if (listener.keys != 1)
            return;
        insidePoll = GlfwEventPump::isPolling();
        x.focus(window());
        x.key(XK_F2, true);
        x.sync();
        QEventLoop nested;
        QTimer slices;
        QObject::connect(&slices, &QTimer::timeout, [&] {
            ++nestedTries;
            nestedPolls += GlfwEventPump::pollEvents();
        });
        slices.start(5);
        QTimer::singleShot(200, &nested, &QEventLoop::quit);
        nested.exec();
        keysAfterNestedLoop = listener.keys;
    };

    x.focus(window());
    x.key(XK_F1, true);
    x.sync();
    EXPECT_TRUE(runEventLoopUntil([&] { return listener.keys >= 2; }, 3000));
    x.key(XK_F1, false);
    x.key(XK_F2, false);
    x.sync();
    EXPECT_TRUE(insidePoll);
    EXPECT_EQ(keysAfterNestedLoop, 1) << "the second key arrived through a nested poll";
    EXPECT_GT(nestedTries, 0);
    EXPECT_EQ(nestedPolls, 0);
    EXPECT_EQ(keyboard.getNextScanKey(), VK_F1);
    EXPECT_EQ(keyboard.getNextScanKey(), VK_F1 + 1);
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return !keyboard.isScanKeyDown(VK_F1) && !keyboard.isScanKeyDown(VK_F1 + 1); }, 3000));
    keyboard.removeListener(&listener);
}

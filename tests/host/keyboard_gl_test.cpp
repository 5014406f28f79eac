// The keyboard fed through the key and character callbacks it installs on the output window:
// virtual-key codes, queues of 16, key tables, the Pause and Escape flags and listeners.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <functional>
#include <memory>
#include <vector>

#include "glfixture.h"
#include "host/glfwkeyboard.h"
#include "host/ikeyboardnotified.h"
#include "host/virtualkeys.h"

namespace {

// Counts notifications. onKey runs inside the key notification, which lets a listener remove
// listeners while the keyboard is still telling them.
struct CountingListener : IKeyboardNotified {
    int chars = 0, keys = 0;
    std::function<void()> onKey;
    void onCharTyped() override { ++chars; }
    void onKeyPressed() override {
        ++keys;
        if (onKey)
            onKey();
    }
};

class KeyboardTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // The window opens before the keyboard is made, so the keyboard's callbacks go onto this
        // window.
        openWindow(320, 240);
        keyboard = std::make_unique<GlfwKeyboard>(*display);
        keyboard->addListener(&listener);
    }
    void TearDown() override {
        // The keyboard is destroyed before the fixture tears down its window and context.
        keyboard.reset();
        GlFixture::TearDown();
    }

    void press(int glfwKey) {
        sendKey(glfwKey, GLFW_PRESS);
    }
    void release(int glfwKey) {
        sendKey(glfwKey, GLFW_RELEASE);
    }
    std::vector<int> takeKeys() {
        std::vector<int> codes;
        // Drains the queue. A code of 0 means empty, so 0 itself can never be queued. takeChars
        // below works the same way with char 0.
        while (int code = keyboard->getNextScanKey())
            codes.push_back(code);
        return codes;
    }
    std::string takeChars() {
        std::string text;
        while (char c = keyboard->getNextChar())
            text += c;
        return text;
    }

    std::unique_ptr<GlfwKeyboard> keyboard;
    CountingListener listener;
};

}  // namespace

// A press queues only the generic code, marks both the specific and the generic code down, and
// notifies once. A release clears both codes, queues nothing and notifies nobody.
TEST_F(KeyboardTest, KeysQueueTheirGenericCodeAndMarkBothCodesDown) {
    struct Case {
        int glfwKey, specific, generic;
    };
    const Case cases[] = {
        {GLFW_KEY_LEFT_SHIFT, VK_LSHIFT, VK_SHIFT},
        {GLFW_KEY_RIGHT_CONTROL, VK_RCONTROL, VK_CONTROL},
        {GLFW_KEY_ENTER, VK_RETURN, VK_RETURN},
        {GLFW_KEY_KP_7, VK_NUMPAD0 + 7, VK_NUMPAD0 + 7},
        {GLFW_KEY_F12, VK_F1 + 11, VK_F1 + 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("GLFW key " + std::to_string(c.glfwKey));
        int told = listener.keys;
        press(c.glfwKey);
        EXPECT_EQ(listener.keys, told + 1);
        EXPECT_TRUE(keyboard->isScanKeyDown(c.specific));
        EXPECT_TRUE(keyboard->isScanKeyDown(c.generic));
        EXPECT_EQ(takeKeys(), std::vector<int>{c.generic});
        release(c.glfwKey);
        EXPECT_FALSE(keyboard->isScanKeyDown(c.specific));
        EXPECT_FALSE(keyboard->isScanKeyDown(c.generic));
        EXPECT_EQ(listener.keys, told + 1) << "a release tells nobody";
        EXPECT_TRUE(takeKeys().empty());
    }
}

TEST_F(KeyboardTest, ReleasingOneShiftClearsShiftWhileTheOtherIsHeld) {
    press(GLFW_KEY_LEFT_SHIFT);
    press(GLFW_KEY_RIGHT_SHIFT);
    // Each shift press queues its own VK_SHIFT.
    EXPECT_EQ(takeKeys(), (std::vector<int>{VK_SHIFT, VK_SHIFT}));
    release(GLFW_KEY_LEFT_SHIFT);
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_LSHIFT));
    // The generic code is not a count of held keys. Releasing either shift clears VK_SHIFT even
    // while the other is still held.
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_SHIFT));
    EXPECT_TRUE(keyboard->isScanKeyDown(VK_RSHIFT));
}

TEST_F(KeyboardTest, RepeatsQueueUpToSixteenAndStillNotify) {
    press(GLFW_KEY_DOWN);
    for (int i = 0; i < 17; ++i)
        sendKey(GLFW_KEY_DOWN, GLFW_REPEAT);
    // One press plus 17 repeats gives 18 notifications. The queue keeps only the first 16 codes;
    // the other two are dropped, not held back.
    EXPECT_EQ(listener.keys, 18);
    EXPECT_EQ(takeKeys(), std::vector<int>(16, VK_DOWN));
    press(GLFW_KEY_UP);  // room again
    EXPECT_EQ(takeKeys(), std::vector<int>{VK_UP});
}

// A letter key has no scan code and tells listeners nothing about a key. It only marks its
// character key, under the uppercase code 'A'. The typed character 'a' arrives separately through
// the character callback.
TEST_F(KeyboardTest, LettersAreCharacterKeysOnlyAndSpaceIsBoth) {
    press(GLFW_KEY_A);
    EXPECT_TRUE(takeKeys().empty());
    EXPECT_EQ(listener.keys, 0);
    EXPECT_TRUE(keyboard->isCharKeyDown('A'));
    EXPECT_FALSE(keyboard->isCharKeyDown('a'));
    sendChar('a');
    EXPECT_EQ(takeChars(), "a");
    EXPECT_EQ(listener.chars, 1);
    release(GLFW_KEY_A);
    EXPECT_FALSE(keyboard->isCharKeyDown('A'));

    press(GLFW_KEY_SPACE);
    EXPECT_EQ(takeKeys(), std::vector<int>{VK_SPACE});
    EXPECT_TRUE(keyboard->isScanKeyDown(VK_SPACE));
    EXPECT_TRUE(keyboard->isCharKeyDown(' '));
    release(GLFW_KEY_SPACE);
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_SPACE));
    EXPECT_FALSE(keyboard->isCharKeyDown(' '));

    press(GLFW_KEY_GRAVE_ACCENT);
    EXPECT_TRUE(keyboard->isCharKeyDown('`'));
}

TEST_F(KeyboardTest, KeysWithoutACodeOrCharacterAreIgnored) {
    for (int key : {GLFW_KEY_UNKNOWN, GLFW_KEY_LEFT_ALT, GLFW_KEY_KP_ENTER, GLFW_KEY_F13,
                    GLFW_KEY_LEFT_SUPER, GLFW_KEY_WORLD_1}) {
        press(key);
        release(key);
    }
    EXPECT_TRUE(takeKeys().empty());
    EXPECT_EQ(listener.keys, 0);
    // Checks that the ignored keys marked no code anywhere in the 256-entry range.
    for (int code = 0; code < 256; ++code)
        EXPECT_FALSE(keyboard->isScanKeyDown(code)) << code;
}

TEST_F(KeyboardTest, OutOfRangeQueriesAreFalse) {
    press(GLFW_KEY_A);
    press(GLFW_KEY_ESCAPE);
    // None of these wraps into the table: 256 + VK_ESCAPE stays false even though Escape is down.
    for (int code : {-1, 256, 256 + VK_ESCAPE, -256 + VK_ESCAPE, 1 << 30})
        EXPECT_FALSE(keyboard->isScanKeyDown(code)) << code;
    // Characters above 127 arrive as negative chars; none is a character key.
    for (int c : {0x80, 0xC1, 0xE9, 0xFF})
        EXPECT_FALSE(keyboard->isCharKeyDown(static_cast<char>(c))) << c;
    EXPECT_TRUE(keyboard->isCharKeyDown('A'));
}

// A press sets the flag and taking it clears it, so each flag is taken once per press. F1 sets
// neither flag. The flags are separate from the queue: every press still queues its code, as the
// final check shows.
TEST_F(KeyboardTest, PauseAndEscapeFlagsAreTakenOnce) {
    struct Case {
        int glfwKey;
        bool pause, escape;
    };
    for (Case c : {Case{GLFW_KEY_PAUSE, true, false}, Case{GLFW_KEY_ESCAPE, false, true},
                   Case{GLFW_KEY_F1, false, false}}) {
        SCOPED_TRACE("GLFW key " + std::to_string(c.glfwKey));
        press(c.glfwKey);
        EXPECT_EQ(keyboard->takePausePressed(), c.pause);
        EXPECT_EQ(keyboard->takeEscapePressed(), c.escape);
        EXPECT_FALSE(keyboard->takePausePressed());
        EXPECT_FALSE(keyboard->takeEscapePressed());
    }
    // A repeat sets the Escape flag again.
    sendKey(GLFW_KEY_ESCAPE, GLFW_REPEAT);  // held down it asks again
    EXPECT_TRUE(keyboard->takeEscapePressed());
    EXPECT_EQ(takeKeys(), (std::vector<int>{VK_PAUSE, VK_ESCAPE, VK_F1, VK_ESCAPE}));
}

TEST_F(KeyboardTest, CharactersQueueUpToSixteenAboveAsciiNothing) {
    // Code points of 0x80 and above are dropped without notifying anyone. 0x7F, the highest code
    // accepted, is checked further down.
    for (unsigned int cp : {0xE9u, 0x80u, 0x20ACu})
        sendChar(cp);
    EXPECT_EQ(listener.chars, 0);
    EXPECT_EQ(keyboard->getNextChar(), 0);

    std::string typed = "abcdefghijklmnopq";  // 17
    for (char c : typed)
        sendChar(static_cast<unsigned char>(c));
    // All 17 characters notify their listeners, but only 16 fit in the queue.
    EXPECT_EQ(listener.chars, 17);
    EXPECT_EQ(takeChars(), typed.substr(0, 16));
    sendChar(0x7F);
    EXPECT_EQ(keyboard->getNextChar(), 0x7F);

    sendChar('x');
    press(GLFW_KEY_TAB);
    // Empties both queues but leaves the down-key tables as they are.
    keyboard->clearKeyQueues();
    EXPECT_EQ(keyboard->getNextChar(), 0);
    EXPECT_EQ(keyboard->getNextScanKey(), 0);
    EXPECT_TRUE(keyboard->isScanKeyDown(VK_TAB)) << "clearing the queues keeps the key table";
}

// Unlike clearKeyQueues, forgetKeys also clears held keys, character keys and both flags.
TEST_F(KeyboardTest, ForgettingKeysEmptiesQueuesTablesAndFlags) {
    sendChar('x');
    press(GLFW_KEY_LEFT_SHIFT);  // held down, not released
    press(GLFW_KEY_A);
    press(GLFW_KEY_PAUSE);
    press(GLFW_KEY_ESCAPE);
    keyboard->forgetKeys();
    EXPECT_EQ(keyboard->getNextChar(), 0);
    EXPECT_EQ(keyboard->getNextScanKey(), 0);
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_LSHIFT));
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_SHIFT));
    EXPECT_FALSE(keyboard->isCharKeyDown('A'));
    EXPECT_FALSE(keyboard->takePausePressed());
    EXPECT_FALSE(keyboard->takeEscapePressed());

    // What comes after is delivered as before.
    press(GLFW_KEY_B);
    sendChar('b');
    EXPECT_TRUE(keyboard->isCharKeyDown('B'));
    EXPECT_EQ(takeChars(), "b");
}

// While keys are held, presses, repeats and characters neither queue, nor notify, nor mark
// anything down. Pause sets no flag. A release still clears a key that was down before the hold.
// Escape still sets its flag but queues nothing.
TEST_F(KeyboardTest, HeldKeysReachNobodyButEscapeStillAsksAndReleasesCount) {
    press(GLFW_KEY_RIGHT_SHIFT);  // down before the hold
    int keysBefore = listener.keys;
    keyboard->holdKeys(true);
    sendChar('h');
    press(GLFW_KEY_ENTER);
    sendKey(GLFW_KEY_ENTER, GLFW_REPEAT);
    press(GLFW_KEY_C);
    press(GLFW_KEY_PAUSE);
    release(GLFW_KEY_RIGHT_SHIFT);
    EXPECT_EQ(listener.keys, keysBefore);
    EXPECT_EQ(listener.chars, 0);
    // The VK_SHIFT queued before the hold stays in the queue.
    EXPECT_EQ(takeKeys(), std::vector<int>{VK_SHIFT});  // the press before the hold
    EXPECT_EQ(keyboard->getNextChar(), 0);
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_RETURN));
    EXPECT_FALSE(keyboard->isCharKeyDown('C'));
    EXPECT_FALSE(keyboard->isScanKeyDown(VK_RSHIFT));
    EXPECT_FALSE(keyboard->takePausePressed());
    press(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(keyboard->takeEscapePressed());
    EXPECT_TRUE(takeKeys().empty());

    keyboard->holdKeys(false);
    sendChar('g');
    press(GLFW_KEY_ENTER);
    EXPECT_EQ(takeChars(), "g");
    EXPECT_EQ(takeKeys(), std::vector<int>{VK_RETURN});
    EXPECT_EQ(listener.chars, 1);
}

// Removing a listener during a notification stops it from being told later in the same round.
// Removing a listener that is not registered does nothing.
TEST_F(KeyboardTest, ListenersMayRemoveListenersWhileBeingTold) {
    keyboard->removeListener(&listener);
    // Each removes the other: whichever is told first, the other is not told afterwards.
    CountingListener first, second;
    first.onKey = [&] { keyboard->removeListener(&second); };
    second.onKey = [&] { keyboard->removeListener(&first); };
    keyboard->addListener(&first);
    keyboard->addListener(&second);
    press(GLFW_KEY_F2);
    EXPECT_EQ(first.keys + second.keys, 1);

    // One that removes itself is told once.
    CountingListener once;
    once.onKey = [&] { keyboard->removeListener(&once); };
    keyboard->addListener(&once);
    keyboard->removeListener(&first);
    keyboard->removeListener(&second);
    press(GLFW_KEY_F2);
    press(GLFW_KEY_F2);
    EXPECT_EQ(once.keys, 1);
    keyboard->removeListener(&once);  // not there any more: nothing happens
}

// Each window opened later gets the callbacks again. Only the newest keyboard receives input, and
// destroying an older keyboard leaves the newer one working. With no keyboard left, the callbacks
// do nothing.
TEST_F(KeyboardTest, CallbacksFollowTheWindowAndTheCurrentKeyboard) {
    // Installed again on every window opened later.
    openWindow(200, 100);
    press(GLFW_KEY_HOME);
    EXPECT_EQ(takeKeys(), std::vector<int>{VK_HOME});

    // A newer keyboard takes over; destroying the older one does not disable it.
    auto newer = std::make_unique<GlfwKeyboard>(*display);
    press(GLFW_KEY_END);
    EXPECT_TRUE(takeKeys().empty());
    EXPECT_EQ(newer->getNextScanKey(), VK_END);
    keyboard.reset();
    press(GLFW_KEY_END);
    EXPECT_EQ(newer->getNextScanKey(), VK_END);

    // With no keyboard the callbacks stay installed and do nothing, also on new windows.
    newer.reset();
    openWindow(200, 100);
    press(GLFW_KEY_END);
    sendChar('z');
    SUCCEED();
}

// A keyboard made before any window installs its callbacks when createWindow runs.
// glfwSetKeyCallback and glfwSetCharCallback return the previous callback while removing it, so
// the test fetches the installed ones and calls them directly. hideKeyboard leaves
// isKeyboardShowing true.
TEST(KeyboardBeforeWindow, InstallsItsCallbacksWhenTheWindowOpens) {
    GlfwWindowDisplay display;
    openWindowsWithoutFocus();
    GlfwKeyboard keyboard(display);
    display.createWindow(160, 120);
    GLFWkeyfun keys = glfwSetKeyCallback(display.window, nullptr);
    GLFWcharfun chars = glfwSetCharCallback(display.window, nullptr);
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(chars, nullptr);
    keys(display.window, GLFW_KEY_INSERT, 0, GLFW_PRESS, 0);
    chars(display.window, 'q');
    EXPECT_EQ(keyboard.getNextScanKey(), VK_INSERT);
    EXPECT_EQ(keyboard.getNextChar(), 'q');
    EXPECT_TRUE(keyboard.isKeyboardShowing());
    keyboard.hideKeyboard();
    EXPECT_TRUE(keyboard.isKeyboardShowing());
    display.destroyWindow();
}

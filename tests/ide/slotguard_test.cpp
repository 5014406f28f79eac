// A slot that throws ends the event loop with exit code 1 after the "Exception: " box,
// without the exception unwinding through Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/qt/messagebox.h"
#include "ide/slotguard.h"

TEST(SlotGuardTest, AFailingSlotShowsTheExceptionAndEndsTheLoopWithOne) {
    std::vector<std::string> boxes;
    setMessageBoxHook([&](const std::string& text) { boxes.push_back(text); });
    bool after = false;
    QTimer::singleShot(0, [&] {
        guardSlot([] { throw std::runtime_error("glfwCreateWindow() failed"); });
        after = true;  // the slot itself returns normally
    });
    int result = QApplication::exec();
    setMessageBoxHook(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(after);
    EXPECT_EQ(boxes, std::vector<std::string>{"Exception: glfwCreateWindow() failed"});
}

TEST(SlotGuardTest, ASlotThatSucceedsLeavesTheLoopRunning) {
    std::vector<std::string> boxes;
    setMessageBoxHook([&](const std::string& text) { boxes.push_back(text); });
    int calls = 0;
    QTimer::singleShot(0, [&] { guardSlot([&] { ++calls; }); });
    QTimer::singleShot(50, [] { QCoreApplication::exit(7); });
    int result = QApplication::exec();
    setMessageBoxHook(nullptr);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(boxes.empty());
}

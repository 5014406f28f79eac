// The key mapping table and the mouse presented as a touch, without a display server.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "host/iwindowdisplay.h"
#include "host/touchfrommouse.h"
#include "host/virtualkeys.h"

// Most keys give the same specific and generic code. The exceptions are the shift and control
// keys: left and right shift give 160 and 161 with generic 16, and left and right control give 162
// and 163 with generic 17. The F keys run from 112 and the keypad digits from 96.
TEST(VirtualKeys, EveryMappedKeyGivesItsSpecificAndGenericCode) {
    struct Row {
        int glfwKey, specific, generic;
    };
    std::vector<Row> rows = {
        {GLFW_KEY_SPACE, 32, 32},        {GLFW_KEY_ESCAPE, 27, 27},
        {GLFW_KEY_ENTER, 13, 13},        {GLFW_KEY_TAB, 9, 9},
        {GLFW_KEY_BACKSPACE, 8, 8},      {GLFW_KEY_INSERT, 45, 45},
        {GLFW_KEY_DELETE, 46, 46},       {GLFW_KEY_RIGHT, 39, 39},
        {GLFW_KEY_LEFT, 37, 37},         {GLFW_KEY_DOWN, 40, 40},
        {GLFW_KEY_UP, 38, 38},           {GLFW_KEY_PAGE_UP, 33, 33},
        {GLFW_KEY_PAGE_DOWN, 34, 34},    {GLFW_KEY_HOME, 36, 36},
        {GLFW_KEY_END, 35, 35},          {GLFW_KEY_CAPS_LOCK, 20, 20},
        {GLFW_KEY_PRINT_SCREEN, 42, 42}, {GLFW_KEY_PAUSE, 19, 19},
        {GLFW_KEY_KP_DECIMAL, 110, 110}, {GLFW_KEY_KP_DIVIDE, 111, 111},
        {GLFW_KEY_KP_MULTIPLY, 106, 106}, {GLFW_KEY_KP_SUBTRACT, 109, 109},
        {GLFW_KEY_KP_ADD, 107, 107},     {GLFW_KEY_LEFT_SHIFT, 160, 16},
        {GLFW_KEY_LEFT_CONTROL, 162, 17}, {GLFW_KEY_RIGHT_SHIFT, 161, 16},
        {GLFW_KEY_RIGHT_CONTROL, 163, 17},
    };
    for (int i = 0; i < 12; ++i)
        rows.push_back({GLFW_KEY_F1 + i, 112 + i, 112 + i});
    for (int i = 0; i < 10; ++i)
        rows.push_back({GLFW_KEY_KP_0 + i, 96 + i, 96 + i});
    // 27 listed rows + 12 F keys + 10 keypad digits = 49. Adding a mapping to the table means
    // adding its row here and raising this count.
    ASSERT_EQ(rows.size(), 49u);  // the whole table
    for (const Row& row : rows) {
        VirtualKey code = virtualKeyForGlfwKey(row.glfwKey);
        EXPECT_EQ(code.specific, row.specific) << "GLFW key " << row.glfwKey;
        EXPECT_EQ(code.generic, row.generic) << "GLFW key " << row.glfwKey;
    }
}

// Unmapped keys give 0 for both codes. characterKeyIndex gives the GLFW key's own value for
// printable keys, such as 65 for A and 48 for 0, and -1 for anything else, including raw numbers
// that name no GLFW key.
TEST(VirtualKeys, OtherKeysHaveNoCodeAndPrintableOnesAreCharacterKeys) {
    struct Row {
        int glfwKey;
        int characterIndex;
    };
    const Row rows[] = {
        {GLFW_KEY_A, 65},           {GLFW_KEY_Z, 90},         {GLFW_KEY_0, 48},
        {GLFW_KEY_APOSTROPHE, 39},  {GLFW_KEY_GRAVE_ACCENT, 96}, {GLFW_KEY_SLASH, 47},
        {GLFW_KEY_WORLD_1, -1},     {GLFW_KEY_KP_ENTER, -1},  {GLFW_KEY_LEFT_ALT, -1},
        {GLFW_KEY_RIGHT_ALT, -1},   {GLFW_KEY_LEFT_SUPER, -1}, {GLFW_KEY_MENU, -1},
        {GLFW_KEY_F13, -1},         {GLFW_KEY_F25, -1},       {GLFW_KEY_KP_EQUAL, -1},
        {GLFW_KEY_SCROLL_LOCK, -1}, {GLFW_KEY_NUM_LOCK, -1},  {GLFW_KEY_UNKNOWN, -1},
        {31, -1},                   {97, -1},                 {100000, -1},
    };
    for (const Row& row : rows) {
        VirtualKey code = virtualKeyForGlfwKey(row.glfwKey);
        EXPECT_EQ(code.specific, 0) << "GLFW key " << row.glfwKey;
        EXPECT_EQ(code.generic, 0) << "GLFW key " << row.glfwKey;
        EXPECT_EQ(characterKeyIndex(row.glfwKey), row.characterIndex) << "GLFW key " << row.glfwKey;
    }
    // Space is both a virtual key and a character key.
    EXPECT_EQ(virtualKeyForGlfwKey(GLFW_KEY_SPACE).generic, VK_SPACE);
    EXPECT_EQ(characterKeyIndex(GLFW_KEY_SPACE), 32);
}

namespace {

// The tests set the public fields directly to play a window and mouse. Only button 0 counts as the
// left button. Press and release positions come back exactly as stored, the wheel and clicks never
// report anything, and no GLFW window is made.
class FakeWindowDisplay : public IWindowDisplay {
public:
    int w = 400, h = 200;
    double cursorX = 0, cursorY = 0, pressX = 0, pressY = 0, releaseX = 0, releaseY = 0;
    bool leftDown = false;

    int width() override { return w; }
    int height() override { return h; }
    void swapBuffers() override {}
    void clear() override {}
    void cursorPosition(double* x, double* y) override {
        *x = cursorX;
        *y = cursorY;
    }
    bool isMouseButtonDown(int button) override { return button == 0 && leftDown; }
    int takeWheelDelta() override { return 0; }
    void lastPressPosition(double* x, double* y) override {
        *x = pressX;
        *y = pressY;
    }
    void lastReleasePosition(double* x, double* y) override {
        *x = releaseX;
        *y = releaseY;
    }
    bool takeClick() override { return false; }
    GLFWwindow* createGlfwWindow(int, int) override { return nullptr; }
};

}  // namespace

TEST(TouchFromMouse, FollowsTheCursorOnlyWhileTheLeftButtonIsDown) {
    FakeWindowDisplay mouse;
    TouchFromMouse touch(mouse);
    mouse.pressX = 100;
    mouse.pressY = 50;
    mouse.releaseX = 300;
    mouse.releaseY = 150;
    mouse.cursorX = 40;
    mouse.cursorY = 20;
    // The start is the press position as a fraction of the window: 100 / 400 and 50 / 200 both
    // give 0.25.
    EXPECT_FLOAT_EQ(touch.startX(), 0.25f);
    EXPECT_FLOAT_EQ(touch.startY(), 0.25f);
    EXPECT_FLOAT_EQ(touch.x(), 0.75f);  // button up: where it was released
    EXPECT_FLOAT_EQ(touch.y(), 0.75f);
    mouse.cursorX = 0;  // moving with the button up changes nothing
    EXPECT_FLOAT_EQ(touch.x(), 0.75f);

    mouse.leftDown = true;
    mouse.cursorX = 400;
    mouse.cursorY = 0;
    // With the button down the cursor is used: 400 / 400 = 1 and 0 / 200 = 0.
    EXPECT_FLOAT_EQ(touch.x(), 1.0f);
    EXPECT_FLOAT_EQ(touch.y(), 0.0f);
    mouse.cursorX = -20;  // outside the window the fraction leaves 0..1
    // The fraction is not clamped: -20 / 400 = -0.05.
    EXPECT_FLOAT_EQ(touch.x(), -0.05f);

    // With a zero window size, every coordinate, the start included, reads 0.
    mouse.w = 0;  // no window: 0 rather than infinity
    mouse.h = 0;
    EXPECT_EQ(touch.x(), 0.0f);
    EXPECT_EQ(touch.startY(), 0.0f);
}

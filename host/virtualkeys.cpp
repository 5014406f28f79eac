// Maps GLFW key codes to Windows virtual-key codes (GLFW's codes are the same on every
// platform, so the table is too).
#include "host/virtualkeys.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

VirtualKey virtualKeyForGlfwKey(int glfwKey) {
    auto same = [](int code) { return VirtualKey{code, code}; };
    // F1 to F12 are consecutive in both code sets, so GLFW_KEY_F5 maps to VK_F1 + 4, which is 116.
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12)
        return same(VK_F1 + (glfwKey - GLFW_KEY_F1));
    // The keypad digits work the same way: GLFW_KEY_KP_3 gives VK_NUMPAD0 + 3, which is 99.
    if (glfwKey >= GLFW_KEY_KP_0 && glfwKey <= GLFW_KEY_KP_9)
        return same(VK_NUMPAD0 + (glfwKey - GLFW_KEY_KP_0));
    switch (glfwKey) {
    case GLFW_KEY_SPACE: return same(VK_SPACE);
    case GLFW_KEY_ESCAPE: return same(VK_ESCAPE);
    case GLFW_KEY_ENTER: return same(VK_RETURN);
    case GLFW_KEY_TAB: return same(VK_TAB);
    case GLFW_KEY_BACKSPACE: return same(VK_BACK);
    case GLFW_KEY_INSERT: return same(VK_INSERT);
    case GLFW_KEY_DELETE: return same(VK_DELETE);
    case GLFW_KEY_RIGHT: return same(VK_RIGHT);
    case GLFW_KEY_LEFT: return same(VK_LEFT);
    case GLFW_KEY_DOWN: return same(VK_DOWN);
    case GLFW_KEY_UP: return same(VK_UP);
    case GLFW_KEY_PAGE_UP: return same(VK_PRIOR);
    case GLFW_KEY_PAGE_DOWN: return same(VK_NEXT);
    case GLFW_KEY_HOME: return same(VK_HOME);
    case GLFW_KEY_END: return same(VK_END);
    case GLFW_KEY_CAPS_LOCK: return same(VK_CAPITAL);
    case GLFW_KEY_PRINT_SCREEN: return same(VK_PRINT);
    case GLFW_KEY_PAUSE: return same(VK_PAUSE);
    case GLFW_KEY_KP_DECIMAL: return same(VK_DECIMAL);
    case GLFW_KEY_KP_DIVIDE: return same(VK_DIVIDE);
    case GLFW_KEY_KP_MULTIPLY: return same(VK_MULTIPLY);
    case GLFW_KEY_KP_SUBTRACT: return same(VK_SUBTRACT);
    case GLFW_KEY_KP_ADD: return same(VK_ADD);
    // Shift and control report the side in specific and the shared code in generic: left shift
    // gives 160 and 16.
    case GLFW_KEY_LEFT_SHIFT: return {VK_LSHIFT, VK_SHIFT};
    case GLFW_KEY_LEFT_CONTROL: return {VK_LCONTROL, VK_CONTROL};
    case GLFW_KEY_RIGHT_SHIFT: return {VK_RSHIFT, VK_SHIFT};
    case GLFW_KEY_RIGHT_CONTROL: return {VK_RCONTROL, VK_CONTROL};
    // Keys not listed, such as F13 and above, give 0 for both codes.
    default: return {};
    }
}

int characterKeyIndex(int glfwKey) {
    // GLFW's printable key codes are their ASCII characters, so GLFW_KEY_A, 65, is index 65; codes
    // outside 32 to 96 give -1.
    return glfwKey >= 32 && glfwKey <= 96 ? glfwKey : -1;
}

// Windows virtual-key codes, the numbers BASIC programs compare keys with, and the mapping
// from GLFW key codes to them.
#pragma once

enum VirtualKeyCode : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_PRINT = 42,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,  // to VK_NUMPAD9 = 105
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SEPARATOR = 108,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,  // to VK_F12 = 123
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
};

// The specific code tells left and right shift and control apart; the generic one does not.
// Both are 0 for a key without a virtual-key code.
struct VirtualKey {
    int specific = 0;
    int generic = 0;
};

VirtualKey virtualKeyForGlfwKey(int glfwKey);

// Letters, digits, punctuation and space (GLFW codes 32 to 96) are their own character-key
// index; every other key has none (-1).
int characterKeyIndex(int glfwKey);

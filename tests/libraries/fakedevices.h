// Scripted stand-ins for the output window's mouse and for the keyboard, for library tests
// without a display: a test sets what they answer and reads what they were asked to do.
#pragma once

#include "host/ikeyboard.h"
#include "host/iwindowdisplay.h"

#include <set>

// Every answer comes from a plain field the test sets; swapping and clearing do nothing and no
// GLFW window is ever made.
struct FakeWindow final : IWindowDisplay {
    int w = 320, h = 240;
    double x = 0, y = 0;
    double pressX = 0, pressY = 0, releaseX = 0, releaseY = 0;
    std::set<int> buttonsDown;
    int wheel = 0;
    int clicks = 0;
    int width() override { return w; }
    int height() override { return h; }
    void swapBuffers() override {}
    void clear() override {}
    void cursorPosition(double* px, double* py) override {
        *px = x;
        *py = y;
    }
    bool isMouseButtonDown(int button) override { return buttonsDown.count(button) > 0; }
    // Gives the steps gathered since the last call and zeroes them, so a second call answers 0
    // until the test sets wheel again.
    int takeWheelDelta() override {
        int steps = wheel;
        wheel = 0;
        return steps;
    }
    void lastPressPosition(double* px, double* py) override {
        *px = pressX;
        *py = pressY;
    }
    void lastReleasePosition(double* px, double* py) override {
        *px = releaseX;
        *py = releaseY;
    }
    // clicks counts waiting clicks and each call takes one: with clicks at 2 the calls answer
    // true, true, then false.
    bool takeClick() override {
        if (clicks == 0) return false;
        --clicks;
        return true;
    }
    GLFWwindow* createGlfwWindow(int, int) override { return nullptr; }
};

// Showing and hiding are only counted, never changing showing; both key queues are always empty.
struct FakeKeyboard final : IKeyboard {
    std::set<int> charKeys, scanKeys;
    bool showing = true;
    int shown = 0, hidden = 0;
    bool isKeyboardShowing() override { return showing; }
    void showKeyboard() override { ++shown; }
    void hideKeyboard() override { ++hidden; }
    void addListener(IKeyboardNotified*) override {}
    void removeListener(IKeyboardNotified*) override {}
    char getNextChar() override { return 0; }
    int getNextScanKey() override { return 0; }
    // The char is widened as unsigned, so a key above 127 is found only if the test put its value
    // from 128 to 255 into charKeys.
    bool isCharKeyDown(char c) override { return charKeys.count(static_cast<unsigned char>(c)) > 0; }
    bool isScanKeyDown(int key) override { return scanKeys.count(key) > 0; }
    void clearKeyQueues() override {}
};

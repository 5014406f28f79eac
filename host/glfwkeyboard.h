// The output window's keyboard: typed characters and pressed keys in short queues, which keys
// are down, the Pause and Escape flags the run controller polls, and listeners.
#pragma once

#include <cstddef>
#include <deque>
#include <unordered_set>

#include "host/ikeyboard.h"

class GlfwWindowDisplay;
struct GLFWwindow;

class GlfwKeyboard : public IKeyboard {
public:
    // Older entries are kept; a key or character arriving at a full queue is dropped.
    static constexpr std::size_t queueLimit = 16;

    // Becomes the current keyboard, the one GLFW's key and character callbacks feed, on the
    // display's open window and on every window it opens later.
    explicit GlfwKeyboard(GlfwWindowDisplay& display);
    ~GlfwKeyboard() override;
    GlfwKeyboard(const GlfwKeyboard&) = delete;
    GlfwKeyboard& operator=(const GlfwKeyboard&) = delete;

    // Return the flag and clear it.
    bool takePausePressed();
    bool takeEscapePressed();
    // As if nothing had been typed: both queues, the key tables and both flags. A run starts
    // so, whatever was typed into the window before it.
    void forgetKeys();
    // While held (a paused program), presses, repeats and typed characters reach no queue,
    // table, flag or listener, except that Escape still asks to stop; releases still clear
    // the tables.
    void holdKeys(bool held);

    bool isKeyboardShowing() override { return true; }
    void showKeyboard() override {}
    void hideKeyboard() override {}
    // A listener's owner removes it before the listener goes away.
    void addListener(IKeyboardNotified* listener) override;
    void removeListener(IKeyboardNotified* listener) override;
    char getNextChar() override;
    int getNextScanKey() override;
    bool isCharKeyDown(char c) override;
    bool isScanKeyDown(int virtualKey) override;
    void clearKeyQueues() override;

private:
    static void installCallbacks(GLFWwindow* window);
    static void keyCallback(GLFWwindow* window, int key, int scanCode, int action, int mods);
    static void charCallback(GLFWwindow* window, unsigned int codePoint);
    void keyEvent(int key, int action);
    void charEvent(unsigned int codePoint);
    template <typename Notify>
    void notifyListeners(Notify notify);

    GlfwWindowDisplay& display;
    std::unordered_set<IKeyboardNotified*> listeners;
    std::deque<char> charQueue;
    std::deque<int> keyQueue;
    bool keyDown[256] = {};       // by virtual-key code
    bool charKeyDown[128] = {};   // by character-key index
    bool pausePressed = false;
    bool escapePressed = false;
    bool held = false;
};

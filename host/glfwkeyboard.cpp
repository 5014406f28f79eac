// Turns the output window's key and character events into queues, key tables, flags and
// listener notices.
#include "host/glfwkeyboard.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "host/glfwwindowdisplay.h"
#include "host/ikeyboardnotified.h"
#include "host/virtualkeys.h"

namespace {
// GLFW's callbacks are plain functions; they feed the keyboard made last, while it lives.
GlfwKeyboard* currentKeyboard = nullptr;
}  // namespace

GlfwKeyboard::GlfwKeyboard(GlfwWindowDisplay& display) : display(display) {
    // A later keyboard replaces this one as the callbacks' target, and this one then hears nothing
    // while it lives.
    currentKeyboard = this;
    // An already open window gets the callbacks now; later windows get them through the
    // windowCreated hook.
    if (display.window)
        installCallbacks(display.window);
    // Hooks are never removed, so this one holds nothing that could go away with the keyboard.
    display.windowCreated.push_back(&GlfwKeyboard::installCallbacks);
}

GlfwKeyboard::~GlfwKeyboard() {
    // The pointer is cleared only if no newer keyboard has taken over, so destroying an older
    // keyboard leaves the newer one fed.
    if (currentKeyboard == this)
        currentKeyboard = nullptr;
}

void GlfwKeyboard::installCallbacks(GLFWwindow* window) {
    glfwSetKeyCallback(window, &GlfwKeyboard::keyCallback);
    glfwSetCharCallback(window, &GlfwKeyboard::charCallback);
}

void GlfwKeyboard::keyCallback(GLFWwindow* /*window*/, int key, int /*scanCode*/, int action,
                               int /*mods*/) {
    if (currentKeyboard)
        currentKeyboard->keyEvent(key, action);
}

void GlfwKeyboard::charCallback(GLFWwindow* /*window*/, unsigned int codePoint) {
    if (currentKeyboard)
        currentKeyboard->charEvent(codePoint);
}

void GlfwKeyboard::keyEvent(int key, int action) {
    VirtualKey code = virtualKeyForGlfwKey(key);
    int charIndex = characterKeyIndex(key);
    // Keys with neither a virtual-key code nor a character-key index are ignored for every action.
    if (code.specific == 0 && charIndex < 0)
        return;
    // Releases are handled before the held check, so a key let go while held is not left marked
    // down.
    if (action == GLFW_RELEASE) {
        if (code.specific != 0) {
            keyDown[code.specific] = false;
            keyDown[code.generic] = false;  // even while the other shift or control is down
        }
        if (charIndex >= 0)
            charKeyDown[charIndex] = false;
        return;
    }
    if (action != GLFW_PRESS && action != GLFW_REPEAT)
        return;
    if (held) {
        if (code.specific == VK_ESCAPE)
            escapePressed = true;
        return;
    }
    if (code.specific != 0) {
        keyDown[code.specific] = true;
        keyDown[code.generic] = true;
        // The generic code is queued, so left and right shift queue the same code. Repeats queue
        // too, so a key held down fills the queue up to queueLimit.
        if (keyQueue.size() < queueLimit)
            keyQueue.push_back(code.generic);
        // Pause and Escape are also queued and notified like any other key, and their flags are
        // set again on repeat.
        if (code.specific == VK_PAUSE)
            pausePressed = true;
        else if (code.specific == VK_ESCAPE)
            escapePressed = true;
        notifyListeners([](IKeyboardNotified* l) { l->onKeyPressed(); });
    }
    // A key with only a character index is marked down but never queued or notified.
    if (charIndex >= 0)
        charKeyDown[charIndex] = true;
}

void GlfwKeyboard::charEvent(unsigned int codePoint) {
    // Code points of 128 and above are dropped, so every queued char is ASCII and non-negative.
    if (codePoint >= 128 || held)
        return;
    if (charQueue.size() < queueLimit)
        charQueue.push_back(static_cast<char>(codePoint));
    // Listeners are told even when a full queue dropped the character; the same holds for keys.
    notifyListeners([](IKeyboardNotified* l) { l->onCharTyped(); });
}

template <typename Notify>
void GlfwKeyboard::notifyListeners(Notify notify) {
    // A listener may add or remove listeners while it is told; one removed meanwhile (and
    // perhaps deleted by its owner) is skipped.
    std::vector<IKeyboardNotified*> copy(listeners.begin(), listeners.end());
    for (IKeyboardNotified* listener : copy) {
        if (listeners.count(listener))
            notify(listener);
    }
}

bool GlfwKeyboard::takePausePressed() {
    // Reading clears the flag, so several presses before one take report true once. For example,
    // two Escape presses give true, then false.
    bool pressed = pausePressed;
    pausePressed = false;
    return pressed;
}

bool GlfwKeyboard::takeEscapePressed() {
    bool pressed = escapePressed;
    escapePressed = false;
    return pressed;
}

void GlfwKeyboard::forgetKeys() {
    // The held state and the listeners are kept.
    clearKeyQueues();
    std::fill(std::begin(keyDown), std::end(keyDown), false);
    std::fill(std::begin(charKeyDown), std::end(charKeyDown), false);
    pausePressed = false;
    escapePressed = false;
}

void GlfwKeyboard::holdKeys(bool hold) {
    held = hold;
}

void GlfwKeyboard::addListener(IKeyboardNotified* listener) {
    listeners.insert(listener);
}

void GlfwKeyboard::removeListener(IKeyboardNotified* listener) {
    listeners.erase(listener);
}

char GlfwKeyboard::getNextChar() {
    // Returns 0 when empty; otherwise characters come out oldest first.
    if (charQueue.empty())
        return 0;
    char c = charQueue.front();
    charQueue.pop_front();
    return c;
}

int GlfwKeyboard::getNextScanKey() {
    if (keyQueue.empty())
        return 0;
    int code = keyQueue.front();
    keyQueue.pop_front();
    return code;
}

bool GlfwKeyboard::isCharKeyDown(char c) {
    // Through unsigned char, a negative char becomes 128 or more and reads as not down; for
    // example, -1 becomes 255.
    unsigned char index = static_cast<unsigned char>(c);
    return index < 128 && charKeyDown[index];
}

bool GlfwKeyboard::isScanKeyDown(int virtualKey) {
    // A negative code wraps to a large unsigned value, fails the bound and reads as not down.
    unsigned int index = static_cast<unsigned int>(virtualKey);
    return index < 256 && keyDown[index];
}

void GlfwKeyboard::clearKeyQueues() {
    // Only the queues are emptied; the down tables and the flags stay.
    charQueue.clear();
    keyQueue.clear();
}

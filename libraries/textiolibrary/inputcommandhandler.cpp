// Line input: keys and characters taken from the keyboard's queues, the line redrawn in place
// while it is typed, and written out with a new line when Return ends it.
#include "libraries/textiolibrary/inputcommandhandler.h"

#include "host/idisplay.h"
#include "host/ikeyboard.h"
#include "host/opengltextgrid.h"
#include "libraries/textiolibrary/textiolibrary.h"

#include <algorithm>
#include <string>

namespace {

constexpr int keyReturn = 13;
constexpr int keyBackspace = 8;
// Typed characters kept in the line; the rest are dropped.
constexpr int firstPrintable = 32, lastPrintable = 127;

}  // namespace

InputCommandHandler::InputCommandHandler(IDLL_Vornic_Runtime* runtime, IDisplay* display,
                                         IKeyboard* keyboard,
                                         std::shared_ptr<OpenGLTextGrid> textGrid)
    : runtime(runtime), display(display), keyboard(keyboard), textGrid(std::move(textGrid)) {
    startColumn = this->textGrid->cursorX;
    startRow = this->textGrid->cursorY;
    keyboard->addListener(this);
    keyboardWasShowing = keyboard->isKeyboardShowing();
    keyboard->showKeyboard();
}

InputCommandHandler::~InputCommandHandler() {
    keyboard->removeListener(this);
    if (!keyboardWasShowing) keyboard->hideKeyboard();
}

void InputCommandHandler::poll() {
    polled = true;
    processKeys(true);
}

void InputCommandHandler::processKeys(bool changed) {
    for (;;) {
        if (int key = keyboard->getNextScanKey()) {
            if (key == keyReturn) {
                finish();
                return;
            }
            if (key == keyBackspace && length >= 1) {
                line[--length] = '\0';
                changed = true;
            }
            continue;
        }
        char c = keyboard->getNextChar();
        if (c == 0) {
            if (changed) showLine();
            return;
        }
        int code = static_cast<unsigned char>(c);
        if (code < firstPrintable || code > lastPrintable || length >= maxLineLength) continue;
        line[length++] = c;
        changed = true;
    }
}

void InputCommandHandler::moveToStart() {
    OpenGLTextGrid& grid = *textGrid;
    grid.cursorX = std::clamp(startColumn, 0, std::max(grid.columns - 1, 0));
    grid.cursorY = std::clamp(startRow, 0, std::max(grid.rows - 1, 0));
}

void InputCommandHandler::showLine() {
    OpenGLTextGrid& grid = *textGrid;
    int width = grid.columns - startColumn;
    if (width < 1) return;
    moveToStart();
    std::string shown = length > width ? std::string(line + length - width, size_t(width))
                                       : std::string(line, size_t(length));
    if (length < width) shown += ' ';   // erases what Backspace took away
    // The line is shown in place: reaching the right edge of the last row must not scroll the
    // screen at every keystroke.
    bool scroll = grid.scroll;
    grid.scroll = false;
    grid.write(shown);
    grid.scroll = scroll;
    present();
}

void InputCommandHandler::present() {
    display->clear();
    textGrid->render();
    display->swapBuffers();
}

void InputCommandHandler::finish() {
    moveToStart();
    textGrid->write(std::string(line, size_t(length)));
    TextIOLibrary::newLine(*textGrid);
    present();
    runtime->setStringResult(line);
    runtime->endLongRunningFunction();   // deletes this object
}

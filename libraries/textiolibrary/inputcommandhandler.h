// Line input ("input$"): a long-running call that edits one line on the text screen from the
// keyboard's notifications and gives the line back when Return is pressed.
#pragma once

#include "host/ikeyboardnotified.h"
#include "vm/idll_vornic_longrunningfunction.h"
#include "vm/idll_vornic_runtime.h"

#include <memory>

class IDisplay;
class IKeyboard;
class OpenGLTextGrid;

class InputCommandHandler final : public IDLL_Vornic_LongRunningFunction, public IKeyboardNotified {
public:
    // The line buffer, its NUL included; longer input is dropped.
    static constexpr int lineBufferSize = 1024;
    static constexpr int maxLineLength = lineBufferSize - 1;

    // Starts listening to the keyboard and shows the on-screen keyboard.
    InputCommandHandler(IDLL_Vornic_Runtime* runtime, IDisplay* display, IKeyboard* keyboard,
                        std::shared_ptr<OpenGLTextGrid> textGrid);
    // Stops listening; hides the on-screen keyboard unless it was showing before.
    ~InputCommandHandler() override;
    InputCommandHandler(const InputCommandHandler&) = delete;
    InputCommandHandler& operator=(const InputCommandHandler&) = delete;

    // Polled once; after that the keyboard's notifications drive it and the host waits.
    bool needsPolling() override { return !polled; }
    bool deleteWhenDone() override { return true; }
    void poll() override;
    void cancel() override {}

    void onCharTyped() override { processKeys(false); }
    void onKeyPressed() override { processKeys(false); }

    // Takes queued keys and characters; Return finishes the call, which deletes this object.
    void processKeys(bool changed);

    IDLL_Vornic_Runtime* runtime;
    IDisplay* display;
    IKeyboard* keyboard;
    std::shared_ptr<OpenGLTextGrid> textGrid;
    bool keyboardWasShowing = false;
    bool polled = false;
    char line[lineBufferSize] = {};
    int length = 0;
    int startColumn = 0, startRow = 0;

private:
    void moveToStart();
    void showLine();
    void present();
    void finish();   // the object is gone when it returns
};

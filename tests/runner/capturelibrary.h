// The runner's stand-in for the text screen: "print", "printr" and "input$" registered as the
// text I/O library registers them, writing to standard output and reading standard input.
#pragma once

#include "vm/emptylibrary.h"

class CaptureLibrary final : public EmptyLibrary {
public:
    // utf8: the terminal's text is UTF-8, into which the program's Latin-1 text is converted
    // both ways; otherwise bytes pass as they are.
    explicit CaptureLibrary(bool utf8) : utf8(utf8) {}
    ~CaptureLibrary() override;
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    void end() override;

    // The one library object, for its functions.
    static CaptureLibrary* instance;
    const bool utf8;

    // The system's error of the first write of the program's output that failed (at the end
    // of a program too); 0 while none has.
    static int outputError();
};

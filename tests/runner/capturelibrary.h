// The runner's stand-in for the text screen: "print", "printr" and "input$" registered as the
// text I/O library registers them, writing to standard output and reading standard input.
#pragma once

#include "vm/emptylibrary.h"

class CaptureLibrary final : public EmptyLibrary {
public:
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    void end() override;
};

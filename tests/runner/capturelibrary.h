// The runner's stand-in for the text screen: "print", "printr" and "input$" registered as the
// text I/O library registers them, writing to standard output and reading standard input.
#pragma once

#include "vm/idll_vornic_plugin.h"

class CaptureLibrary final : public IDLL_Vornic_Plugin {
public:
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    void unload() override {}
    bool start() override { return true; }
    void end() override;
    void reserved() override {}
    void resume() override {}
    void delayedResume() override {}
    int getError(char* buffer) override;
    void processIdle() override {}
    virtual ~CaptureLibrary() = default;
};

// A library slot with nothing in it: keeps the indexes of the libraries after it.
class EmptyLibrary final : public IDLL_Vornic_Plugin {
public:
    bool load(IDLL_Vornic_FunctionRegistry&, bool) override { return true; }
    void unload() override {}
    bool start() override { return true; }
    void end() override {}
    void reserved() override {}
    void resume() override {}
    void delayedResume() override {}
    int getError(char* buffer) override {
        buffer[0] = '\0';
        return 0;
    }
    void processIdle() override {}
    virtual ~EmptyLibrary() = default;
};

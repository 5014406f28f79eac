// A library that registers nothing and answers every program event with success: it holds a
// plug-in index for a library not in the system yet, so the indexes compiled into programs
// stay those of the finished registry, and is the base of small test libraries.
#pragma once

#include <string>

#include "vm/idll_vornic_plugin.h"

class EmptyLibrary : public IDLL_Vornic_Plugin {
public:
    explicit EmptyLibrary(std::string name = std::string()) : name(std::move(name)) {}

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

    const std::string name;  // the library that will take this index, if any
};

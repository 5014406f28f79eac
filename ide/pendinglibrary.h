// A library that registers nothing, holding the plug-in index of a library not yet in the
// system, so the indexes compiled into programs stay those of the finished registry.
#pragma once

#include <cstring>
#include <string>

#include "vm/idll_vornic_plugin.h"

class PendingLibrary final : public IDLL_Vornic_Plugin {
public:
    explicit PendingLibrary(std::string name) : name(std::move(name)) {}
    virtual ~PendingLibrary() = default;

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

    const std::string name;  // the library that will take this index
};

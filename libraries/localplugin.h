// The base of every built-in function library: a plug-in compiled into the system, with the
// default operations a library keeps unless it needs more, and its last error text.
#pragma once

#include "vm/dllinterfaces.h"

#include <string>

// Each library class keeps one static pointer to its instance, set as the constructor's last
// step; its callbacks (plain DLLFunctions) reach the library's state only through it.
class LocalPlugin : public IDLL_Vornic_Plugin {
public:
    LocalPlugin() = default;
    LocalPlugin(const LocalPlugin&) = delete;
    LocalPlugin& operator=(const LocalPlugin&) = delete;

    // Registers constants first, then functions.
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override = 0;
    void unload() override {}
    bool start() override { return true; }
    void end() override {}
    void reserved() override {}
    void resume() override {}
    void delayedResume() override {}
    // At most DLL_ERROR_BUFFER_SIZE - 1 characters and a NUL; returns the count copied.
    int getError(char* buffer) override;
    void processIdle() override {}
    virtual ~LocalPlugin() = default;

    // The last load or start failure.
    std::string errorText;
};

// A yes/no answer as the language's truth values: the "true" and "false" constants.
constexpr int truth(bool yes) { return yes ? -1 : 0; }

// A REAL truncated towards zero to an INT as the processor's conversion gives it: values
// outside the integer range, and NaN, give the "integer indefinite" -2147483648.
int truncateToInt(float value);
int truncateToInt(double value);

// A function library as the machine sees it: registration at load, program start and end,
// resume notices, idle ticks and its error text.
#pragma once

#include "vm/idll_vornic_functionregistry.h"

// The operations are declared in the interface's fixed order. An implementation may add a
// virtual destructor after them.
class IDLL_Vornic_Plugin {
public:
    // Registers everything; false = failure, the text then comes from getError.
    virtual bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) = 0;
    virtual void unload() = 0;          // once, before the library is removed
    virtual bool start() = 0;           // a program starts; false = it cannot run it
    virtual void end() = 0;             // after the library's object stores were cleared
    virtual void reserved() = 0;        // never called
    virtual void resume() = 0;          // a paused program continues
    virtual void delayedResume() = 0;   // after the first time slice that follows a resume
    // Copies the error text into a 1024-byte buffer: at most 1023 characters and a NUL;
    // returns the length.
    virtual int getError(char* buffer) = 0;
    virtual void processIdle() = 0;     // once per tick of a running program, before the slice

protected:
    ~IDLL_Vornic_Plugin() = default;
};

// The buffer getError receives.
constexpr int DLL_ERROR_BUFFER_SIZE = 1024;

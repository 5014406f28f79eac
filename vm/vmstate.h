// What saveState captures of a paused program, so that an expression can be evaluated on
// the machine and the program put back exactly as it was.
#pragma once

#include <cstdint>
#include <string>

class IDLL_Vornic_LongRunningFunction;

struct vmState {
    int32_t ip = 0;
    int32_t reg = 0, reg2 = 0;
    std::string regString, reg2String;
    int32_t valueStackSize = 0;
    int32_t frameCount = 0;
    int32_t currentFrame = -1;
    int32_t codeSize = 0;
    int32_t codeBlockCount = 0;
    int32_t stackTop = 0;
    int32_t tempBase = 0;
    // The program's tempTop, where the evaluation's temporaries begin (saveState makes it
    // the tempBase), so that restoreState frees them all however deep the evaluation stopped.
    int32_t tempTop = 0;
    IDLL_Vornic_LongRunningFunction* pendingFunction = nullptr;  // taken out of the machine
    bool error = false;
    std::string errorText;  // only when error is set
    bool stopped = false;
};

// The platform information library: which kind of system a program runs on, so one program
// can serve phones, web pages and the desktop.
#pragma once

#include "libraries/localplugin.h"

class PlatformInfoLibrary : public LocalPlugin {
public:
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
};

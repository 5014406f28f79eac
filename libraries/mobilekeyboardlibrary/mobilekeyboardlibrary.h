// The on-screen keyboard library: shows, hides and asks about the keyboard of the text I/O
// library. A desktop's keyboard is always there, so showing and hiding change nothing.
#pragma once

#include "libraries/localplugin.h"

class MobileKeyboardLibrary : public LocalPlugin {
public:
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
};

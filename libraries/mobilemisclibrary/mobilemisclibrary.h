// The mobile-misc library: the background colour, and the events a phone delivers (the
// program was suspended, its graphics context was made anew) as the desktop sees them.
#pragma once

#include "libraries/localplugin.h"

#include <functional>

// The main window's reports, at any time, also while no program runs: the output window
// lost the focus; the output window was made anew (true counts one more context).
void mobileNotifyProgramSuspended(bool suspended);
void mobileNotifyNewGLContext(bool isNew);

class MobileMiscLibrary : public LocalPlugin {
public:
    // How a background colour reaches the window: red, green and blue from 0 to 1, for every
    // later clear. The library itself draws nothing.
    using ClearColourSetter = std::function<void(float red, float green, float blue)>;

    // Without a setter (no window) the background colour goes nowhere.
    explicit MobileMiscLibrary(ClearColourSetter setClearColour);
    ~MobileMiscLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    // Nothing suspended, no new context, context 1.
    bool start() override;

    static MobileMiscLibrary* instance;

    ClearColourSetter setClearColour;
};

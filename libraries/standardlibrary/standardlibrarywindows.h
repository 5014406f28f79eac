// The desktop standard library: the standard library on the desktop's clock and screen,
// holding the output window that the text library's mouse functions read.
#pragma once

#include "libraries/standardlibrary/standardlibrary.h"

class IWindowDisplay;

class StandardLibraryWindows : public StandardLibrary {
public:
    StandardLibraryWindows(IWindowDisplay* display, std::vector<std::string> arguments);
    ~StandardLibraryWindows() override;

    static StandardLibraryWindows* instance;

    IWindowDisplay* display;   // not owned; may be null in headless runs
};

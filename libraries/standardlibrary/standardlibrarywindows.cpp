// The desktop standard library: the monotonic clock and GLFW's primary screen.
#include "libraries/standardlibrary/standardlibrarywindows.h"

#include "platform/glfwdesktopinfo.h"
#include "platform/linuxclock.h"

// The latest constructed instance; the text library reads its display for the mouse, and null
// means none.
StandardLibraryWindows* StandardLibraryWindows::instance = nullptr;

StandardLibraryWindows::StandardLibraryWindows(IWindowDisplay* display,
                                               std::vector<std::string> arguments)
    : StandardLibrary(std::move(arguments), std::make_shared<LinuxClock>()), display(display) {
    desktop = std::make_shared<GlfwDesktopInfo>();
    instance = this;
}

StandardLibraryWindows::~StandardLibraryWindows() {
    // Cleared only if still this object, so destroying an older instance keeps a newer one.
    if (instance == this) instance = nullptr;
}

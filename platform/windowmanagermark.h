// A window manager marks a display as managed by naming a check window of its own on the root
// window; one that ends without taking the mark back leaves it naming a window that is gone.
#pragma once

namespace platform {

// Removes the root window's mark when the window it names carries no mark of its own (it is
// gone, or its number now belongs to another client's window), so that the display reads as
// one without a window manager. A live window manager's mark stays. True when one was removed.
// displayName null: the display that DISPLAY names, the one GLFW opens.
bool dropStaleWindowManagerMark(const char* displayName = nullptr);

}  // namespace platform

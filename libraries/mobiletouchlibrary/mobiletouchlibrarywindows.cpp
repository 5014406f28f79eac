// The mouse as the desktop's single touch.
#include "libraries/mobiletouchlibrary/mobiletouchlibrarywindows.h"

#include "host/iwindowdisplay.h"

namespace {
// The one touch id, never 0, since 0 means no touch.
constexpr int theTouch = 1;
constexpr int leftButton = 0;
}  // namespace

// The display is dereferenced to build the mouse tracker, so it must not be null. The instance is
// set only after both members exist.
MobileTouchLibraryWindows::MobileTouchLibraryWindows(IWindowDisplay* display)
    : display(display), touch(*display) {
    instance = this;
}

int MobileTouchLibraryWindows::touchCount() { return display->isMouseButtonDown(leftButton) ? 1 : 0; }
// Every index gives 1, even while touchCount is 0.
int MobileTouchLibraryWindows::touchId(int) { return theTouch; }
bool MobileTouchLibraryWindows::isTouching(int) { return display->isMouseButtonDown(leftButton); }
float MobileTouchLibraryWindows::touchStartX(int) { return touch.startX(); }
float MobileTouchLibraryWindows::touchStartY(int) { return touch.startY(); }
float MobileTouchLibraryWindows::touchX(int) { return touch.x(); }
float MobileTouchLibraryWindows::touchY(int) { return touch.y(); }
// Each call takes at most one counted click.
int MobileTouchLibraryWindows::newTouchId() { return display->takeClick() ? theTouch : 0; }
float MobileTouchLibraryWindows::accelerometerRoll() { return 0.0f; }
float MobileTouchLibraryWindows::accelerometerPitch() { return 0.0f; }

void MobileTouchLibraryWindows::accelerometerTransform(float matrix[16]) {
    // Indices 0, 5, 10 and 15 are the diagonal: each step down it moves one column of 4 and one
    // row.
    for (int i = 0; i < 16; ++i) matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;   // the identity
}

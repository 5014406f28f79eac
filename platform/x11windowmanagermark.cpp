// The window manager's mark (_NET_SUPPORTING_WM_CHECK) read and removed through Xlib.
#include "platform/windowmanagermark.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A question about a window that is gone answers with an error, which Xlib's default handler
// would turn into the end of the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Whether window carries the mark as a window manager writes it, and the window it names.
bool readMark(Display* display, Window window, Atom mark, Window* named) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, window, mark, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &after, &data) == Success &&
                 data && type == XA_WINDOW && format == 32 && count >= 1;
    // Xlib hands items of format 32 over as longs.
    if (found) *named = Window(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return found;
}

}  // namespace

bool platform::dropStaleWindowManagerMark(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    bool dropped = false;
    // Only when some client ever named the atom can a window carry the mark.
    Atom mark = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (mark != None) {
        XErrorHandler previous = XSetErrorHandler(ignoreError);
        // Held while the mark is judged, so that a window manager starting meanwhile cannot
        // have its fresh mark taken for the stale one.
        XGrabServer(display);
        Window root = DefaultRootWindow(display);
        Window check = None, own = None;
        if (readMark(display, root, mark, &check) && !readMark(display, check, mark, &own)) {
            XDeleteProperty(display, root, mark);
            dropped = true;
        }
        XUngrabServer(display);
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(display);
    return dropped;
}

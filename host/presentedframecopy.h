// A copy of the frame the output window last presented, held in the window's GL context, so
// that the window can show it again when it is exposed or resized after its program has ended.
#pragma once

#include <functional>

class PresentedFrameCopy {
public:
    PresentedFrameCopy() = default;
    PresentedFrameCopy(const PresentedFrameCopy&) = delete;
    PresentedFrameCopy& operator=(const PresentedFrameCopy&) = delete;

    // In each new context (the window-created hook); the copy starts empty.
    void createBuffers();
    // Before the context goes (the window-closing hook).
    void freeBuffers();

    // Copies the default framebuffer's back buffer of this size. The context's state is left
    // as it was found, so a program's own bindings and tests are untouched.
    void keep(int width, int height);
    // Draws the copy into the back buffer at the window's top-left corner, the rest black,
    // ready to be presented; false (and nothing drawn) when nothing was kept.
    bool draw(int windowHeight);
    // Draws the copy for a window of this size and presents it with present(); false (nothing
    // presented) when nothing was kept.
    bool show(int windowWidth, int windowHeight, const std::function<void()>& present);

    int width() const { return keptWidth; }
    int height() const { return keptHeight; }

private:
    unsigned int framebuffer = 0;
    unsigned int renderbuffer = 0;
    int keptWidth = 0, keptHeight = 0;
    int shownWidth = 0, shownHeight = 0;  // the window's size when the copy was last shown
};

// The output window's last presented frame, copied into a renderbuffer with a framebuffer
// blit and blitted back when the window has to be drawn again.
#include "host/presentedframecopy.h"

#include <GL/glew.h>

namespace {

// The state a blit or a clear depends on, as a program may have left it, and put back.
class SavedBlitState {
public:
    SavedBlitState() {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glDisable(GL_SCISSOR_TEST);
    }
    ~SavedBlitState() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
        if (scissor) glEnable(GL_SCISSOR_TEST);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    }
    SavedBlitState(const SavedBlitState&) = delete;
    SavedBlitState& operator=(const SavedBlitState&) = delete;

private:
    GLint readFramebuffer = 0, drawFramebuffer = 0, renderbuffer = 0;
    GLboolean scissor = GL_FALSE;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clearColour[4] = {};
};

}  // namespace

void PresentedFrameCopy::createBuffers() {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    keptWidth = keptHeight = shownWidth = shownHeight = 0;
}

void PresentedFrameCopy::freeBuffers() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    framebuffer = renderbuffer = 0;
    keptWidth = keptHeight = shownWidth = shownHeight = 0;
}

void PresentedFrameCopy::keep(int width, int height) {
    if (!framebuffer || width <= 0 || height <= 0) return;
    SavedBlitState saved;
    if (width != keptWidth || height != keptHeight) {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffer);
        keptWidth = width;
        keptHeight = height;
    }
    shownWidth = width;
    shownHeight = height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

bool PresentedFrameCopy::draw(int windowHeight) {
    if (!framebuffer || keptWidth <= 0 || keptHeight <= 0) return false;
    SavedBlitState saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom: the frame's top row goes to the window's top row.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    int top = windowHeight - keptHeight;
    glBlitFramebuffer(0, 0, keptWidth, keptHeight, 0, top, keptWidth, top + keptHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
}

bool PresentedFrameCopy::show(int windowWidth, int windowHeight, const std::function<void()>& present) {
    if (!draw(windowHeight)) return false;
    present();
    // Mesa's software renderer gives the back buffer a resized window's size only at a swap, so
    // the first frame after a resize went into a buffer of the old size: once more, now that
    // the buffer has the window's size.
    if (windowWidth != shownWidth || windowHeight != shownHeight) {
        draw(windowHeight);
        present();
        shownWidth = windowWidth;
        shownHeight = windowHeight;
    }
    return true;
}

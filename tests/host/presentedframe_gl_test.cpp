// The copy of the presented frame: taken from the window's back buffer and drawn back into it,
// whatever framebuffer, scissor, mask and clear colour a program has left in the context.
#include <gtest/gtest.h>

#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "glfixture.h"
#include "host/presentedframecopy.h"

namespace {

class PresentedFrameTest : public GlFixture {
protected:
    void contextCreated(GLFWwindow*) override { frame.createBuffers(); }
    void contextClosing(GLFWwindow*) override { frame.freeBuffers(); }

    // The window's own back buffer at (x, y) from the top left, as a person would see it after
    // the next swap.
    Rgba windowPixelAt(int x, int y) {
        GLint read = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        unsigned char p[4] = {};
        glReadPixels(x, display->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
        return {p[0], p[1], p[2], 255};
    }

    // Fills the window's back buffer, a square of another colour in its top-left corner.
    void fillWindow(Rgba colour, Rgba corner) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, display->height() - 20, 20, 20);
        glClearColor(corner.r / 255.0f, corner.g / 255.0f, corner.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    PresentedFrameCopy frame;
};

// What a program may have set, all of it unlike the defaults.
struct ProgramState {
    GLint readFramebuffer, drawFramebuffer, renderbuffer;
    GLboolean scissor;
    std::array<GLboolean, 4> mask;
    std::array<GLfloat, 4> clear;

    static ProgramState current() {
        ProgramState s{};
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &s.renderbuffer);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_COLOR_WRITEMASK, s.mask.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear.data());
        return s;
    }
    bool operator==(const ProgramState& o) const {
        return readFramebuffer == o.readFramebuffer && drawFramebuffer == o.drawFramebuffer &&
               renderbuffer == o.renderbuffer && scissor == o.scissor && mask == o.mask &&
               clear == o.clear;
    }
};

void setProgramState(GLuint framebuffer, GLuint renderbuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(5, 5, 10, 10);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
}

}  // namespace

TEST_F(PresentedFrameTest, DrawsBackWhatWasKeptAndLeavesTheProgramsStateAsItWas) {
    openWindow(160, 120);
    const Rgba sky{0, 128, 255, 255}, yellow{255, 255, 0, 255}, magenta{255, 0, 255, 255};
    EXPECT_FALSE(frame.draw(display->height())) << "nothing kept yet";

    fillWindow(sky, yellow);
    GLuint programFramebuffer = 0, programRenderbuffer = 0;
    glGenFramebuffers(1, &programFramebuffer);
    glGenRenderbuffers(1, &programRenderbuffer);
    setProgramState(programFramebuffer, programRenderbuffer);
    const ProgramState before = ProgramState::current();
    frame.keep(display->width(), display->height());
    EXPECT_TRUE(ProgramState::current() == before);
    EXPECT_EQ(frame.width(), 160);
    EXPECT_EQ(frame.height(), 120);

    // The window system's garbage, then the copy drawn over it.
    glDisable(GL_SCISSOR_TEST);
    fillWindow(magenta, magenta);
    setProgramState(programFramebuffer, programRenderbuffer);
    EXPECT_TRUE(frame.draw(display->height()));
    EXPECT_TRUE(ProgramState::current() == before);
    EXPECT_EQ(windowPixelAt(5, 5), yellow);
    EXPECT_EQ(windowPixelAt(19, 19), yellow);
    EXPECT_EQ(windowPixelAt(20, 20), sky);
    EXPECT_EQ(windowPixelAt(159, 119), sky);

    glDeleteFramebuffers(1, &programFramebuffer);
    glDeleteRenderbuffers(1, &programRenderbuffer);
}

TEST_F(PresentedFrameTest, AResizedWindowShowsTheFrameAtItsTopLeftOnBlack) {
    const Rgba sky{0, 128, 255, 255}, yellow{255, 255, 0, 255}, black{0, 0, 0, 255};
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{240, 200}, Case{120, 80}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        openWindow(160, 120);
        fillWindow(sky, yellow);
        frame.keep(160, 120);

        // Shown at once, as the window system's refresh asks, without a swap of its own first.
        glfwSetWindowSize(window(), c.width, c.height);
        ASSERT_TRUE(waitForGlfw([&] { return display->width() == c.width && display->height() == c.height; }));
        int presents = 0;
        ASSERT_TRUE(frame.show(c.width, c.height, [&] {
            display->swapBuffers();
            ++presents;
        }));
        EXPECT_EQ(windowPixelAt(5, 5), yellow);
        EXPECT_EQ(windowPixelAt(std::min(c.width, 160) - 1, std::min(c.height, 120) - 1), sky);
        if (c.width > 160) {
            EXPECT_EQ(windowPixelAt(100, 100), sky);
            EXPECT_EQ(windowPixelAt(200, 10), black);
            EXPECT_EQ(windowPixelAt(10, 150), black);
        }

        // Shown again at the same size: once is enough.
        presents = 0;
        ASSERT_TRUE(frame.show(c.width, c.height, [&] {
            display->swapBuffers();
            ++presents;
        }));
        EXPECT_EQ(presents, 1);
        EXPECT_EQ(windowPixelAt(5, 5), yellow);
    }
}

TEST_F(PresentedFrameTest, ANewContextStartsWithNothingKept) {
    openWindow(160, 120);
    fillWindow({10, 20, 30, 255}, {10, 20, 30, 255});
    frame.keep(160, 120);
    openWindow(160, 120);
    EXPECT_FALSE(frame.draw(display->height()));
    EXPECT_EQ(frame.width(), 0);
}

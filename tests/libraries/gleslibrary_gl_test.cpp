// BASIC programs calling OpenGL ES functions in a real output window: what they draw is read
// back as pixels, what they set is read back from GL.
#include "basicglhost.h"

#include <GL/glew.h>

namespace {

using GLESTest = BasicGlHost;   // 320 by 240 pixels

TEST_F(GLESTest, ScissoredClearFillsOnlyTheRectangle) {
    load(R"(
language vornic
glclearcolor(0.0, 0.0, 0.0, 1.0)
glclear(gl_color_buffer_bit)
glenable(gl_scissor_test)
glscissor(10, 20, 30, 40)
glclearcolor(0.0, 1.0, 0.0, 1.0)
glclear(gl_color_buffer_bit)
gldisable(gl_scissor_test)
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // GL counts y from the bottom: the rectangle covers rows 180 to 219 from the top.
    const Rgba green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Probe {
        int x, y;
        Rgba colour;
    };
    for (Probe p : {Probe{10, 180, green}, Probe{39, 219, green}, Probe{25, 200, green},
                    Probe{9, 200, black}, Probe{40, 200, black}, Probe{25, 179, black},
                    Probe{25, 220, black}, Probe{300, 10, black}})
        EXPECT_TRUE(colourNear(pixelAt(p.x, p.y), p.colour)) << p.x << "," << p.y;
}

TEST_F(GLESTest, ColourMaskPassesAnyNonZeroAsTrue) {
    load(R"(
language vornic
glclearcolor(0.0, 0.0, 0.0, 1.0)
glclear(gl_color_buffer_bit)
glcolormask(-1, 0, 0, 0)
glclearcolor(1.0, 1.0, 1.0, 1.0)
glclear(gl_color_buffer_bit)
gldepthmask(5)
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_TRUE(colourNear(pixelAt(100, 100), {255, 0, 0, 255}));
    GLboolean mask[4] = {9, 9, 9, 9};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[3], GL_FALSE);
    GLboolean depth = 9;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_EQ(depth, GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The answers are printed after the GL calls; printing does not touch the state asked about.
TEST_F(GLESTest, StateQueriesErrorsAndObjectNames) {
    load(R"(
language vornic
dim a, b, e1, e2, s, p, u
glenable(gl_blend)
a = glisenabled(gl_blend)
gldisable(gl_blend)
b = glisenabled(gl_blend)
glenable(12345)
e1 = glgeterror()
e2 = glgeterror()
s = glcreateshader(gl_vertex_shader)
p = glcreateprogram()
u = glgetuniformlocation(p, "nothing")
printr a; ","; b; ","; e1; ","; e2; ","; s <> 0; ","; glisshader(s); ","; glisprogram(p); ","; u
printr glisshader(s + 1000); ","; glisbuffer(0); ","; glistexture(0)
glcleardepthf(0.25)
gldepthrangef(0.125, 0.75)
glreleaseshadercompiler()
gllinewidth(1.0)
gldeleteshader(s)
gldeleteprogram(p)
)", 640, 240);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_EQ(row(0), "-1,0,1280,0,-1,-1,-1,-1");
    EXPECT_EQ(row(1), "0,0,0");
    GLfloat clearDepth = 0, range[2] = {};
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetFloatv(GL_DEPTH_RANGE, range);
    if (GLEW_ARB_ES2_compatibility) {
        EXPECT_FLOAT_EQ(clearDepth, 0.25f);
        EXPECT_FLOAT_EQ(range[0], 0.125f);
        EXPECT_FLOAT_EQ(range[1], 0.75f);
    }
    glDepthRange(0.0, 1.0);
    glClearDepth(1.0);
}

}  // namespace

// BASIC programs moving pixel rectangles between arrays and GL: reading the window into
// arrays of several shapes and formats, uploading textures from arrays under every pack and
// unpack state, and the checks that stop a program. Run under the address sanitizer too: no
// array size or storage state may make GL touch memory outside the call's buffer.
#include "basicglhost.h"

#include <GL/glew.h>

#include <vector>

namespace {

// Every program clears the window to (51, 102, 153, 204) with pixel (1, 0) from the bottom
// red; it prints without drawing, so what it reads stays as it was cleared.
const char* const prelude = R"(
glclearcolor(0.2, 0.4, 0.6, 0.8)
glclear(gl_color_buffer_bit)
glenable(gl_scissor_test)
glscissor(1, 0, 1, 1)
glclearcolor(1.0, 0.0, 0.0, 1.0)
glclear(gl_color_buffer_bit)
gldisable(gl_scissor_test)
)";

class GLESPixelsTest : public BasicGlHost {
protected:
    void runProgram(const std::string& body) { runOverlaid(prelude + body, 800, 240); }

    // Level 0 of the texture bound to GL_TEXTURE_2D, as tightly packed RGBA bytes.
    std::vector<int> boundTexture(int width, int height) {
        std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return std::vector<int>(bytes.begin(), bytes.end());
    }
};

TEST_F(GLESPixelsTest, ReadPixelsFillsArraysOfEveryShape) {
    runProgram(R"(
dim a(23), short(1), long(99), grid(1, 1), i
for i = 0 to 99 : long(i) = 7 : next
glreadpixels(0, 0, 3, 2, gl_rgba, gl_unsigned_byte, a)
glreadpixels(0, 0, 3, 2, gl_rgba, gl_unsigned_byte, short)
glreadpixels(0, 0, 3, 2, gl_rgba, gl_unsigned_byte, long)
glreadpixels(0, 0, 2, 2, gl_rgba, gl_unsigned_byte, grid)
printr a(0); ","; a(1); ","; a(2); ","; a(3); ","; a(4); ","; a(5); ","; a(7); ","; a(12); ","; a(23)
printr short(0); ","; short(1); ","; long(23); ","; long(24); ","; long(99)
printr grid(0, 0); ","; grid(0, 1); ","; grid(1, 0); ","; grid(1, 1)
)");
    EXPECT_EQ(row(0), "51,102,153,204,255,0,255,51,204");
    EXPECT_EQ(row(1), "51,102,204,7,7");
    // Width rows of height elements over the start of the buffer: pixel 0's four bytes.
    EXPECT_EQ(row(2), "51,102,153,204");
}

TEST_F(GLESPixelsTest, ReadPixelsFollowsFormatTypeAndPackState) {
    runProgram(R"(
dim rgb(23), tight(17), packed(1), rows(39), skipped(11), i
glreadpixels(0, 0, 3, 2, gl_rgb, gl_unsigned_byte, rgb)
glpixelstorei(gl_pack_alignment, 1)
glreadpixels(0, 0, 3, 2, gl_rgb, gl_unsigned_byte, tight)
glreadpixels(1, 0, 2, 1, gl_rgb, gl_unsigned_short_5_6_5, packed)
glpixelstorei(gl_pack_alignment, 4)
' the pack row length and skips have no ES constants
glpixelstorei(3330, 5)
glreadpixels(0, 0, 2, 2, gl_rgba, gl_unsigned_byte, rows)
glpixelstorei(3330, 0)
glpixelstorei(3332, 1)
glreadpixels(0, 0, 2, 1, gl_rgba, gl_unsigned_byte, skipped)
glpixelstorei(3332, 0)
printr rgb(3); ","; rgb(8); ","; rgb(9); ","; rgb(11); ","; rgb(12); ","; rgb(15)
printr tight(3); ","; tight(9); ","; tight(12)
printr packed(0); ","; packed(1)
printr rows(0); ","; rows(4); ","; rows(8); ","; rows(20); ","; rows(24)
printr skipped(0); ","; skipped(3); ","; skipped(4); ","; skipped(8)
)");
    // Rows of 9 bytes padded to 12; the padding is never written.
    EXPECT_EQ(row(0), "255,153,0,0,51,51");
    EXPECT_EQ(row(1), "255,51,51");
    // Pure red as 5-6-5 bits is 0xF800, a short read back with its sign.
    GLushort background = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(2, 0, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &background);
    EXPECT_EQ(row(2), "-2048," + std::to_string(background));
    // Rows five pixels long: the second row starts at byte 20.
    EXPECT_EQ(row(3), "51,255,0,51,51");
    // One pixel skipped: the rectangle starts at byte 4.
    EXPECT_EQ(row(4), "0,0,51,255");
}

TEST_F(GLESPixelsTest, TexturesTakeArraysUnderTheUnpackState) {
    runProgram(R"(
dim t(0), rgb(23), i
glgentextures(1, t)
glbindtexture(gl_texture_2d, t(0))
for i = 0 to 23 : rgb(i) = i + 1 : next
' rows of 9 bytes read at a stride of 12
glteximage2d(gl_texture_2d, 0, gl_rgba, 3, 2, 0, gl_rgb, gl_unsigned_byte, rgb)
)");
    std::vector<int> rgb = boundTexture(3, 2);
    EXPECT_EQ(std::vector<int>(rgb.begin(), rgb.begin() + 4), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(std::vector<int>(rgb.begin() + 8, rgb.begin() + 12), (std::vector<int>{7, 8, 9, 255}));
    EXPECT_EQ(std::vector<int>(rgb.begin() + 12, rgb.begin() + 16), (std::vector<int>{13, 14, 15, 255}));

    runProgram(R"(
dim t(0), skipped(63), i
glgentextures(1, t)
glbindtexture(gl_texture_2d, t(0))
for i = 0 to 63 : skipped(i) = i : next
' rows four pixels long, one row and one pixel skipped: pixel (x, y) at 16 + 4 + 16y + 4x
glpixelstorei(3314, 4)
glpixelstorei(3315, 1)
glpixelstorei(3316, 1)
glteximage2d(gl_texture_2d, 0, gl_rgba, 2, 2, 0, gl_rgba, gl_unsigned_byte, skipped)
)");
    EXPECT_EQ(boundTexture(2, 2), (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 27, 36, 37, 38, 39, 40, 41, 42, 43}));

    runProgram(R"(
dim t(0), blank(0), grid(1, 1)
glgentextures(1, t)
glbindtexture(gl_texture_2d, t(0))
glteximage2d(gl_texture_2d, 0, gl_rgba, 2, 2, 0, gl_rgba, gl_unsigned_byte, blank)
' width rows of height elements: single red bytes (6403, no ES constant) in packed rows
glpixelstorei(gl_unpack_alignment, 1)
grid(0, 0) = 10 : grid(0, 1) = 20 : grid(1, 0) = 30 : grid(1, 1) = 40
gltexsubimage2d(gl_texture_2d, 0, 0, 0, 2, 2, 6403, gl_unsigned_byte, grid)
)");
    EXPECT_EQ(boundTexture(2, 2), (std::vector<int>{10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 40, 0, 0, 255}));
}

struct ErrorCase {
    const char* call;
    const char* error;   // "" when the call is accepted
};

TEST_F(GLESPixelsTest, ChecksStopTheProgramWithTheirErrors) {
    const ErrorCase cases[] = {
        {"glreadpixels(0, 0, 0, 1, gl_rgba, gl_unsigned_byte, a)", "Width must be > 0"},
        {"glreadpixels(0, 0, 1, -1, gl_rgba, gl_unsigned_byte, a)", "Height must be > 0"},
        {"glreadpixels(0, 0, 1, 1, gl_rgba, gl_float, a)", "Invalid data type specified"},
        {"glteximage2d(gl_texture_2d, 0, gl_rgba, 0, 4, 0, gl_rgba, gl_unsigned_byte, a)", "Width must be > 0"},
        {"gltexsubimage2d(gl_texture_2d, 0, 0, 0, 4, 0, gl_rgba, gl_unsigned_byte, b)", "Height must be > 0"},
        {"glteximage2d(gl_texture_2d, 0, gl_rgba, 1, 1, 0, gl_rgba, gl_unsigned_short, a)", "Invalid data type specified"},
        // One red byte (6403) a pixel: 2048 by 2048 is the most.
        {"glteximage2d(gl_texture_2d, 0, 6403, 2048, 2048, 0, 6403, gl_unsigned_byte, a)", ""},
        {"glteximage2d(gl_texture_2d, 0, 6403, 2049, 2048, 0, 6403, gl_unsigned_byte, a)",
         "Width and height are too big"},
        {"glteximage2d(gl_texture_2d, 0, gl_rgba, 2048, 1024, 0, gl_rgba, gl_unsigned_short_4_4_4_4, b)", ""},
        {"glteximage2d(gl_texture_2d, 0, gl_rgba, 2048, 1025, 0, gl_rgba, gl_unsigned_short_4_4_4_4, b)",
         "Width and height are too big"},
        // Four bytes a pixel: 2048 by 2048 fill the 16 MiB GL may touch, one more row does not.
        {"glreadpixels(0, 0, 2048, 2048, gl_rgba, gl_unsigned_byte, b)", ""},
        {"glpixelstorei(3314, 4096)\nglteximage2d(gl_texture_2d, 0, gl_rgba, 1024, 1025, 0, gl_rgba, gl_unsigned_byte, a)",
         "Width and height are too big"},
        {"glpixelstorei(3315, 1)\ngltexsubimage2d(gl_texture_2d, 0, 0, 0, 2048, 2048, gl_rgba, gl_unsigned_byte, b)",
         "Width and height are too big"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.call);
        load(std::string("language vornic\ndim a(3), b(1, 1), t(0)\nglgentextures(1, t)\n"
                         "glbindtexture(gl_texture_2d, t(0))\n") + c.call + "\n", 320, 240);
        RunState state = run();
        if (*c.error == '\0') {
            EXPECT_EQ(state, RunState::Ended) << errorText;
        } else {
            ASSERT_EQ(state, RunState::Error);
            EXPECT_EQ(errorText, std::string("Function error: ") + c.error);
        }
    }
}

}  // namespace

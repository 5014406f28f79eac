// BASIC programs drawing through the OpenGL ES array forms in a real output window: their own
// shader program with vertex arrays and element indices, PNG and JPEG textures with the 2D
// shader's program, texture handles, buffer data, uniforms and vertex attributes, read back
// as pixels and from GL.
#include "basicglhost.h"
#include "imagefixtures.h"

#include <GL/glew.h>

namespace {

// Both drawing tests lay their shapes across this size, and clipPixel turns clip coordinates into
// pixels with these two numbers, so each program must run at this size.
constexpr int windowWidth = 800, windowHeight = 240;

// Adds to BasicGlHost a fixed window size and a way to probe pixels by the clip-space coordinates
// the programs draw with.
class GLESArraysTest : public BasicGlHost {
protected:
    // Every program in this file runs through here, which keeps the window at windowWidth by
    // windowHeight.
    void runProgram(const std::string& body) { runOverlaid(body, windowWidth, windowHeight); }

    // The pixel at a point of clip space.
    Rgba clipPixel(double x, double y) {
        // Clip x from -1 to 1 spans columns 0 to 800, and y is flipped because pixel rows count
        // from the top: (-0.5, -0.5) gives column int(0.5 / 2 * 800) = 200 and row int(1.5 / 2 *
        // 240) = 180.
        return pixelAt(int((x + 1) / 2 * windowWidth), int((1 - y) / 2 * windowHeight));
    }
};

TEST_F(GLESArraysTest, OwnShaderDrawsVertexArraysAndElementIndices) {
    // The 48 bytes sent are six vertices of two 4-byte floats, read with a stride of 8 through
    // attribute 3, the location bound to pos before linking. The indices given to gldrawelements
    // come from the BASIC array idx and name vertices 3 to 5, the right triangle.
    runProgram(R"(
dim src$(0), v, f, p, linked, colour, buf(0), elements(0), idx(2), tri#(5, 1), rgba#(3), bound
src$(0) = "#version 330 core" + chr$(10) + "in vec2 pos; void main() { gl_Position = vec4(pos, 0.0, 1.0); }"
v = glcreateshader(gl_vertex_shader)
glshadersource(v, 1, src$)
glcompileshader(v)
src$(0) = "#version 330 core" + chr$(10) + "uniform vec4 colour; out vec4 c; void main() { c = colour; }"
f = glcreateshader(gl_fragment_shader)
glshadersource(f, 1, src$)
glcompileshader(f)
p = glcreateprogram()
glattachshader(p, v)
glattachshader(p, f)
glbindattriblocation(p, 3, "pos")
gllinkprogram(p)
glgetprogramiv(p, gl_link_status, linked)
gluseprogram(p)
' the left triangle from the arrays, the right one through indices
tri#(0, 0) = -0.9 : tri#(0, 1) = -0.9 : tri#(1, 0) = -0.1 : tri#(1, 1) = -0.9 : tri#(2, 0) = -0.5 : tri#(2, 1) = 0.9
tri#(3, 0) = 0.1 : tri#(3, 1) = -0.9 : tri#(4, 0) = 0.9 : tri#(4, 1) = -0.9 : tri#(5, 0) = 0.5 : tri#(5, 1) = 0.9
glgenbuffers(1, buf)
glbindbuffer(gl_array_buffer, buf(0))
glbufferdata(gl_array_buffer, 48, tri#, gl_static_draw)
glvertexattribpointer(3, 2, gl_float, 0, 8, 0)
glenablevertexattribarray(3)
glclearcolor(0.0, 0.0, 0.0, 1.0)
glclear(gl_color_buffer_bit)
colour = glgetuniformlocation(p, "colour")
rgba#(0) = 1.0 : rgba#(3) = 1.0
gluniform4fv(colour, 1, rgba#)
gldrawarrays(gl_triangles, 0, 3)
rgba#(0) = 0.0 : rgba#(1) = 1.0
gluniform4fv(colour, 1, rgba#)
glgenbuffers(1, elements)
glbindbuffer(gl_element_array_buffer, elements(0))
idx(0) = 3 : idx(1) = 4 : idx(2) = 5
gldrawelements(gl_triangles, 3, gl_unsigned_short, idx)
' neither integer indices nor a count of 0 draw anything
rgba#(1) = 0.0 : rgba#(2) = 1.0
gluniform4fv(colour, 1, rgba#)
gldrawelements(gl_triangles, 3, gl_unsigned_int, idx)
gldrawelements(gl_triangles, 0, gl_unsigned_byte, idx)
glgetintegerv(gl_element_array_buffer_binding, bound)
printr linked; ","; bound = elements(0); ","; glgeterror()
)");
    // linked reads 1 for a successful link, the binding comparison prints BASIC's true, -1, and
    // glgeterror reports no error after the calls that were to draw nothing.
    EXPECT_EQ(row(0), "1,-1,0");
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(colourNear(clipPixel(-0.5, -0.5), red));
    // Green here also shows that the blue draws of the same indices left the right triangle
    // unchanged.
    EXPECT_TRUE(colourNear(clipPixel(0.5, -0.5), green));
    // Clip (0, 0.5) lies between the two triangles and (-0.95, 0.9) outside both, so only the
    // clear colour shows there.
    EXPECT_TRUE(colourNear(clipPixel(0.0, 0.5), black));
    EXPECT_TRUE(colourNear(clipPixel(-0.95, 0.9), black));
}

TEST_F(GLESArraysTest, TexturesFromPngAndJpegDrawWithTheDefaultProgram) {
    // Red, green over blue, white.
    PngFixture png;
    png.width = png.height = 2;
    png.colourType = PNG_COLOR_TYPE_RGB;
    png.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    files->contents["quad.png"] = encodePng(png);
    // A 16 by 16 picture of a single colour, so the lossy JPEG still decodes close to 0x80, 0x40,
    // 0xC0; the check at its centre allows a tolerance of 4.
    std::vector<unsigned char> jpeg(16 * 16 * 3);
    for (size_t i = 0; i < jpeg.size(); i += 3) {
        jpeg[i] = 0x80;
        jpeg[i + 1] = 0x40;
        jpeg[i + 2] = 0xC0;
    }
    files->contents["photo.jpg"] = encodeJpeg(16, 16, 3, jpeg);

    // Each corner fills eight floats (position, texture coordinate, white colour), so four corners
    // are 4 * 8 * 4 = 128 bytes, read with a stride of 32 at offsets 0, 8 and 16. With mipmaps and
    // linear filtering set off, each PNG texel is expected to cover one quarter of the left quad.
    runProgram(R"(
dim q#(31), ident#(3, 3), vb(0), png, jpg, p, i
sub corner(k, x#, y#, u#, v#)
    q#(k * 8) = x# : q#(k * 8 + 1) = y# : q#(k * 8 + 2) = u# : q#(k * 8 + 3) = v#
    q#(k * 8 + 4) = 1.0 : q#(k * 8 + 5) = 1.0 : q#(k * 8 + 6) = 1.0 : q#(k * 8 + 7) = 1.0
endsub
sub quad(tex, x0#, x1#)
    corner(0, x0#, 1.0, 0.0, 0.0)
    corner(1, x1#, 1.0, 1.0, 0.0)
    corner(2, x0#, -1.0, 0.0, 1.0)
    corner(3, x1#, -1.0, 1.0, 1.0)
    glbufferdata(gl_array_buffer, 128, q#, gl_stream_draw)
    glbindtexture(gl_texture_2d, tex)
    gldrawarrays(gl_triangle_strip, 0, 4)
endsub
settexmipmap(0)
settexlinearfilter(0)
png = loadtex("quad.png")
jpg = loadtex("photo.jpg")
p = defaultshaderprogram()
gluseprogram(p)
for i = 0 to 3 : ident#(i, i) = 1.0 : next
gluniformmatrix4fv(glgetuniformlocation(p, "transform"), 1, 0, ident#)
gluniformmatrix4fv(glgetuniformlocation(p, "texTransform"), 1, 0, ident#)
gluniform1i(glgetuniformlocation(p, "tex"), 0)
gluniform1i(glgetuniformlocation(p, "isSolid"), 0)
glgenbuffers(1, vb)
glbindbuffer(gl_array_buffer, vb(0))
glvertexattribpointer(0, 2, gl_float, 0, 32, 0)
glvertexattribpointer(1, 2, gl_float, 0, 32, 8)
glvertexattribpointer(2, 4, gl_float, 0, 32, 16)
glenablevertexattribarray(0)
glenablevertexattribarray(1)
glenablevertexattribarray(2)
glclearcolor(0.0, 0.0, 0.0, 1.0)
glclear(gl_color_buffer_bit)
quad(png, -1.0, 0.0)
quad(jpg, 0.0, 1.0)
printr png; ","; jpg; ","; p <> 0
)");
    // The two loaded textures get handles 2 and 3, and p <> 0 prints BASIC's true, -1.
    EXPECT_EQ(row(0), "2,3,-1");
    // Read on the context the program drew in, this shows that none of its calls left an error
    // behind.
    EXPECT_EQ(GLuint(glGetError()), GLuint(GL_NO_ERROR));
    EXPECT_TRUE(colourNear(clipPixel(-0.75, 0.5), {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(clipPixel(-0.25, 0.5), {0, 255, 0, 255}));
    EXPECT_TRUE(colourNear(clipPixel(-0.75, -0.5), {0, 0, 255, 255}));
    EXPECT_TRUE(colourNear(clipPixel(-0.25, -0.5), {255, 255, 255, 255}));
    EXPECT_TRUE(colourNear(clipPixel(0.5, 0.0), {0x80, 0x40, 0xC0, 255}, 4));
}

TEST_F(GLESArraysTest, GeneratedTextureHandlesBindUntilDeleted) {
    // glgentextures with a count of 0 leaves none(0) at 77; here too the handles start at 2, since
    // 1 is the character set's.
    runProgram(R"(
dim h(1), none(0), odd(2), before, after, px(15)
glgentextures(2, h)
none(0) = 77
glgentextures(0, none)
glbindtexture(gl_texture_2d, h(1))
glgetintegerv(gl_texture_binding_2d, before)
px(0) = 9 : px(1) = 8 : px(2) = 7 : px(3) = 6
glteximage2d(gl_texture_2d, 0, gl_rgba, 2, 2, 0, gl_rgba, gl_unsigned_byte, px)
' handle 1 is the character set's, 0 and 99 name nothing: all are passed over
odd(0) = 1 : odd(1) = 0 : odd(2) = 99
gldeletetextures(3, odd)
gldeletetextures(2, h)
glbindtexture(gl_texture_2d, h(1))
glgetintegerv(gl_texture_binding_2d, after)
printr h(0); ","; h(1); ","; none(0); ","; before <> 0; ","; after; ","; loadtex("nothing.png")
)");
    // after is 0 because binding a deleted handle binds nothing, and loadtex of a file that does
    // not exist returns 0.
    EXPECT_EQ(row(0), "2,3,77,-1,0,0");
    // Checks the handle store directly: 2 and 3 are gone, while handle 1, though listed in odd,
    // still maps to a GL texture.
    EXPECT_FALSE(store->isValid(2) || store->isValid(3));
    EXPECT_NE(store->lookup(1), 0u) << "the character set keeps its texture";
}

TEST_F(GLESArraysTest, BufferDataTakesTheSmallerOfSizeAndArray) {
    // d# holds ten elements, 40 bytes, so a size of 100 is cut to 40, and a size of 0 also takes
    // the whole array; grid#(2, 1) has 3 * 2 = 6 elements, 24 bytes; 12 is below the size of ints
    // and is kept. glbuffersubdata at offset 8 likewise writes only part#'s two floats.
    runProgram(R"(
dim names(2), none(0), d#(9), grid#(2, 1), ints(4), part#(1), size(0), i
glgenbuffers(5, names)
none(0) = 77
glgenbuffers(0, none)
for i = 0 to 9 : d#(i) = i : next
glbindbuffer(gl_array_buffer, names(0))
glbufferdata(gl_array_buffer, 100, d#, gl_static_draw)
glgetbufferparameteriv(gl_array_buffer, gl_buffer_size, size)
print size(0)
glbufferdata(gl_array_buffer, 0, d#, gl_static_draw)
glgetbufferparameteriv(gl_array_buffer, gl_buffer_size, size)
print ","; size(0)
glbufferdata(gl_array_buffer, 100, grid#, gl_static_draw)
glgetbufferparameteriv(gl_array_buffer, gl_buffer_size, size)
print ","; size(0)
glbindbuffer(gl_array_buffer, names(1))
glbufferdata(gl_array_buffer, 12, ints, gl_dynamic_draw)
glgetbufferparameteriv(gl_array_buffer, gl_buffer_size, size)
printr ","; size(0)
glbindbuffer(gl_array_buffer, names(2))
glbufferdata(gl_array_buffer, 40, d#, gl_dynamic_draw)
part#(0) = -1.5 : part#(1) = 2.5
glbuffersubdata(gl_array_buffer, 8, 100, part#)
printr none(0); ","; names(0) <> names(1) and names(1) <> names(2) and names(0) <> 0
printr glisbuffer(names(0)); ","; glisbuffer(names(2))
gldeletebuffers(2, names)
printr glisbuffer(names(0)); ","; glisbuffer(names(1)); ","; glisbuffer(names(2))
)");
    EXPECT_EQ(row(0), "40,40,24,12");
    EXPECT_EQ(row(1), "77,-1");
    EXPECT_EQ(row(2), "-1,-1");
    // Deleting a count of 2 removes names(0) and names(1) only, so names(2) stays a buffer and
    // stays bound for the read below.
    EXPECT_EQ(row(3), "0,0,-1");
    float data[4] = {};
    // Reads the buffer of names(2), still bound to GL_ARRAY_BUFFER: float 1 keeps d#'s value, and
    // floats 2 and 3 hold part#.
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof data, data);
    EXPECT_FLOAT_EQ(data[1], 1.0f);
    EXPECT_FLOAT_EQ(data[2], -1.5f);
    EXPECT_FLOAT_EQ(data[3], 2.5f);
}

TEST_F(GLESArraysTest, FramebuffersAndRenderbuffersByName) {
    // width comes back as the 16 given to glrenderbufferstorage, and comparisons print -1 for
    // true; after the deletes, the framebuffer and both renderbuffer names report 0.
    runProgram(R"(
dim fb(0), rb(1), width, kind, status
glgenframebuffers(1, fb)
glgenrenderbuffers(2, rb)
glbindrenderbuffer(gl_renderbuffer, rb(0))
glrenderbufferstorage(gl_renderbuffer, gl_rgba4, 16, 8)
glgetrenderbufferparameteriv(gl_renderbuffer, gl_renderbuffer_width, width)
glbindframebuffer(gl_framebuffer, fb(0))
glframebufferrenderbuffer(gl_framebuffer, gl_color_attachment0, gl_renderbuffer, rb(0))
glgetframebufferattachmentparameteriv(gl_framebuffer, gl_color_attachment0, gl_framebuffer_attachment_object_type, kind)
status = glcheckframebufferstatus(gl_framebuffer)
printr width; ","; kind = gl_renderbuffer; ","; status = gl_framebuffer_complete; ","; glisframebuffer(fb(0))
gldeleteframebuffers(1, fb)
gldeleterenderbuffers(2, rb)
printr glisframebuffer(fb(0)); ","; glisrenderbuffer(rb(0)); ","; glisrenderbuffer(rb(1))
)");
    EXPECT_EQ(row(0), "16,-1,-1,-1");
    EXPECT_EQ(row(1), "0,0,0");
}

// A fragment shader that uses every uniform, so none is optimised away.
const char* const uniformProgram = R"(
dim p = makeprogram(makeshader(gl_vertex_shader, "in vec2 pos; void main() { gl_Position = vec4(pos, 0.0, 1.0); }"), makeshader(gl_fragment_shader, "uniform float f1; uniform vec2 f2; uniform vec4 f4[2]; uniform int i1; uniform ivec3 i3[2]; uniform mat2 m2; uniform mat3 m3; uniform mat4 m4[2]; out vec4 c; void main() { c = vec4(f1 + f2.x + f4[1].w + float(i1 + i3[1].z) + m2[1].x + m3[2].y + m4[1][3].z); }"))
gluseprogram(p)
)";

TEST_F(GLESArraysTest, UniformsTakeVariablesAndArraysInEveryForm) {
    // x# and n are plain variables and the rest are arrays read in row order; reading back into an
    // array writes only the uniform's own components and leaves the rest at 0.
    runProgram(std::string(uniformProgram) + R"(
dim x#, one#(15), vec#(7), rows#(1, 3), back#(15), grid#(3, 3), n, ints(5), irows(1, 2), iback(15), m2#(3), m3#(2, 2), m4#(1, 3, 3), i, j, k
x# = 2.5
gluniform1fv(glgetuniformlocation(p, "f1"), 1, x#)
x# = 0
glgetuniformfv(p, glgetuniformlocation(p, "f1"), x#)
printr x#
' a variable fills only the first component
x# = 4.0
gluniform2fv(glgetuniformlocation(p, "f2"), 1, x#)
glgetuniformfv(p, glgetuniformlocation(p, "f2"), back#)
printr back#(0); ","; back#(1); ","; back#(2)
for i = 0 to 7 : vec#(i) = i + 0.5 : next
gluniform4fv(glgetuniformlocation(p, "f4"), 2, vec#)
glgetuniformfv(p, glgetuniformlocation(p, "f4[1]"), back#)
printr back#(0); ","; back#(3)
for i = 0 to 1 : for j = 0 to 3 : rows#(i, j) = 10 * i + j : next : next
gluniform4fv(glgetuniformlocation(p, "f4"), 2, rows#)
glgetuniformfv(p, glgetuniformlocation(p, "f4[1]"), grid#)
printr grid#(0, 0); ","; grid#(0, 3); ","; grid#(1, 0)
' a count of 0 leaves the uniform as it was
vec#(0) = 99
gluniform4fv(glgetuniformlocation(p, "f4"), 0, vec#)
glgetuniformfv(p, glgetuniformlocation(p, "f4[1]"), back#)
printr back#(0)
n = 7
gluniform1iv(glgetuniformlocation(p, "i1"), 1, n)
n = 0
glgetuniformiv(p, glgetuniformlocation(p, "i1"), n)
for i = 0 to 5 : ints(i) = i + 1 : next
gluniform3iv(glgetuniformlocation(p, "i3"), 2, ints)
glgetuniformiv(p, glgetuniformlocation(p, "i3[1]"), iback)
printr n; ","; iback(0); ","; iback(2); ","; iback(3)
for i = 0 to 1 : for j = 0 to 2 : irows(i, j) = 100 + 10 * i + j : next : next
gluniform3iv(glgetuniformlocation(p, "i3"), 2, irows)
glgetuniformiv(p, glgetuniformlocation(p, "i3[1]"), iback)
printr iback(0); ","; iback(2)
' matrices: in a row, as rows of n, and as whole matrices; the second transposed
for i = 0 to 3 : m2#(i) = i + 1 : next
gluniformmatrix2fv(glgetuniformlocation(p, "m2"), 1, 0, m2#)
glgetuniformfv(p, glgetuniformlocation(p, "m2"), back#)
printr back#(0); ","; back#(1); ","; back#(2); ","; back#(3)
for i = 0 to 2 : for j = 0 to 2 : m3#(i, j) = 10 * i + j : next : next
gluniformmatrix3fv(glgetuniformlocation(p, "m3"), 1, 1, m3#)
glgetuniformfv(p, glgetuniformlocation(p, "m3"), back#)
printr back#(0); ","; back#(1); ","; back#(3)
for k = 0 to 1 : for i = 0 to 3 : for j = 0 to 3 : m4#(k, i, j) = 100 * k + 10 * i + j : next : next : next
gluniformmatrix4fv(glgetuniformlocation(p, "m4"), 2, 0, m4#)
glgetuniformfv(p, glgetuniformlocation(p, "m4[1]"), back#)
printr back#(0); ","; back#(15); ","; glgeterror()
)");
    EXPECT_EQ(row(0), "2.5");
    EXPECT_EQ(row(1), "4,0,0");
    // f4 takes the eight floats 0.5 to 7.5, so f4[1] holds the last four, 4.5 to 7.5.
    EXPECT_EQ(row(2), "4.5,7.5");
    // Row 1 of rows# (10 to 13) fills f4[1]; read back into grid#, those four land in grid#(0,
    // 0..3), and grid#(1, 0) stays 0.
    EXPECT_EQ(row(3), "10,13,0");
    // Still 10: the count of 0 wrote nothing.
    EXPECT_EQ(row(4), "10");
    // i1 is 7; i3 takes ints 1 to 6, so i3[1] is 4, 5, 6, and iback(3) is never written.
    EXPECT_EQ(row(5), "7,4,6,0");
    EXPECT_EQ(row(6), "110,112");
    EXPECT_EQ(row(7), "1,2,3,4");
    // m3#(i, j) = 10 * i + j, sent transposed, is read back column by column: back#(1) is m3#(1,
    // 0) = 10 and back#(3) is m3#(0, 1) = 1.
    EXPECT_EQ(row(8), "0,10,1");
    // m4#(1, ...) is the second matrix, so m4[1] starts at 100 and ends at m4#(1, 3, 3) = 133.
    EXPECT_EQ(row(9), "100,133,0");
}

TEST_F(GLESArraysTest, VertexAttributesAndTextureParametersFromArrays) {
    // Attribute 5 gets 1 to 4, and reading it into the variable x# gives only its first component;
    // attribute 6 gets a one-element array and reads back as 7, 0, 0 with w at 1. enabled starts
    // at 5, so the 0 printed shows that the query wrote it, and b# receives the border colour's
    // first component, 0.25.
    runProgram(R"(
dim v#(3), w#(0), back#(3), x#, enabled, t(0), wrap(0), mode, border#(3), b#, i
for i = 0 to 3 : v#(i) = i + 1 : next
glvertexattrib4fv(5, v#)
glgetvertexattribfv(5, gl_current_vertex_attrib, back#)
printr back#(0); ","; back#(1); ","; back#(2); ","; back#(3)
glgetvertexattribfv(5, gl_current_vertex_attrib, x#)
w#(0) = 7
glvertexattrib3fv(6, w#)
glgetvertexattribfv(6, gl_current_vertex_attrib, back#)
printr x#; ","; back#(0); ","; back#(1); ","; back#(2); ","; back#(3)
enabled = 5
glgetvertexattribiv(5, gl_vertex_attrib_array_enabled, enabled)
glgentextures(1, t)
glbindtexture(gl_texture_2d, t(0))
wrap(0) = gl_mirrored_repeat
gltexparameteriv(gl_texture_2d, gl_texture_wrap_s, wrap)
glgettexparameteriv(gl_texture_2d, gl_texture_wrap_s, mode)
border#(0) = 0.25 : border#(3) = 1.0
' the border colour has no ES constant
gltexparameterfv(gl_texture_2d, 4100, border#)
glgettexparameterfv(gl_texture_2d, 4100, b#)
printr enabled; ","; mode = gl_mirrored_repeat; ","; b#; ","; glgeterror()
)");
    EXPECT_EQ(row(0), "1,2,3,4");
    EXPECT_EQ(row(1), "1,7,0,0,1");
    EXPECT_EQ(row(2), "0,-1,0.25,0");
}

}  // namespace

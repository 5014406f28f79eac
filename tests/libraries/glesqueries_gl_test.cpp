// BASIC programs asking GL for its state, its objects' parameters, shader sources and logs,
// active variables and attached shaders through the OpenGL ES forms with variables and
// arrays. Run under the address sanitizer too: no answer may outgrow its scratch area.
#include "basicglhost.h"

#include <GL/glew.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

class GLESQueriesTest : public BasicGlHost {
protected:
    // No prelude: each program sets up whatever state it queries, in an 800 by 240 window.
    void runProgram(const std::string& body) { runOverlaid(body, 800, 240); }
};

TEST_F(GLESQueriesTest, StateQueriesByReferenceAndIntoArrays) {
    runProgram(R"(
dim v(3), big(1024), x, b, bb(1), f#(3), c#, rejected, formats, first, i
glviewport(10, 20, 300, 200)
glgetintegerv(gl_viewport, v)
big(0) = 5 : big(3) = 5
glgetintegerv(gl_viewport, big)
glgetintegerv(gl_viewport, x)
printr v(0); ","; v(1); ","; v(2); ","; v(3); ","; big(0); ","; big(3); ","; x
gldepthmask(1)
glgetbooleanv(gl_depth_writemask, b)
bb(1) = 9
glgetbooleanv(gl_depth_writemask, bb)
gldepthmask(0)
glgetbooleanv(gl_depth_writemask, x)
printr b; ","; bb(0); ","; bb(1); ","; x
glclearcolor(0.25, 0.5, 0.75, 1.0)
glgetfloatv(gl_color_clear_value, f#)
glgetfloatv(gl_color_clear_value, c#)
printr f#(0); ","; f#(1); ","; f#(2); ","; f#(3); ","; c#
' a name GL refuses leaves the zeroed scratch
rejected = 99
glgetintegerv(12345, rejected)
printr rejected; ","; glgeterror() = gl_invalid_enum
' lists of formats are counted before they are asked for
glgetintegerv(gl_num_compressed_texture_formats, formats)
glgetintegerv(gl_compressed_texture_formats, first)
dim all(formats)
glgetintegerv(gl_compressed_texture_formats, all)
printr formats; ","; first; ","; all(0); ","; all(formats)
)");
    GLint formats = 0;
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &formats);
    // The same list the program asks for, read here for the expected row. The size is at least 1
    // so that data() points into storage even when GL lists no formats.
    std::vector<GLint> listed(size_t(std::max(formats, 1)));
    glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, listed.data());
    // A plain variable takes only the first of the four viewport values. big(0) and big(3) are
    // expected to keep the 5 they were given.
    EXPECT_EQ(row(0), "10,20,300,200,5,5,10");
    // The array takes as many values as it holds: GL's one answer, then the scratch's zero.
    EXPECT_EQ(row(1), "-1,-1,0,0");
    // A real variable likewise takes only the first component of the clear colour.
    EXPECT_EQ(row(2), "0.25,0.5,0.75,1,0.25");
    // The rejected name writes back the zeroed scratch, so 99 becomes 0, and the error check
    // prints BASIC true as -1.
    EXPECT_EQ(row(3), "0,-1");
    // all was dimensioned with formats, so it has formats + 1 slots; its last slot is past GL's
    // answer and reads the scratch's zero.
    const std::string first = formats > 0 ? std::to_string(listed[0]) : "0";
    EXPECT_EQ(row(4), std::to_string(formats) + "," + first + "," + first + ",0");
}

TEST_F(GLESQueriesTest, ObjectQueriesKeepTheVariableWhenGLRefuses) {
    // Unlike the refused glgetintegerv name above, which zeroed its variable, a refused
    // glgetprogramiv leaves status at 77. 9986 is the default minifying filter, read the same
    // through the integer and the real form.
    runProgram(R"(
dim s, kind, p, status, t(0), filter, filter#, size(1)
s = glcreateshader(gl_fragment_shader)
glgetshaderiv(s, gl_shader_type, kind)
p = glcreateprogram()
status = 77
glgetprogramiv(p, 12345, status)
glgentextures(1, t)
glbindtexture(gl_texture_2d, t(0))
glgettexparameteriv(gl_texture_2d, gl_texture_min_filter, filter)
glgettexparameterfv(gl_texture_2d, gl_texture_min_filter, filter#)
size(0) = 5 : size(1) = 6
glgetbufferparameteriv(gl_array_buffer, gl_buffer_size, size)
printr kind = gl_fragment_shader; ","; status; ","; filter; ","; filter#; ","; size(0); ","; size(1); ","; glgeterror() <> 0
)");
    // No buffer is bound: GL refuses, and the array keeps its values.
    EXPECT_EQ(row(0), "-1,77,9986,9986,5,6,-1");
}

TEST_F(GLESQueriesTest, ShaderSourcesPassTheirLengthsAndSlots) {
    runProgram(R"(
dim s, src$(1), lens(1), one(0), n, text$, long$, i, parts$(4), total
s = glcreateshader(gl_vertex_shader)
src$(0) = "abcdef" : src$(1) = "ghi"
lens(0) = 3 : lens(1) = -1
glshadersource(s, 2, src$, lens)
glgetshadersource(s, 100, n, text$)
printr text$; ","; n
lens(0) = 50
glshadersource(s, 2, src$, lens)
glgetshadersource(s, 100, n, text$)
printr text$; ","; n
' a lengths array shorter than the count passes the rest whole
one(0) = 2
glshadersource(s, 2, src$, one)
glgetshadersource(s, 100, n, text$)
printr text$; ","; n
glshadersource(s, 1, src$)
glgetshadersource(s, 100, n, text$)
printr text$; ","; n
' a bufsize below 1 does nothing
text$ = "kept" : n = 5
glgetshadersource(s, 0, n, text$)
glgetshadersource(s, 3, n, text$)
printr text$; ","; n
' each string passes at most 4095 characters, a text comes back with at most 16384
for i = 1 to 5000 : long$ = long$ + "x" : next
src$(0) = long$
glshadersource(s, 1, src$)
glgetshaderiv(s, gl_shader_source_length, n)
print n
for i = 0 to 4 : parts$(i) = long$ : next
glshadersource(s, 5, parts$)
glgetshaderiv(s, gl_shader_source_length, total)
glgetshadersource(s, 100000, n, text$)
printr ","; total; ","; n; ","; len(text$)
)");
    // lens(0) = 3 takes "abc", and -1 takes "ghi" whole.
    EXPECT_EQ(row(0), "abcghi,6");
    // A length of 50, longer than "abcdef", yields the whole string and no more.
    EXPECT_EQ(row(1), "abcdefghi,9");
    // one(0) = 2 gives "ab"; the second string has no length entry and passes whole.
    EXPECT_EQ(row(2), "abghi,5");
    EXPECT_EQ(row(3), "abcdef,6");
    // The call with bufsize 0 left "kept" and 5 as they were. Bufsize 3 then returns 2 characters
    // and room for GL's terminator.
    EXPECT_EQ(row(4), "ab,2");
    // 4095 characters plus the terminator give 4096. Five such strings give 5 * 4095 + 1 = 20476,
    // and the text returned is capped at 16384.
    EXPECT_EQ(row(5), "4096,20476,16384,16384");
}

TEST_F(GLESQueriesTest, LogsActiveVariablesAndAttachedShaders) {
    // The driver may keep linked programs in a disk cache and then give no log: a name of
    // its own makes this program new each run.
    std::string missing = "missing_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string program = R"(
dim bad, v, f, p, n, log$, chars, size, kind, name$, shaders(3), count, range(1), precision
bad = makeshader(gl_vertex_shader, "void main() { this is not glsl }")
glgetshaderinfolog(bad, 100000, n, log$)
printr n > 0; ","; len(log$) = n
v = makeshader(gl_vertex_shader, "in vec2 position_of_vertex; uniform vec4 tint_of_it; void main() { gl_Position = vec4(position_of_vertex, 0.0, 1.0) * tint_of_it; }")
f = makeshader(gl_fragment_shader, "out vec4 c; void main() { c = vec4(1.0); }")
p = makeprogram(v, f)
glgetactiveattrib(p, 0, 0, chars, size, kind, name$)
printr name$; ","; chars; ","; size; ","; kind = gl_float_vec2
glgetactiveattrib(p, 0, 5, chars, size, kind, name$)
printr name$; ","; chars
glgetactiveattrib(p, 0, 1000, chars, size, kind, name$)
printr name$; ","; chars
glgetactiveattrib(p, 0, -3, chars, size, kind, name$)
printr "["; name$; "],"; chars
glgetactiveuniform(p, 0, 100, chars, size, kind, name$)
printr name$; ","; kind = gl_float_vec4
shaders(3) = 9
glgetattachedshaders(p, 10, count, shaders)
printr count; ","; shaders(0) + shaders(1) = v + f; ","; shaders(2); ","; shaders(3)
glgetattachedshaders(p, 1, count, shaders)
printr count
' a program that cannot link says why: the fragment shader's input has no vertex output
p = makeprogram(v, makeshader(gl_fragment_shader, "in vec4 MISSING; out vec4 c; void main() { c = MISSING; }"))
glgetprograminfolog(p, 1000, n, log$)
printr n > 0; ","; len(log$) = n
range(0) = -1 : range(1) = -1 : precision = -1
glgetshaderprecisionformat(gl_fragment_shader, gl_high_float, range, precision)
printr range(0); ","; range(1); ","; precision
printr glgetstring(gl_vendor) <> ""; ","; "["; glgetstring(12345); "]"
)";
    // The search restarts from the beginning each time. That terminates because the lower-case
    // replacement never contains "MISSING".
    for (size_t at; (at = program.find("MISSING")) != std::string::npos;) program.replace(at, 7, missing);
    runProgram(program);
    // Both comparisons are true, and BASIC prints true as -1.
    EXPECT_EQ(row(0), "-1,-1");
    // A bufsize of 0 still yields the whole name and its 18 characters. Bufsize 5 gives four
    // characters; a negative bufsize, in row 4, gives an empty name and 0.
    EXPECT_EQ(row(1), "position_of_vertex,18,1,-1");
    EXPECT_EQ(row(2), "posi,4");
    EXPECT_EQ(row(3), "position_of_vertex,18");
    EXPECT_EQ(row(4), "[],0");
    EXPECT_EQ(row(5), "tint_of_it,-1");
    // The whole array is written: 0 past the count.
    EXPECT_EQ(row(6), "2,-1,0,0");
    // With room for one handle, the count is 1.
    EXPECT_EQ(row(7), "1");
    EXPECT_EQ(row(8), "-1,-1");
    // glGetShaderPrecisionFormat is a GLEW function pointer. When the driver lacks it, the -1
    // values the program set stay. Otherwise the rows are the range and precision of a
    // single-precision float.
    if (glGetShaderPrecisionFormat)
        EXPECT_EQ(row(9), "127,127,23");
    else
        EXPECT_EQ(row(9), "-1,-1,-1");
    // A name GL does not know gives an empty string.
    EXPECT_EQ(row(10), "-1,[]");
}

}  // namespace

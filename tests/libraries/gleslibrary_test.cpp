// The OpenGL ES library's registration, without a GL context: every enumerant with the value
// of the OpenGL ES 2.0 header, and the scalar functions in alphabetical order without flags.
#include "libraries/gleslibrary/gleslibrary2.h"

#include "host/basic2dshader.h"
#include "libraries/gleslibrary/pixeltransfer.h"

#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// One row of the constants table: the name as spelled in glesconstants.def and the integer value
// it gives there.
struct TableEntry {
    const char* name;
    int value;
};

// Built by defining GLES_CONSTANT to emit an initializer, so each GLES_CONSTANT(name, value) line
// of the .def becomes {"name", value} in the same order; the first test asserts 303 rows and then
// relies on that order.
const TableEntry table[] = {
#define GLES_CONSTANT(name, value) {#name, value},
#include "libraries/gleslibrary/glesconstants.def"
#undef GLES_CONSTANT
};

// Case-folds a name so the ordering check compares names without regard to case. The cast to
// unsigned char is needed because std::toupper has undefined behaviour for negative char values.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// GL_NAME -> value from the installed OpenGL ES 2.0 header; empty when it is not installed.
std::map<std::string, long> headerEnumerants() {
    std::map<std::string, long> values;
    // If the header is absent the stream fails to open, getline fails at once and the map stays
    // empty, which the test treats as the cue to skip.
    std::ifstream in("/usr/include/GLES2/gl2.h");
    std::string line;
    // Matches only lines whose whole text is a define of GL_NAME to a hex or decimal literal.
    // Group 1 is the name without its GL_ prefix. Lines with a trailing comment or a non-numeric
    // value do not match and are ignored.
    const std::regex define(R"(^#define\s+GL_(\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$)");
    while (std::getline(in, line)) {
        std::smatch m;
        // Base 0 lets stol read the 0x prefix, so "0x8009" becomes 32777 and "1" stays 1. A
        // repeated name keeps the last value read.
        if (std::regex_match(line, m, define)) values[m[1]] = std::stol(m[2], nullptr, 0);
    }
    return values;
}

// Registers the library with both constructor arguments null, so nothing here needs a shader or a
// GL context. Members are initialised in declaration order: lib before the harness that points at
// it, and the harness before p, which refers to its first registered library.
class GLESLibraryTest : public ::testing::Test {
protected:
    GLESLibrary2 lib{nullptr, nullptr};
    LibraryHarness h{{&lib}};
    const PluginLibrary& p = *h.manager.libraries[0];
};

TEST_F(GLESLibraryTest, ConstantsCarryTheHeadersValuesInTheirTableOrder) {
    // An ASSERT rather than an EXPECT, because the loop below indexes the table by position.
    ASSERT_EQ(std::size(table), 303u);
    EXPECT_EQ(p.constants.size(), 303u);
    for (size_t k = 0; k < std::size(table); ++k) {
        // Looks each constant up under the name the .def uses, checking that every row reached the
        // library as an integer constant.
        const compConstant* c = p.findConstant(table[k].name);
        ASSERT_NE(c, nullptr) << table[k].name;
        EXPECT_EQ(c->basicType, VTP_INT);
        EXPECT_EQ(c->intValue, table[k].value) << table[k].name;
        // Strictly increasing case-folded names mean the .def is sorted case-insensitively and
        // holds no two names that differ only in case.
        if (k > 0) {
            EXPECT_LT(upper(table[k - 1].name), upper(table[k].name));
        }
    }
    // Names the header gives one value.
    for (const char* name : {"gl_false", "gl_zero", "gl_points", "gl_none", "gl_no_error"})
        EXPECT_EQ(p.findConstant(name)->intValue, 0) << name;
    for (const char* name : {"gl_true", "gl_one", "gl_lines", "gl_es_version_2_0"})
        EXPECT_EQ(p.findConstant(name)->intValue, 1) << name;
    // Two names that share the value 32777 must both be registered; neither may shadow the other.
    EXPECT_EQ(p.findConstant("gl_blend_equation")->intValue, 32777);
    EXPECT_EQ(p.findConstant("gl_blend_equation_rgb")->intValue, 32777);
    EXPECT_EQ(p.findConstant("gl_vertex_shader")->intValue, 35633);
    EXPECT_EQ(p.findConstant("gl_stencil_index")->intValue, 6401);   // gone from newer headers
    EXPECT_EQ(p.findConstant("gl_invalid_enum")->intValue, 1280);

    // The fixed checks above always run; only the comparison against the installed header is
    // skipped when no header is found.
    std::map<std::string, long> header = headerEnumerants();
    if (header.empty()) GTEST_SKIP() << "no OpenGL ES 2.0 header installed";
    header.erase("GLES_PROTOTYPES");   // a switch for the prototypes, not an enumerant
    // A header name such as BLEND_EQUATION is looked up as gl_blend_equation. The ASSERT stops at
    // the first header enumerant the library lacks.
    for (const auto& [name, value] : header) {
        std::string lower = "gl_";
        for (char ch : name) lower += char(std::tolower(static_cast<unsigned char>(ch)));
        const compConstant* c = p.findConstant(lower);
        ASSERT_NE(c, nullptr) << lower;
        EXPECT_EQ(c->intValue, value) << lower;
    }
}

TEST_F(GLESLibraryTest, ScalarFunctionsComeFirstAlphabeticallyWithoutFlags) {
    std::vector<std::string> all = describeFunctions(p);
    // 82 scalar forms followed by 96 forms that take arrays, references, textures or the shader
    // program.
    ASSERT_EQ(all.size(), 82u + 96u);
    std::vector<std::string> lines(all.begin(), all.begin() + 82);
    EXPECT_EQ(lines.front(), "glactivetexture(i)");
    EXPECT_EQ(lines.back(), "glviewport(i,i,i,i)");
    // Strictly increasing names over the first 82 entries: the scalar functions are alphabetical
    // and none is overloaded.
    for (size_t k = 1; k < lines.size(); ++k) EXPECT_LT(p.functionName(int(k - 1)), p.functionName(int(k)));
    // Descriptions use only the i, r and s codes, [n] for array ranks, & for references and ->type
    // for results, with no spaces anywhere.
    for (const std::string& line : all) EXPECT_EQ(line.find(' '), std::string::npos) << line;

    // Parameter forms where integers, reals and strings meet.
    for (const char* line :
         {"glbindattriblocation(i,i,s)", "glblendcolor(r,r,r,r)", "glcleardepthf(r)",
          "glcopyteximage2d(i,i,i,i,i,i,i,i)", "glcreateprogram()->i", "gldepthrangef(r,r)",
          "glgetuniformlocation(i,s)->i", "glisenabled(i)->i", "glreleaseshadercompiler()",
          "glsamplecoverage(r,i)", "gltexparameterf(i,i,r)", "gluniform4f(i,r,r,r,r)",
          "glframebuffertexture2d(i,i,i,i,i)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// The forms that pass arrays, variables by reference, texture handles and the shader program,
// in their fixed order after the scalar functions.
TEST_F(GLESLibraryTest, ArrayFormsFollowInTheirOrderWithOverloadsAsListed) {
    std::vector<std::string> all = describeFunctions(p);
    ASSERT_GE(all.size(), 82u);
    // Only the entries after the 82 scalar forms. Overloads of one name sit next to each other in
    // the order they are listed.
    const std::vector<std::string> lines(all.begin() + 82, all.end());
    // 57 literal entries, plus 24, 9 and 4 generated below and the two texture entries at the end,
    // make the 96 asserted above.
    std::vector<std::string> expected = {
        "defaultshaderprogram()->i", "glbindtexture(i,i)", "glgenbuffers(i,i[1])", "gldeletebuffers(i,i[1])",
        "glbufferdata(i,i,r[2],i)", "glbufferdata(i,i,r[1],i)", "glbufferdata(i,i,i[1],i)",
        "glbuffersubdata(i,i,i,r[2])", "glbuffersubdata(i,i,i,r[1])", "glbuffersubdata(i,i,i,i[1])",
        "glvertexattribpointer(i,i,i,i,i,i)", "glgenframebuffers(i,i[1])", "gldeleteframebuffers(i,i[1])",
        "glgenrenderbuffers(i,i[1])", "gldeleterenderbuffers(i,i[1])", "gldrawelements(i,i,i,i[1])",
        "glgetactiveattrib(i,i,i,i&,i&,i&,s&)", "glgetactiveuniform(i,i,i,i&,i&,i&,s&)",
        "glgetattachedshaders(i,i,i&,i[1])", "glgetbooleanv(i,i&)", "glgetbooleanv(i,i[1])",
        "glgetbufferparameteriv(i,i,i[1])", "glgetfloatv(i,r&)", "glgetfloatv(i,r[1])",
        "glgetframebufferattachmentparameteriv(i,i,i,i&)", "glgetintegerv(i,i&)", "glgetintegerv(i,i[1])",
        "glgetprogramiv(i,i,i&)", "glgetprograminfolog(i,i,i&,s&)", "glgetrenderbufferparameteriv(i,i,i&)",
        "glgetshaderiv(i,i,i&)", "glgetshaderinfolog(i,i,i&,s&)", "glgetshaderprecisionformat(i,i,i[1],i&)",
        "glgetshadersource(i,i,i&,s&)", "glgetstring(i)->s", "glgettexparameterfv(i,i,r&)",
        "glgettexparameteriv(i,i,i&)", "glgetuniformfv(i,i,r&)", "glgetuniformfv(i,i,r[1])",
        "glgetuniformfv(i,i,r[2])", "glgetuniformiv(i,i,i&)", "glgetuniformiv(i,i,i[1])",
        "glgetuniformiv(i,i,i[2])", "glgetvertexattribfv(i,i,r&)", "glgetvertexattribfv(i,i,r[1])",
        "glgetvertexattribiv(i,i,i&)", "glgetvertexattribiv(i,i,i[1])", "glreadpixels(i,i,i,i,i,i,i[1])",
        "glreadpixels(i,i,i,i,i,i,i[2])", "glshadersource(i,i,s[1],i[1])", "glshadersource(i,i,s[1])",
        "glteximage2d(i,i,i,i,i,i,i,i,i[1])", "glteximage2d(i,i,i,i,i,i,i,i,i[2])",
        "gltexparameterfv(i,i,r[1])", "gltexparameteriv(i,i,i[1])", "gltexsubimage2d(i,i,i,i,i,i,i,i,i[1])",
        "gltexsubimage2d(i,i,i,i,i,i,i,i,i[2])"};
    // glUniform*v forms for f and i at 1 to 4 components, each taking a reference, a 1-D or a 2-D
    // array. For example, n = 2 and f gives "gluniform2fv(i,i,r&)", "gluniform2fv(i,i,r[1])" and
    // "gluniform2fv(i,i,r[2])": 24 entries in all.
    for (const char* type : {"f", "i"})
        for (int n = 1; n <= 4; ++n) {
            std::string name = "gluniform" + std::to_string(n) + type + "v(i,i,";
            std::string value = type[0] == 'f' ? "r" : "i";
            for (const char* form : {"&", "[1]", "[2]"}) expected.push_back(name + value + form + ")");
        }
    // Matrix forms for 2 to 4 columns, each taking arrays of rank 1 to 3: 9 entries.
    for (int n = 2; n <= 4; ++n)
        for (const char* form : {"[1]", "[2]", "[3]"})
            expected.push_back("gluniformmatrix" + std::to_string(n) + "fv(i,i,i,r" + form + ")");
    for (int n = 1; n <= 4; ++n) expected.push_back("glvertexattrib" + std::to_string(n) + "fv(i,r[1])");
    expected.push_back("glgentextures(i,i[1])");
    expected.push_back("gldeletetextures(i,i[1])");
    EXPECT_EQ(lines, expected);

    std::set<std::string> names;
    // The 96 entries carry only 57 distinct names, because overloads repeat a name, for example
    // the three glbufferdata forms.
    for (size_t k = 82; k < all.size(); ++k) names.insert(p.functionName(int(k)));
    EXPECT_EQ(names.size(), 57u);
}

// With a shader attached, defaultshaderprogram reports the shader's program field at the time of
// the call. Setting the field directly changes the result, so the value is read on each call and
// not captured when the library is registered.
TEST(GLESLibraryShader, DefaultProgramIsZeroWhileTheShaderHasNone) {
    GLESLibrary2 lib{std::make_shared<Basic2DShader>(false), nullptr};
    LibraryHarness h{{&lib}};
    EXPECT_EQ(h.call(0, "defaultshaderprogram", {}).i, 0);
    lib.shader->program = 42;   // as a build in a window would leave it
    EXPECT_EQ(h.call(0, "defaultshaderprogram", {}).i, 42);
    lib.shader->program = 0;
}

// Bytes GL touches in client memory for a pixel rectangle, by format, type and storage state.
TEST(PixelTransferBytes, CoverEveryRowPaddedAndEverySkippedPixel) {
    // The braces for storage fill alignment, row length, skip pixels and skip rows, in the order
    // the failure message prints them.
    struct Case {
        int format, type, width, height;
        PixelStorage storage;
        int64_t bytes;
    };
    constexpr int ub = GL_UNSIGNED_BYTE;
    // Each expected count is the padded row stride times the rows (skipped rows included), or the
    // end of the last pixel when skipped pixels push it further. For 2x2 RGBA with row length 4
    // and 3 pixels skipped: 12 + 16 + 8 = 36 bytes, against 2 * 16 = 32.
    const Case cases[] = {
        {GL_RGBA, ub, 64, 64, {}, 16384},
        {GL_RGBA, ub, 1, 1, {}, 4},
        {GL_RGBA, ub, 2048, 2048, {}, 16777216},
        {GL_RGB, ub, 3, 2, {}, 24},                    // rows of 9 padded to 12
        {GL_RGB, ub, 3, 2, {1, 0, 0, 0}, 18},
        {GL_RGB, ub, 3, 2, {8, 0, 0, 0}, 32},
        {GL_RGB, ub, 3, 2, {0, 0, 0, 0}, 18},          // an alignment GL would refuse counts as 1
        {GL_ALPHA, ub, 5, 3, {}, 24},
        {GL_LUMINANCE, ub, 4, 2, {}, 8},
        {GL_RED, ub, 1, 3, {}, 12},
        {GL_DEPTH_COMPONENT, ub, 4, 1, {}, 4},
        {GL_STENCIL_INDEX, ub, 6, 1, {2, 0, 0, 0}, 6},
        {GL_LUMINANCE_ALPHA, ub, 3, 3, {}, 24},
        {GL_RG, ub, 2, 2, {}, 8},
        {GL_BGRA, ub, 1, 1, {}, 4},                     // formats not listed take 4
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 3, 2, {}, 16},   // one 2-byte element a pixel
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 3, 2, {2, 0, 0, 0}, 12},
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 3, 2, {1, 0, 0, 0}, 12},
        {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 2, {8, 0, 0, 0}, 16},
        {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2048, 1024, {}, 4194304},
        {GL_RGBA, ub, 2, 2, {4, 10, 0, 0}, 80},        // rows as long as the row length
        {GL_RGBA, ub, 2, 2, {4, 0, 0, 3}, 40},         // three rows skipped
        {GL_RGB, ub, 2, 2, {1, 0, 1, 0}, 15},          // the last row reaches past the width
        {GL_RGBA, ub, 2, 2, {4, 4, 3, 0}, 36},         // and past the row length
        {GL_RGBA, ub, 2, 2, {4, 4, 1, 1}, 48},
    };
    // On failure the message prints every input, so a bad case can be found among the 25.
    for (const Case& c : cases)
        EXPECT_EQ(pixelTransferBytes(c.format, c.type, c.width, c.height, c.storage), c.bytes)
            << "format " << c.format << " type " << c.type << " " << c.width << "x" << c.height
            << " alignment " << c.storage.alignment << " row length " << c.storage.rowLength << " skips "
            << c.storage.skipPixels << "," << c.storage.skipRows;
}

}  // namespace

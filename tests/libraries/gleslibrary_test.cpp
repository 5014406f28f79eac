// The OpenGL ES library's registration, without a GL context: every enumerant with the value
// of the OpenGL ES 2.0 header, and the scalar functions in alphabetical order without flags.
#include "libraries/gleslibrary/gleslibrary2.h"

#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

struct TableEntry {
    const char* name;
    int value;
};

const TableEntry table[] = {
#define GLES_CONSTANT(name, value) {#name, value},
#include "libraries/gleslibrary/glesconstants.def"
#undef GLES_CONSTANT
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// GL_NAME -> value from the installed OpenGL ES 2.0 header; empty when it is not installed.
std::map<std::string, long> headerEnumerants() {
    std::map<std::string, long> values;
    std::ifstream in("/usr/include/GLES2/gl2.h");
    std::string line;
    const std::regex define(R"(^#define\s+GL_(\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, define)) values[m[1]] = std::stol(m[2], nullptr, 0);
    }
    return values;
}

class GLESLibraryTest : public ::testing::Test {
protected:
    GLESLibrary2 lib{nullptr, nullptr};
    LibraryHarness h{{&lib}};
    const PluginLibrary& p = *h.manager.libraries[0];
};

TEST_F(GLESLibraryTest, ConstantsCarryTheHeadersValuesInTheirTableOrder) {
    ASSERT_EQ(std::size(table), 303u);
    EXPECT_EQ(p.constants.size(), 303u);
    for (size_t k = 0; k < std::size(table); ++k) {
        const compConstant* c = p.findConstant(table[k].name);
        ASSERT_NE(c, nullptr) << table[k].name;
        EXPECT_EQ(c->basicType, VTP_INT);
        EXPECT_EQ(c->intValue, table[k].value) << table[k].name;
        if (k > 0) {
            EXPECT_LT(upper(table[k - 1].name), upper(table[k].name));
        }
    }
    // Names the header gives one value.
    for (const char* name : {"gl_false", "gl_zero", "gl_points", "gl_none", "gl_no_error"})
        EXPECT_EQ(p.findConstant(name)->intValue, 0) << name;
    for (const char* name : {"gl_true", "gl_one", "gl_lines", "gl_es_version_2_0"})
        EXPECT_EQ(p.findConstant(name)->intValue, 1) << name;
    EXPECT_EQ(p.findConstant("gl_blend_equation")->intValue, 32777);
    EXPECT_EQ(p.findConstant("gl_blend_equation_rgb")->intValue, 32777);
    EXPECT_EQ(p.findConstant("gl_vertex_shader")->intValue, 35633);
    EXPECT_EQ(p.findConstant("gl_stencil_index")->intValue, 6401);   // gone from newer headers
    EXPECT_EQ(p.findConstant("gl_invalid_enum")->intValue, 1280);

    std::map<std::string, long> header = headerEnumerants();
    if (header.empty()) GTEST_SKIP() << "no OpenGL ES 2.0 header installed";
    header.erase("GLES_PROTOTYPES");   // a switch for the prototypes, not an enumerant
    for (const auto& [name, value] : header) {
        std::string lower = "gl_";
        for (char ch : name) lower += char(std::tolower(static_cast<unsigned char>(ch)));
        const compConstant* c = p.findConstant(lower);
        ASSERT_NE(c, nullptr) << lower;
        EXPECT_EQ(c->intValue, value) << lower;
    }
}

TEST_F(GLESLibraryTest, FunctionsAreRegisteredAlphabeticallyWithoutFlags) {
    std::vector<std::string> lines = describeFunctions(p);
    ASSERT_EQ(lines.size(), 82u);
    EXPECT_EQ(lines.front(), "glactivetexture(i)");
    EXPECT_EQ(lines.back(), "glviewport(i,i,i,i)");
    for (size_t k = 1; k < lines.size(); ++k) EXPECT_LT(p.functionName(int(k - 1)), p.functionName(int(k)));
    for (const std::string& line : lines) EXPECT_EQ(line.find(' '), std::string::npos) << line;

    // Parameter forms where integers, reals and strings meet.
    for (const char* line :
         {"glbindattriblocation(i,i,s)", "glblendcolor(r,r,r,r)", "glcleardepthf(r)",
          "glcopyteximage2d(i,i,i,i,i,i,i,i)", "glcreateprogram()->i", "gldepthrangef(r,r)",
          "glgetuniformlocation(i,s)->i", "glisenabled(i)->i", "glreleaseshadercompiler()",
          "glsamplecoverage(r,i)", "gltexparameterf(i,i,r)", "gluniform4f(i,r,r,r,r)",
          "glframebuffertexture2d(i,i,i,i,i)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

}  // namespace

// The 2D shader in a real context: a build, rebuilding and freeing, failures reported to the
// debug log with one error text, and the solid flag's effect on alpha.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

#include "gfxfixture.h"
#include "host/textureresourcestore.h"

namespace {

// A shader whose sources a test replaces to force failures.
class SubstitutedShader : public Basic2DShader {
public:
    // Both sources start as the class's own, so a case that replaces one stage keeps the other
    // valid.
    std::string vertex = vertexSource, fragment = fragmentSource;
    // Passing false leaves the program unbuilt until build() is called, after the test has set the
    // sources; a build inside the base constructor would not reach these overrides.
    SubstitutedShader() : Basic2DShader(false) {}

protected:
    const char* vertexShaderSource() const override { return vertex.c_str(); }
    const char* fragmentShaderSource() const override { return fragment.c_str(); }
};

// A text shorter than the prefix compares unequal, so it is never taken as starting with it.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class ShaderTest : public Gfx2DFixture {
protected:
    void SetUp() override {
        Gfx2DFixture::SetUp();
        openWindow(32, 32);
        // The failure test requires that no program name from 1 to 255 exists, which the program
        // built when the window opened would break.
        shader->freeProgram();   // the fixture's own program is not counted here
    }
};

}  // namespace

TEST_F(ShaderTest, BuildsWithItsAttributesAndUniforms) {
    // Constructing with true builds at once, so program is set without calling build().
    Basic2DShader built(true);
    ASSERT_NE(built.program, 0u);
    EXPECT_FALSE(built.error);
    // The three attributes sit at fixed locations 0, 1 and 2, which the drawing test below relies
    // on when it enables arrays 0 to 2.
    EXPECT_EQ(built.positionAttribute, 0);
    EXPECT_EQ(built.texCoordAttribute, 1);
    EXPECT_EQ(built.colourAttribute, 2);
    EXPECT_EQ(built.transformUniform, glGetUniformLocation(built.program, "transform"));
    EXPECT_EQ(built.texUniform, glGetUniformLocation(built.program, "tex"));
    // A location of -1 would mean the linked program has no active uniform of that name.
    for (int location : {built.transformUniform, built.texTransformUniform, built.texUniform,
                         built.isSolidUniform})
        EXPECT_GE(location, 0);
    EXPECT_EQ(glGetAttribLocation(built.program, "in_colour"), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderTest, RebuildingLeavesOneProgramAndFreeingTwiceIsHarmless) {
    // Built with false, so there is no program yet, and freeProgram on it must do nothing.
    Basic2DShader built(false);
    EXPECT_EQ(built.program, 0u);
    built.freeProgram();
    built.build();
    unsigned int first = built.program;
    built.build();
    EXPECT_NE(built.program, 0u);
    // A second build deletes the program of the first rather than leaving it behind.
    EXPECT_FALSE(glIsProgram(first)) << "the first program is deleted";
    EXPECT_TRUE(glIsProgram(built.program));
    unsigned int second = built.program;
    built.freeProgram();
    EXPECT_EQ(built.program, 0u);
    EXPECT_FALSE(glIsProgram(second));
    // Freeing again when program is already 0 must raise no GL error.
    built.freeProgram();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderTest, FailuresGoToTheDebugLogAndSetOneErrorText) {
    struct Case {
        const char* what;
        std::string vertex, fragment;
        const char* logPrefix;
    };
    // The third case compiles both stages, but the fragment stage has no main, so only linking
    // fails.
    const Case cases[] = {
        {"vertex does not compile", "#version 330 core\nvoid main() { nonsense; }\n",
         Basic2DShader::fragmentSource, "ERROR: Error compiling vertex shader: "},
        {"fragment does not compile", Basic2DShader::vertexSource,
         "#version 330 core\nvoid main() { nonsense; }\n",
         "ERROR: Error compiling fragment shader: "},
        {"stages do not link", Basic2DShader::vertexSource,
         "#version 330 core\nout vec4 colour;\nvoid helper() { colour = vec4(1.0); }\n",
         "ERROR: Error linking shaders: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubstitutedShader failing;
        failing.vertex = c.vertex;
        failing.fragment = c.fragment;
        CaughtDebugLog log;
        // Each failure must leave program at 0, set the error flag and write exactly one log line.
        failing.build();
        EXPECT_EQ(failing.program, 0u);
        EXPECT_TRUE(failing.error);
        EXPECT_EQ(failing.getError(), "Error compiling Basic2DShader shaders. See log for details.");
        ASSERT_EQ(log.lines.size(), 1u) << log.text();
        EXPECT_TRUE(startsWith(log.lines[0], c.logPrefix)) << log.lines[0];
        // The line may hold at most 255 characters of driver text after the prefix, plus the
        // closing newline.
        EXPECT_LE(log.lines[0].size(), std::string(c.logPrefix).size() + 255 + 1);
        // More than prefix plus newline, so some of the driver's own message is included.
        EXPECT_GT(log.lines[0].size(), std::string(c.logPrefix).size() + 1) << "the driver's log";
        // The only newline is the last character, so the driver's text has been folded onto one
        // line.
        EXPECT_EQ(log.lines[0].find('\n'), log.lines[0].size() - 1) << "one line";
        // Whatever was made is gone again.
        for (GLuint name = 1; name < 256; ++name) {
            EXPECT_FALSE(glIsShader(name)) << "shader " << name << " left behind";
            EXPECT_FALSE(glIsProgram(name)) << "program " << name << " left behind";
        }
    }
}

TEST_F(ShaderTest, SolidForcesTexelAlphaToOneAndKeepsTheVertexAlpha) {
    Basic2DShader built(true);
    ASSERT_NE(built.program, 0u);
    // A texture that is wholly transparent green.
    auto image = solidImage(2, 2, {0, 255, 0, 0});
    unsigned int texture = TextureResourceStore::createTextureFromImage(*image, false, false);

    // Two triangles covering clip space from -1 to 1 fill the window under the identity transform,
    // with texture coordinates 0 to 1 across it.
    const float positions[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    const float texCoords[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    // Every vertex is white with alpha 0.5, so the colour comes from the texture and the alpha
    // from the vertex.
    float colours[24];
    for (int v = 0; v < 6; ++v) {
        colours[v * 4] = colours[v * 4 + 1] = colours[v * 4 + 2] = 1.0f;
        colours[v * 4 + 3] = 0.5f;
    }
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    const float* data[3] = {positions, texCoords, colours};
    const GLsizeiptr sizes[3] = {sizeof positions, sizeof texCoords, sizeof colours};
    const int components[3] = {2, 2, 4};
    glUseProgram(built.program);
    // Buffer i goes to attribute i, matching locations 0, 1 and 2; stride 0 and offset null
    // because each buffer holds one tightly packed attribute.
    for (int i = 0; i < 3; ++i) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        glBufferData(GL_ARRAY_BUFFER, sizes[i], data[i], GL_STATIC_DRAW);
        glVertexAttribPointer(GLuint(i), components[i], GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(GLuint(i));
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(built.transformUniform, 1, GL_FALSE, identity);
    glUniformMatrix4fv(built.texTransformUniform, 1, GL_FALSE, identity);
    // Sampler unit 0 matches the texture bound to GL_TEXTURE0 below.
    glUniform1i(built.texUniform, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With blending off, the frame stores the shader's alpha unchanged: 0.5 becomes 128 when
    // solid, and 0 from the texel otherwise.
    glDisable(GL_BLEND);

    struct Case {
        bool solid;
        Rgba expected;
    };
    for (const Case& c : {Case{true, {0, 255, 0, 128}}, Case{false, {0, 255, 0, 0}}}) {
        SCOPED_TRACE(c.solid ? "solid" : "not solid");
        // Clearing to 9 in every channel makes an undrawn pixel match neither expected colour.
        clearTo({9, 9, 9, 9});
        glUniform1i(built.isSolidUniform, c.solid ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // Pixel (16, 16) is the middle of the 32 by 32 window that SetUp opened.
        EXPECT_TRUE(colourNear(pixelAt(16, 16), c.expected));
    }
    for (int i = 0; i < 3; ++i)
        glDisableVertexAttribArray(GLuint(i));
    glUseProgram(0);
    glDeleteBuffers(3, buffers);
    glDeleteTextures(1, &texture);
}

// Compiling and linking the 2D program, with the driver's logs sent to the debug log.
#include "host/basic2dshader.h"

#include <GL/glew.h>

#include <string>

#include "base/debuglog.h"

// The vertex shader maps each 2D coordinate through "transform" with z 0 and w 1. It maps the
// texture coordinate through "texTransform" and keeps only x and y, and it passes the vertex
// colour through unchanged.
const char* const Basic2DShader::vertexSource =
    "#version 330 core\n"
    "layout(location = 0) in vec2 in_coord;\n"
    "layout(location = 1) in vec2 in_tex;\n"
    "layout(location = 2) in vec4 in_colour;\n"
    "uniform mat4 transform;\n"
    "uniform mat4 texTransform;\n"
    "out vec2 frag_tex;\n"
    "out vec4 frag_colour;\n"
    "void main() {\n"
    "  gl_Position = transform * vec4(in_coord.x, in_coord.y, 0.0f, 1.0f);\n"
    "  frag_tex = (texTransform * vec4(in_tex.x, in_tex.y, 0.0f, 1.0f)).xy;\n"
    "  frag_colour = in_colour;\n"
    "}\n";

// The fragment shader multiplies the sampled texel by the vertex colour. When isSolid is set, the
// texel's alpha counts as 1, so only the vertex colour's alpha decides transparency.
const char* const Basic2DShader::fragmentSource =
    "#version 330 core\n"
    "in vec2 frag_tex;\n"
    "in vec4 frag_colour;\n"
    "uniform sampler2D tex;\n"
    "uniform bool isSolid;\n"
    "out vec4 colour;\n"
    "void main() {\n"
    "  vec4 texColor = texture(tex, frag_tex);\n"
    "  if (isSolid) texColor.w = 1.0f;\n"
    "  colour = texColor * frag_colour;\n"
    "}\n";

namespace {

// Driver logs are cut to this many bytes, terminator included.
constexpr GLsizei maxInfoLog = 256;

// A driver log as one debug line: its own trailing line breaks go.
std::string logText(const char* log) {
    // Trailing CR and LF are stripped, so "error\r\n" becomes "error" and the log stays on one
    // debug line; a log of nothing but line breaks becomes empty.
    std::string text(log);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Returns the shader's name when it compiles. On failure it logs at most maxInfoLog - 1 characters
// of the driver's log, deletes the shader and returns 0, which linkProgram takes as failure.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    // Zero-filled, so the buffer is a terminated empty string even if the driver writes nothing.
    char log[maxInfoLog] = {};
    glGetShaderInfoLog(shader, maxInfoLog, nullptr, log);
    debugOutputError(std::string("Error compiling ")
                     + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + logText(log));
    glDeleteShader(shader);
    return 0;
}

GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader) {
    // A shader name of 0 means an earlier compile failed, so no program is created and 0 carries
    // the failure on to build.
    if (vertexShader == 0 || fragmentShader == 0)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return program;
    char log[maxInfoLog] = {};
    glGetProgramInfoLog(program, maxInfoLog, nullptr, log);
    debugOutputError("Error linking shaders: " + logText(log));
    // Deleting the failed program and returning 0 leaves build's program at 0, which build reports
    // as the error.
    glDeleteProgram(program);
    return 0;
}

}  // namespace

Basic2DShader::Basic2DShader(bool buildNow) {
    if (buildNow)
        build();
}

Basic2DShader::~Basic2DShader() {
    if (program != 0)
        glDeleteProgram(program);
}

void Basic2DShader::build() {
    // Any earlier program goes first, so a failed rebuild leaves program at 0 rather than an old
    // name.
    freeProgram();
    GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexShaderSource());
    GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource());
    program = linkProgram(vertexShader, fragmentShader);
    // Both shaders are deleted whether or not the link succeeded; a shader still attached to a
    // program is only flagged for deletion and stays usable by it.
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    if (program == 0) {
        setError("Error compiling Basic2DShader shaders. See log for details.");
        return;
    }
    // These match the layout(location = ...) qualifiers in vertexSource, so substituted sources
    // must keep the same locations.
    positionAttribute = 0;
    texCoordAttribute = 1;
    colourAttribute = 2;
    // A uniform the program lacks gets -1, and GL ignores glUniform calls made at location -1.
    transformUniform = glGetUniformLocation(program, "transform");
    texTransformUniform = glGetUniformLocation(program, "texTransform");
    texUniform = glGetUniformLocation(program, "tex");
    isSolidUniform = glGetUniformLocation(program, "isSolid");
}

void Basic2DShader::freeProgram() {
    if (program != 0) {
        glDeleteProgram(program);
        program = 0;
    }
}

void Basic2DShader::beginDrawing() {
    glUseProgram(program);
    // The sampler reads texture unit 0, which the glActiveTexture call below selects for later
    // texture binds.
    glUniform1i(texUniform, 0);
    glUniform1i(isSolidUniform, 0);
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(texCoordAttribute));
    glEnableVertexAttribArray(GLuint(colourAttribute));
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // With SRC_ALPHA and ONE_MINUS_SRC_ALPHA, a fragment of alpha 0.25 gives 0.25 times its colour
    // plus 0.75 times the pixel already there.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
}

void Basic2DShader::endDrawing() {
    glDisableVertexAttribArray(GLuint(positionAttribute));
    glDisableVertexAttribArray(GLuint(texCoordAttribute));
    glDisableVertexAttribArray(GLuint(colourAttribute));
    // This unbinds the texture on the active unit, which is unit 0 as beginDrawing left it.
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

void Basic2DShader::createVertexBuffers(unsigned int& position, unsigned int& texCoord,
                                        unsigned int& colour) {
    // Existing buffers are deleted first, so a second call does not leak their names.
    freeVertexBuffers(position, texCoord, colour);
    glGenBuffers(1, &position);
    glGenBuffers(1, &texCoord);
    glGenBuffers(1, &colour);
}

void Basic2DShader::freeVertexBuffers(unsigned int& position, unsigned int& texCoord,
                                      unsigned int& colour) {
    // Names of 0 are skipped, so freeing twice, or freeing buffers never created, deletes nothing.
    for (unsigned int* buffer : {&position, &texCoord, &colour}) {
        if (*buffer != 0) {
            glDeleteBuffers(1, buffer);
            *buffer = 0;
        }
    }
}

void Basic2DShader::uploadAttribute(unsigned int buffer, int location, int components,
                                    const float* data, size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // count is in floats, not vertices: four 2-component vertices need count 8, which is 32 bytes.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(float)), data, GL_STATIC_DRAW);
    // A stride of 0 means the floats are tightly packed. A null offset, with this buffer bound,
    // starts the attribute at the buffer's first float.
    glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

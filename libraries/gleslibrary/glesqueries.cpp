// The OpenGL ES state and object queries: each gives GL a zeroed scratch area large enough for
// every answer it can write, and hands back only the values the form has room for.
#include "libraries/gleslibrary/glesarrayfunctions.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace gles {

namespace {

// What a program receives of one answer value: truth values for GL's booleans.
GLint toProgram(GLboolean value) { return truthOf(value); }
GLint toProgram(GLint value) { return value; }
GLfloat toProgram(GLfloat value) { return value; }

// Every answer fits this many values, but for the lists of formats, which GL counts first.
constexpr int64_t answerScratch = 16;

int64_t answerElements(GLenum pname) {
    GLenum count;
    switch (pname) {
    case GL_COMPRESSED_TEXTURE_FORMATS: count = GL_NUM_COMPRESSED_TEXTURE_FORMATS; break;
    case GL_SHADER_BINARY_FORMATS: count = GL_NUM_SHADER_BINARY_FORMATS; break;
    case GL_PROGRAM_BINARY_FORMATS: count = GL_NUM_PROGRAM_BINARY_FORMATS; break;
    default: return answerScratch;
    }
    GLint n = 0;
    glGetIntegerv(count, &n);
    return std::max<int64_t>(n, answerScratch);
}

// glget*v (pname, value&): the first value GL gives. The scratch starts zeroed, so a pname
// GL rejects gives 0.
template <typename T, typename Get>
void stateQuery(Runtime& rt, Get get) {
    GLenum pname = I(rt, 2);
    std::vector<T> scratch;
    if (!allocate(rt, scratch, answerElements(pname))) return;
    get(pname, scratch.data());
    auto first = toProgram(scratch[0]);
    describe<decltype(first)>(rt).writeParam(1, &first);
}

// glget*v (pname, values[]): as many values as the array holds; nothing for an array longer
// than maxQueryElements.
template <typename T, typename Get>
void stateQueryArray(Runtime& rt, Get get) {
    GLenum pname = I(rt, 2);
    int length = arrayLength(rt, 1);
    if (length > maxQueryElements) return;
    std::vector<T> scratch;
    if (!allocate(rt, scratch, std::max<int64_t>(length, answerElements(pname)))) return;
    get(pname, scratch.data());
    std::vector<decltype(toProgram(T{}))> values(size_t(std::max(length, 0)));
    for (size_t j = 0; j < values.size(); ++j) values[j] = toProgram(scratch[j]);
    describe<typename decltype(values)::value_type>(rt, length).writeParam(1, values.data());
}

// The single-value queries' 16-element scratch takes the variable's or the array's values
// first, so what GL does not write keeps them; then they go back. sizes: none for a variable,
// else the array's C sizes.
template <typename T, typename Get, typename... Sizes>
void valueQuery(Runtime& rt, Get get, Sizes... sizes) {
    T scratch[answerScratch] = {};
    Runtime& copy = describe<T>(rt, sizes...);
    copy.readParam(1, scratch);
    get(scratch);
    copy.writeParam(1, scratch);
}

}  // namespace

// ---- the state ----

void fnGetBooleanvRef(Runtime& rt) { stateQuery<GLboolean>(rt, [](GLenum p, GLboolean* v) { glGetBooleanv(p, v); }); }
void fnGetBooleanvArray(Runtime& rt) {
    stateQueryArray<GLboolean>(rt, [](GLenum p, GLboolean* v) { glGetBooleanv(p, v); });
}
void fnGetFloatvRef(Runtime& rt) { stateQuery<GLfloat>(rt, [](GLenum p, GLfloat* v) { glGetFloatv(p, v); }); }
void fnGetFloatvArray(Runtime& rt) { stateQueryArray<GLfloat>(rt, [](GLenum p, GLfloat* v) { glGetFloatv(p, v); }); }
void fnGetIntegervRef(Runtime& rt) { stateQuery<GLint>(rt, [](GLenum p, GLint* v) { glGetIntegerv(p, v); }); }
void fnGetIntegervArray(Runtime& rt) { stateQueryArray<GLint>(rt, [](GLenum p, GLint* v) { glGetIntegerv(p, v); }); }

// ---- objects: (object or target, pname, value&) ----

// The array form keeps its registration; only its first element receives the value.
void fnGetBufferParameteriv(Runtime& rt) {
    GLenum target = I(rt, 3), pname = I(rt, 2);
    valueQuery<GLint>(rt, [&](GLint* v) { glGetBufferParameteriv(target, pname, v); }, 1);
}

void fnGetFramebufferAttachmentParameteriv(Runtime& rt) {
    GLenum target = I(rt, 4), attachment = I(rt, 3), pname = I(rt, 2);
    valueQuery<GLint>(rt, [&](GLint* v) { glGetFramebufferAttachmentParameteriv(target, attachment, pname, v); });
}

void fnGetProgramiv(Runtime& rt) {
    GLuint program = I(rt, 3);
    GLenum pname = I(rt, 2);
    valueQuery<GLint>(rt, [&](GLint* v) { glGetProgramiv(program, pname, v); });
}

void fnGetRenderbufferParameteriv(Runtime& rt) {
    GLenum target = I(rt, 3), pname = I(rt, 2);
    valueQuery<GLint>(rt, [&](GLint* v) { glGetRenderbufferParameteriv(target, pname, v); });
}

void fnGetShaderiv(Runtime& rt) {
    GLuint shader = I(rt, 3);
    GLenum pname = I(rt, 2);
    valueQuery<GLint>(rt, [&](GLint* v) { glGetShaderiv(shader, pname, v); });
}

void fnGetTexParameterfv(Runtime& rt) {
    GLenum target = I(rt, 3), pname = I(rt, 2);
    valueQuery<GLfloat>(rt, [&](GLfloat* v) { glGetTexParameterfv(target, pname, v); });
}

void fnGetTexParameteriv(Runtime& rt) {
    GLenum target = I(rt, 3), pname = I(rt, 2);
    valueQuery<GLint>(rt, [&](GLint* v) { glGetTexParameteriv(target, pname, v); });
}

// ---- uniforms (program, location, value) and vertex attributes (index, pname, value) ----

namespace {

template <typename T, typename... Sizes>
void uniformQuery(Runtime& rt, Sizes... sizes) {
    GLuint program = I(rt, 3);
    GLint location = I(rt, 2);
    valueQuery<T>(
        rt,
        [&](T* v) {
            if constexpr (std::is_same_v<T, GLfloat>)
                glGetUniformfv(program, location, v);
            else
                glGetUniformiv(program, location, v);
        },
        sizes...);
}

template <typename T, typename... Sizes>
void vertexAttribQuery(Runtime& rt, Sizes... sizes) {
    GLuint index = I(rt, 3);
    GLenum pname = I(rt, 2);
    valueQuery<T>(
        rt,
        [&](T* v) {
            if constexpr (std::is_same_v<T, GLfloat>)
                glGetVertexAttribfv(index, pname, v);
            else
                glGetVertexAttribiv(index, pname, v);
        },
        sizes...);
}

}  // namespace

void fnGetUniformfvRef(Runtime& rt) { uniformQuery<GLfloat>(rt); }
void fnGetUniformfv1(Runtime& rt) { uniformQuery<GLfloat>(rt, 16); }
void fnGetUniformfv2(Runtime& rt) { uniformQuery<GLfloat>(rt, 4, 4); }
void fnGetUniformivRef(Runtime& rt) { uniformQuery<GLint>(rt); }
void fnGetUniformiv1(Runtime& rt) { uniformQuery<GLint>(rt, 16); }
void fnGetUniformiv2(Runtime& rt) { uniformQuery<GLint>(rt, 4, 4); }
void fnGetVertexAttribfvRef(Runtime& rt) { vertexAttribQuery<GLfloat>(rt); }
void fnGetVertexAttribfv1(Runtime& rt) { vertexAttribQuery<GLfloat>(rt, 16); }
void fnGetVertexAttribivRef(Runtime& rt) { vertexAttribQuery<GLint>(rt); }
void fnGetVertexAttribiv1(Runtime& rt) { vertexAttribQuery<GLint>(rt, 16); }

void fnGetString(Runtime& rt) {
    const GLubyte* text = glGetString(I(rt, 1));
    rt.setStringResult(text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace gles

// The OpenGL ES functions that pass shader sources, logs, the names of active variables and
// the attached shaders between a program's strings and arrays and GL.
#include "libraries/gleslibrary/glesarrayfunctions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gles {

namespace {

// Each source string passes at most one byte less than its slot.
constexpr int sourceSlotBytes = 4096;
// A log or source comes back with at most this many characters.
constexpr int maxTextCharacters = 16385;
// The name of an active attribute or uniform.
constexpr int nameBufferBytes = 256;

void setIntVariable(Runtime& rt, int index, GLint value) { describe<GLint>(rt).writeParam(index, &value); }

// A string variable gets the text up to its NUL, at most length bytes.
void setStringVariable(Runtime& rt, int index, const char* text, int length) {
    rt.beginCStringType(length)->setCPointer();
    rt.writeParam(index, text);
}

// (program, index, bufsize, length&, size&, type&, name$&); a bufsize of 0 or above the
// name buffer takes the whole buffer, a negative one leaves room for the NUL alone.
template <typename Get>
void activeVariable(Runtime& rt, Get get) {
    int bufsize = I(rt, 5);
    if (bufsize == 0 || bufsize > nameBufferBytes)
        bufsize = nameBufferBytes;
    else if (bufsize < 0)
        bufsize = 1;
    char name[nameBufferBytes] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    get(GLuint(I(rt, 7)), GLuint(I(rt, 6)), bufsize, &length, &size, &type, name);
    setIntVariable(rt, 4, length);
    setIntVariable(rt, 3, size);
    setIntVariable(rt, 2, GLint(type));
    setStringVariable(rt, 1, name, bufsize);
}

// (object, bufsize, length&, text$&): nothing for a bufsize below 1.
template <typename Get>
void objectText(Runtime& rt, Get get) {
    int bufsize = I(rt, 3);
    if (bufsize < 1) return;
    int m = std::min(bufsize, maxTextCharacters);
    std::vector<char> text;
    if (!allocate(rt, text, int64_t(m) + 1)) return;
    GLsizei length = 0;
    get(GLuint(I(rt, 4)), m, &length, text.data());
    length = std::clamp<GLsizei>(length, 0, m);
    setIntVariable(rt, 2, length);
    setStringVariable(rt, 1, text.data(), length);
}

// The first k = min(count, array length) sources, each cut to its slot; with a lengths array,
// a length that is not negative is cut to its string.
void shaderSource(Runtime& rt, GLuint shader, int count, int sourcesIndex, int lengthsIndex) {
    int k = std::min(count, arrayLength(rt, sourcesIndex));
    if (k < 1) return;
    std::vector<char> slots;
    std::vector<const GLchar*> sources;
    if (!allocate(rt, slots, int64_t(k) * sourceSlotBytes) || !allocate(rt, sources, k)) return;
    rt.beginCStringType(sourceSlotBytes)->setCArrayDims(1, k);
    rt.readParam(sourcesIndex, slots.data());
    for (int j = 0; j < k; ++j) sources[size_t(j)] = slots.data() + size_t(j) * sourceSlotBytes;
    if (lengthsIndex == 0) {
        glShaderSource(shader, k, sources.data(), nullptr);
        return;
    }
    std::vector<GLint> lengths;
    if (!allocate(rt, lengths, k)) return;
    std::fill(lengths.begin(), lengths.end(), -1);   // what a shorter lengths array leaves
    describe<GLint>(rt, k).readParam(lengthsIndex, lengths.data());
    for (int j = 0; j < k; ++j) {
        GLint& length = lengths[size_t(j)];
        if (length >= 0) length = std::min(length, GLint(std::strlen(sources[size_t(j)])));
    }
    glShaderSource(shader, k, sources.data(), lengths.data());
}

}  // namespace

void fnGetActiveAttrib(Runtime& rt) {
    activeVariable(rt, [](GLuint p, GLuint i, GLsizei b, GLsizei* l, GLint* s, GLenum* t, GLchar* n) {
        glGetActiveAttrib(p, i, b, l, s, t, n);
    });
}

void fnGetActiveUniform(Runtime& rt) {
    activeVariable(rt, [](GLuint p, GLuint i, GLsizei b, GLsizei* l, GLint* s, GLenum* t, GLchar* n) {
        glGetActiveUniform(p, i, b, l, s, t, n);
    });
}

// (program, maxcount, count&, shaders int[1]): the count, then the whole array, 0 past the
// count.
void fnGetAttachedShaders(Runtime& rt) {
    int length = arrayLength(rt, 1);
    int k = std::min(I(rt, 3), length);
    if (k < 1 || length > maxQueryElements) return;
    GLuint shaders[maxQueryElements] = {};
    GLsizei count = 0;
    glGetAttachedShaders(GLuint(I(rt, 4)), k, &count, shaders);
    setIntVariable(rt, 2, count);
    describe<GLuint>(rt, length).writeParam(1, shaders);
}

void fnGetProgramInfoLog(Runtime& rt) {
    objectText(rt, [](GLuint o, GLsizei m, GLsizei* l, GLchar* t) { glGetProgramInfoLog(o, m, l, t); });
}

void fnGetShaderInfoLog(Runtime& rt) {
    objectText(rt, [](GLuint o, GLsizei m, GLsizei* l, GLchar* t) { glGetShaderInfoLog(o, m, l, t); });
}

void fnGetShaderSource(Runtime& rt) {
    objectText(rt, [](GLuint o, GLsizei m, GLsizei* l, GLchar* t) { glGetShaderSource(o, m, l, t); });
}

// (shadertype, precisiontype, range int[1], precision&): only where the driver offers the
// OpenGL ES 2.0 compatibility functions; without them nothing happens.
void fnGetShaderPrecisionFormat(Runtime& rt) {
    if (!glGetShaderPrecisionFormat) return;
    GLint range[2] = {}, precision = 0;
    describe<GLint>(rt, 2).readParam(2, range);
    describe<GLint>(rt).readParam(1, &precision);
    glGetShaderPrecisionFormat(GLenum(I(rt, 4)), GLenum(I(rt, 3)), range, &precision);
    describe<GLint>(rt, 2).writeParam(2, range);
    describe<GLint>(rt).writeParam(1, &precision);
}

// (shader, count, sources$[], lengths[])
void fnShaderSourceWithLengths(Runtime& rt) { shaderSource(rt, GLuint(I(rt, 4)), I(rt, 3), 2, 1); }
// (shader, count, sources$[])
void fnShaderSource(Runtime& rt) { shaderSource(rt, GLuint(I(rt, 3)), I(rt, 2), 1, 0); }

}  // namespace gles

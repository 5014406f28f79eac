// The OpenGL ES forms for GL object names, buffer data, attribute pointers and drawing with
// element indices.
#include "libraries/gleslibrary/glesarrayfunctions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gles {

// ---- object names: (n, names int[1]) ----

bool takeNames(Runtime& rt, std::vector<GLuint>& names, bool readFromProgram) {
    int k = std::min(I(rt, 2), arrayLength(rt, 1));
    if (k < 1 || !allocate(rt, names, k)) return false;
    if (readFromProgram) describe<GLuint>(rt, k).readParam(1, names.data());
    return true;
}

void giveNames(Runtime& rt, const std::vector<GLuint>& names) {
    describe<GLuint>(rt, int(names.size())).writeParam(1, names.data());
}

namespace {

template <typename Gen>
void generateNames(Runtime& rt, Gen gen) {
    std::vector<GLuint> names;
    if (!takeNames(rt, names, false)) return;
    gen(GLsizei(names.size()), names.data());
    giveNames(rt, names);
}

template <typename Delete>
void deleteNames(Runtime& rt, Delete del) {
    std::vector<GLuint> names;
    if (takeNames(rt, names, true)) del(GLsizei(names.size()), names.data());
}

}  // namespace

void fnGenBuffers(Runtime& rt) {
    generateNames(rt, [](GLsizei k, GLuint* names) { glGenBuffers(k, names); });
}
void fnDeleteBuffers(Runtime& rt) {
    deleteNames(rt, [](GLsizei k, const GLuint* names) { glDeleteBuffers(k, names); });
}
void fnGenFramebuffers(Runtime& rt) {
    generateNames(rt, [](GLsizei k, GLuint* names) { glGenFramebuffers(k, names); });
}
void fnDeleteFramebuffers(Runtime& rt) {
    deleteNames(rt, [](GLsizei k, const GLuint* names) { glDeleteFramebuffers(k, names); });
}
void fnGenRenderbuffers(Runtime& rt) {
    generateNames(rt, [](GLsizei k, GLuint* names) { glGenRenderbuffers(k, names); });
}
void fnDeleteRenderbuffers(Runtime& rt) {
    deleteNames(rt, [](GLsizei k, const GLuint* names) { glDeleteRenderbuffers(k, names); });
}

// ---- buffer data ----

namespace {

// Copies the data parameter's 32-bit elements, laid out as the program holds them, and hands
// upload(bytes, data) min(size, 4 x elements) bytes of them; below 1 byte GL is not called.
template <typename T, int Dims, typename Upload>
void bufferData(Runtime& rt, int dataIndex, int size, Upload upload) {
    int64_t outer = arrayLength(rt, dataIndex);
    // An inner size exists only behind an outer element.
    int64_t inner = Dims == 2 && outer > 0 ? rt.getArrayDimension(dataIndex, 1) : 1;
    int64_t elements = outer * inner;
    int64_t bytes = std::min<int64_t>(size, 4 * elements);
    if (bytes < 1) return;
    std::vector<T> data;
    if (!allocate(rt, data, elements)) return;
    if constexpr (Dims == 2)
        describe<T>(rt, outer, inner).readParam(dataIndex, data.data());
    else
        describe<T>(rt, outer).readParam(dataIndex, data.data());
    upload(GLsizeiptr(bytes), data.data());
}

// glbufferdata (target, size, data, usage)
template <typename T, int Dims>
void bufferDataCall(Runtime& rt) {
    GLenum target = I(rt, 4), usage = I(rt, 1);
    bufferData<T, Dims>(rt, 2, I(rt, 3), [&](GLsizeiptr bytes, const T* data) {
        glBufferData(target, bytes, data, usage);
    });
}

// glbuffersubdata (target, offset, size, data)
template <typename T, int Dims>
void bufferSubDataCall(Runtime& rt) {
    GLenum target = I(rt, 4);
    GLintptr offset = I(rt, 3);
    bufferData<T, Dims>(rt, 1, I(rt, 2), [&](GLsizeiptr bytes, const T* data) {
        glBufferSubData(target, offset, bytes, data);
    });
}

}  // namespace

void fnBufferDataReal2(Runtime& rt) { bufferDataCall<GLfloat, 2>(rt); }
void fnBufferDataReal1(Runtime& rt) { bufferDataCall<GLfloat, 1>(rt); }
void fnBufferDataInt1(Runtime& rt) { bufferDataCall<GLint, 1>(rt); }
void fnBufferSubDataReal2(Runtime& rt) { bufferSubDataCall<GLfloat, 2>(rt); }
void fnBufferSubDataReal1(Runtime& rt) { bufferSubDataCall<GLfloat, 1>(rt); }
void fnBufferSubDataInt1(Runtime& rt) { bufferSubDataCall<GLint, 1>(rt); }

// ---- vertex attributes and element indices ----

// The offset is a byte offset into the bound array buffer: there are no client-side arrays.
void fnVertexAttribPointer(Runtime& rt) {
    const void* offset = reinterpret_cast<const void*>(uintptr_t(uint32_t(I(rt, 1))));
    glVertexAttribPointer(GLuint(I(rt, 6)), I(rt, 5), GLenum(I(rt, 4)), B(rt, 3), I(rt, 2), offset);
}

namespace {

// The core profile reads indices only from an element buffer: the narrowed indices go into
// one made for the call, and the program's own element buffer is bound again afterwards.
template <typename Index>
void drawIndices(Runtime& rt, GLenum mode, GLenum type, int k) {
    std::vector<GLint> read;
    std::vector<Index> indices;
    if (!allocate(rt, read, k) || !allocate(rt, indices, k)) return;
    describe<GLint>(rt, k).readParam(1, read.data());
    for (size_t j = 0; j < read.size(); ++j) indices[j] = Index(read[j]);
    GLint programBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &programBuffer);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(Index)), indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(mode, k, type, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(programBuffer));
    glDeleteBuffers(1, &buffer);
}

}  // namespace

// gldrawelements (mode, count, type, indices int[1]): byte and short indices only; any other
// type draws nothing.
void fnDrawElements(Runtime& rt) {
    GLenum mode = I(rt, 4), type = I(rt, 2);
    int k = std::min(I(rt, 3), arrayLength(rt, 1));
    if ((type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT) || k < 1) return;
    if (type == GL_UNSIGNED_BYTE)
        drawIndices<GLubyte>(rt, mode, type, k);
    else
        drawIndices<GLushort>(rt, mode, type, k);
}

}  // namespace gles

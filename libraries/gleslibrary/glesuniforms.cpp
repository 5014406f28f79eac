// The OpenGL ES functions that hand GL arrays of values: uniform vectors and matrices, vertex
// attributes and texture parameters.
#include "libraries/gleslibrary/glesarrayfunctions.h"

#include <cstdint>
#include <vector>

namespace gles {

namespace {

// count x components values read from the value parameter: a variable gives the first value,
// a one-dimensional array count x components in a row, a two-dimensional one count rows of
// components.
template <typename T, typename Call>
void uniformValues(Runtime& rt, int components, int dims, Call call) {
    GLint location = I(rt, 3);
    int count = I(rt, 2);
    if (count <= 0) return;
    std::vector<T> values;
    if (!allocate(rt, values, int64_t(count) * components)) return;
    if (dims == 0)
        describe<T>(rt).readParam(1, values.data());
    else if (dims == 1)
        describe<T>(rt, count * components).readParam(1, values.data());
    else
        describe<T>(rt, count, components).readParam(1, values.data());
    call(location, count, values.data());
}

}  // namespace

void uniformFloats(Runtime& rt, int n, int dims) {
    uniformValues<GLfloat>(rt, n, dims, [n](GLint location, GLsizei count, const GLfloat* v) {
        switch (n) {
        case 1: glUniform1fv(location, count, v); break;
        case 2: glUniform2fv(location, count, v); break;
        case 3: glUniform3fv(location, count, v); break;
        default: glUniform4fv(location, count, v); break;
        }
    });
}

void uniformInts(Runtime& rt, int n, int dims) {
    uniformValues<GLint>(rt, n, dims, [n](GLint location, GLsizei count, const GLint* v) {
        switch (n) {
        case 1: glUniform1iv(location, count, v); break;
        case 2: glUniform2iv(location, count, v); break;
        case 3: glUniform3iv(location, count, v); break;
        default: glUniform4iv(location, count, v); break;
        }
    });
}

// (location, count, transpose, value): count n x n matrices, from an array of count x n x n
// values, of count x n rows of n, or of count n by n matrices.
void uniformMatrix(Runtime& rt, int n, int dims) {
    GLint location = I(rt, 4);
    int count = I(rt, 3);
    GLboolean transpose = B(rt, 2);
    if (count <= 0) return;
    std::vector<GLfloat> values;
    if (!allocate(rt, values, int64_t(count) * n * n)) return;
    if (dims == 1)
        describe<GLfloat>(rt, count * n * n).readParam(1, values.data());
    else if (dims == 2)
        describe<GLfloat>(rt, count * n, n).readParam(1, values.data());
    else
        describe<GLfloat>(rt, count, n, n).readParam(1, values.data());
    switch (n) {
    case 2: glUniformMatrix2fv(location, count, transpose, values.data()); break;
    case 3: glUniformMatrix3fv(location, count, transpose, values.data()); break;
    default: glUniformMatrix4fv(location, count, transpose, values.data()); break;
    }
}

// (index, values[]): n values, 0 where the array is shorter.
void vertexAttribFloats(Runtime& rt, int n) {
    GLfloat values[4] = {};
    describe<GLfloat>(rt, n).readParam(1, values);
    GLuint index = I(rt, 2);
    switch (n) {
    case 1: glVertexAttrib1fv(index, values); break;
    case 2: glVertexAttrib2fv(index, values); break;
    case 3: glVertexAttrib3fv(index, values); break;
    default: glVertexAttrib4fv(index, values); break;
    }
}

// (target, pname, params[]): up to 16 values.
void fnTexParameterfv(Runtime& rt) {
    GLfloat params[16] = {};
    describe<GLfloat>(rt, 16).readParam(1, params);
    glTexParameterfv(I(rt, 3), I(rt, 2), params);
}

void fnTexParameteriv(Runtime& rt) {
    GLint params[16] = {};
    describe<GLint>(rt, 16).readParam(1, params);
    glTexParameteriv(I(rt, 3), I(rt, 2), params);
}

}  // namespace gles

// The callbacks of the OpenGL ES forms that pass arrays, variables by reference, texture
// handles and the 2D shader's program, by the file that defines them. The registration
// table in gleslibrary2.cpp puts them in order.
#pragma once

#include "libraries/gleslibrary/glesmarshal.h"

#include <vector>

namespace gles {

// The array state queries and the attached shaders do nothing for a longer array.
constexpr int maxQueryElements = 1024;

// ---- gleslibrary2.cpp: the shader program and texture handles ----
void fnDefaultShaderProgram(Runtime& rt);
void fnBindTexture(Runtime& rt);
void fnGenTextures(Runtime& rt);
void fnDeleteTextures(Runtime& rt);

// ---- glesbuffers.cpp: object names, buffer data, vertex attributes and element indices ----
// The (n, names int[1]) shape: the first min(n, array length) elements, read from the program
// when asked; false, with nothing to do, when there are none or they cannot be had.
bool takeNames(Runtime& rt, std::vector<GLuint>& names, bool readFromProgram);
// Writes them back into the array's first elements.
void giveNames(Runtime& rt, const std::vector<GLuint>& names);
void fnGenBuffers(Runtime& rt);
void fnDeleteBuffers(Runtime& rt);
void fnGenFramebuffers(Runtime& rt);
void fnDeleteFramebuffers(Runtime& rt);
void fnGenRenderbuffers(Runtime& rt);
void fnDeleteRenderbuffers(Runtime& rt);
void fnBufferDataReal2(Runtime& rt);
void fnBufferDataReal1(Runtime& rt);
void fnBufferDataInt1(Runtime& rt);
void fnBufferSubDataReal2(Runtime& rt);
void fnBufferSubDataReal1(Runtime& rt);
void fnBufferSubDataInt1(Runtime& rt);
void fnVertexAttribPointer(Runtime& rt);
void fnDrawElements(Runtime& rt);

// ---- glesqueries.cpp: state and object queries ----
void fnGetBooleanvRef(Runtime& rt);
void fnGetBooleanvArray(Runtime& rt);
void fnGetFloatvRef(Runtime& rt);
void fnGetFloatvArray(Runtime& rt);
void fnGetIntegervRef(Runtime& rt);
void fnGetIntegervArray(Runtime& rt);
void fnGetBufferParameteriv(Runtime& rt);
void fnGetFramebufferAttachmentParameteriv(Runtime& rt);
void fnGetProgramiv(Runtime& rt);
void fnGetRenderbufferParameteriv(Runtime& rt);
void fnGetShaderiv(Runtime& rt);
void fnGetTexParameterfv(Runtime& rt);
void fnGetTexParameteriv(Runtime& rt);
void fnGetUniformfvRef(Runtime& rt);
void fnGetUniformfv1(Runtime& rt);
void fnGetUniformfv2(Runtime& rt);
void fnGetUniformivRef(Runtime& rt);
void fnGetUniformiv1(Runtime& rt);
void fnGetUniformiv2(Runtime& rt);
void fnGetVertexAttribfvRef(Runtime& rt);
void fnGetVertexAttribfv1(Runtime& rt);
void fnGetVertexAttribivRef(Runtime& rt);
void fnGetVertexAttribiv1(Runtime& rt);
void fnGetString(Runtime& rt);

// ---- glesshaders.cpp: shader sources, logs, active variables and attached shaders ----
void fnGetActiveAttrib(Runtime& rt);
void fnGetActiveUniform(Runtime& rt);
void fnGetAttachedShaders(Runtime& rt);
void fnGetProgramInfoLog(Runtime& rt);
void fnGetShaderInfoLog(Runtime& rt);
void fnGetShaderSource(Runtime& rt);
void fnGetShaderPrecisionFormat(Runtime& rt);
void fnShaderSourceWithLengths(Runtime& rt);
void fnShaderSource(Runtime& rt);

// ---- glesuniforms.cpp: uniform vectors and matrices, vertex attributes, texture parameters ----
// A by-reference value (dims 0) or an array of dims dimensions, n components an element.
void uniformFloats(Runtime& rt, int n, int dims);
void uniformInts(Runtime& rt, int n, int dims);
void uniformMatrix(Runtime& rt, int n, int dims);
void vertexAttribFloats(Runtime& rt, int n);
template <int N, int Dims>
void fnUniformfv(Runtime& rt) { uniformFloats(rt, N, Dims); }
template <int N, int Dims>
void fnUniformiv(Runtime& rt) { uniformInts(rt, N, Dims); }
template <int N, int Dims>
void fnUniformMatrixfv(Runtime& rt) { uniformMatrix(rt, N, Dims); }
template <int N>
void fnVertexAttribfv(Runtime& rt) { vertexAttribFloats(rt, N); }
void fnTexParameterfv(Runtime& rt);
void fnTexParameteriv(Runtime& rt);

// ---- glespixels.cpp: pixel rectangles to and from arrays ----
void fnReadPixels1(Runtime& rt);
void fnReadPixels2(Runtime& rt);
void fnTexImage2D1(Runtime& rt);
void fnTexImage2D2(Runtime& rt);
void fnTexSubImage2D1(Runtime& rt);
void fnTexSubImage2D2(Runtime& rt);

}  // namespace gles

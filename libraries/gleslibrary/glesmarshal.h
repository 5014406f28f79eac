// What the OpenGL ES library's callbacks share: reading arguments, describing a C buffer to
// the runtime for a copy to or from a parameter, and buffers made for one call.
#pragma once

#include "libraries/localplugin.h"

#include <GL/glew.h>

#include <cstdint>
#include <new>
#include <vector>

namespace gles {

using Runtime = IDLL_Vornic_Runtime;

// Arguments by their index, counted from the last parameter.
inline int I(Runtime& rt, int index) { return rt.getIntParam(index); }
inline float F(Runtime& rt, int index) { return rt.getRealParam(index); }
inline const char* S(Runtime& rt, int index) { return rt.getStringParam(index); }
// Any non-zero integer is GL's true.
inline GLboolean B(Runtime& rt, int index) { return rt.getIntParam(index) != 0 ? GL_TRUE : GL_FALSE; }
inline int truthOf(GLboolean value) { return truth(value != GL_FALSE); }

// Elements of an array parameter's outermost dimension.
inline int arrayLength(Runtime& rt, int index) { return rt.getArrayDimension(index, 0); }

template <typename T>
constexpr int cTypeOf();
template <>
constexpr int cTypeOf<GLint>() { return DLL_CTYPE_INT; }
template <>
constexpr int cTypeOf<GLuint>() { return DLL_CTYPE_INT; }
template <>
constexpr int cTypeOf<GLfloat>() { return DLL_CTYPE_FLOAT; }

// Describes C data of element type T for the next copies: with no sizes, one value passed by
// reference; otherwise an array of these sizes, outermost first.
template <typename T, typename... Sizes>
Runtime& describe(Runtime& rt, Sizes... sizes) {
    rt.beginCType(cTypeOf<T>());
    if constexpr (sizeof...(sizes) == 0)
        rt.setCPointer();
    else
        rt.setCArrayDims(int(sizeof...(sizes)), int(sizes)...);
    return rt;
}

// A call's buffers are refused beyond this: more than the data memory's 100,000,000 words
// can hold, so only a count that no program array backs reaches it.
constexpr int64_t maxCallBufferBytes = int64_t(1) << 30;

// A zeroed buffer of n elements for one call. False, with the function error raised, when
// it cannot be had; the callback then returns at once.
template <typename T>
bool allocate(Runtime& rt, std::vector<T>& buffer, int64_t n) {
    if (n < 0 || n > maxCallBufferBytes / int64_t(sizeof(T))) {
        rt.functionError("Not enough memory");
        return false;
    }
    try {
        buffer.assign(size_t(n), T{});
    } catch (const std::bad_alloc&) {
        rt.functionError("Not enough memory");
        return false;
    }
    return true;
}

}  // namespace gles

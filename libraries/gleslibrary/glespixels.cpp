// The OpenGL ES pixel functions: a rectangle of pixels between a program's array and GL,
// through a buffer that covers every byte GL reads or writes for the call.
#include "libraries/gleslibrary/glesarrayfunctions.h"
#include "libraries/gleslibrary/pixeltransfer.h"

#include <cstdint>
#include <vector>

namespace gles {

namespace {

// Element size x width x height may not exceed this ...
constexpr int64_t maxPixelBytes = 4194304;
// ... nor may the bytes GL touches, every row padded, and past the skipped rows and pixels.
constexpr int64_t maxTransferBytes = 16777216;

// One direction of transfer: its pixel storage state, and the pixel buffer binding that would
// make GL take the client buffer for an offset.
struct Direction {
    bool toGL;
    GLenum alignment, rowLength, skipPixels, skipRows, bufferTarget, bufferBinding;
};
const Direction packing{false, GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS,
                        GL_PACK_SKIP_ROWS, GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING};
const Direction unpacking{true, GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS,
                          GL_UNPACK_SKIP_ROWS, GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING};

PixelStorage storageOf(const Direction& d) {
    PixelStorage s;
    glGetIntegerv(d.alignment, &s.alignment);
    glGetIntegerv(d.rowLength, &s.rowLength);
    glGetIntegerv(d.skipPixels, &s.skipPixels);
    glGetIntegerv(d.skipRows, &s.skipRows);
    return s;
}

// Bytes an element: 1 for unsigned bytes, 2 for the packed 16-bit types, 0 for any other type.
int elementSizeOf(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE: return 1;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_5_6_5: return 2;
    default: return 0;
    }
}

// The checks, the buffer and the copies of one transfer. The pixels parameter (index 1) maps
// onto the start of the buffer: element for element in one dimension, width rows of height
// elements in two. call(buffer) runs with no pixel buffer bound for the direction.
template <typename Call>
void transfer(Runtime& rt, int width, int height, GLenum format, GLenum type, int dims,
              const Direction& direction, Call call) {
    if (width <= 0) return rt.functionError("Width must be > 0");
    if (height <= 0) return rt.functionError("Height must be > 0");
    int elementSize = elementSizeOf(type);
    if (elementSize == 0) return rt.functionError("Invalid data type specified");
    if (int64_t(elementSize) * width * height > maxPixelBytes) return rt.functionError("Width and height are too big");
    int64_t bytes = pixelTransferBytes(int(format), int(type), width, height, storageOf(direction));
    if (bytes > maxTransferBytes) return rt.functionError("Width and height are too big");
    std::vector<uint8_t> buffer;
    if (!allocate(rt, buffer, bytes)) return;

    rt.beginCType(elementSize == 1 ? DLL_CTYPE_BYTE : DLL_CTYPE_SHORT);
    if (dims == 1)
        rt.setCArrayDims(1, int(bytes / elementSize));
    else
        rt.setCArrayDims(2, width, height);
    if (direction.toGL) rt.readParam(1, buffer.data());
    GLint bound = 0;
    glGetIntegerv(direction.bufferBinding, &bound);
    glBindBuffer(direction.bufferTarget, 0);
    call(buffer.data());
    glBindBuffer(direction.bufferTarget, GLuint(bound));
    if (!direction.toGL) rt.writeParam(1, buffer.data());
}

// (x, y, width, height, format, type, pixels)
void readPixels(Runtime& rt, int dims) {
    GLint x = I(rt, 7), y = I(rt, 6);
    GLsizei width = I(rt, 5), height = I(rt, 4);
    GLenum format = I(rt, 3), type = I(rt, 2);
    transfer(rt, width, height, format, type, dims, packing,
             [&](void* pixels) { glReadPixels(x, y, width, height, format, type, pixels); });
}

// (target, level, internalformat, width, height, border, format, type, pixels)
void texImage2D(Runtime& rt, int dims) {
    GLenum target = I(rt, 9), format = I(rt, 3), type = I(rt, 2);
    GLint level = I(rt, 8), internalFormat = I(rt, 7), border = I(rt, 4);
    GLsizei width = I(rt, 6), height = I(rt, 5);
    transfer(rt, width, height, format, type, dims, unpacking, [&](void* pixels) {
        glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    });
}

// (target, level, xoffset, yoffset, width, height, format, type, pixels)
void texSubImage2D(Runtime& rt, int dims) {
    GLenum target = I(rt, 9), format = I(rt, 3), type = I(rt, 2);
    GLint level = I(rt, 8), xOffset = I(rt, 7), yOffset = I(rt, 6);
    GLsizei width = I(rt, 5), height = I(rt, 4);
    transfer(rt, width, height, format, type, dims, unpacking, [&](void* pixels) {
        glTexSubImage2D(target, level, xOffset, yOffset, width, height, format, type, pixels);
    });
}

}  // namespace

void fnReadPixels1(Runtime& rt) { readPixels(rt, 1); }
void fnReadPixels2(Runtime& rt) { readPixels(rt, 2); }
void fnTexImage2D1(Runtime& rt) { texImage2D(rt, 1); }
void fnTexImage2D2(Runtime& rt) { texImage2D(rt, 2); }
void fnTexSubImage2D1(Runtime& rt) { texSubImage2D(rt, 1); }
void fnTexSubImage2D2(Runtime& rt) { texSubImage2D(rt, 2); }

}  // namespace gles

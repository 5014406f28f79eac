// The client-memory size of a pixel transfer, by GL's own row rule.
#include "libraries/gleslibrary/pixeltransfer.h"

#include <GL/glew.h>

#include <algorithm>

int pixelComponents(int format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_RED:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_STENCIL:
        return 1;
    case GL_LUMINANCE_ALPHA:
    case GL_RG:
        return 2;
    case GL_RGB:
        return 3;
    default:
        return 4;
    }
}

int64_t pixelTransferBytes(int format, int type, int width, int height, const PixelStorage& storage) {
    // A packed type holds a whole pixel in one 2-byte element.
    const int64_t elementSize = type == GL_UNSIGNED_BYTE ? 1 : 2;
    const int64_t elementsPerPixel = type == GL_UNSIGNED_BYTE ? pixelComponents(format) : 1;
    const int64_t pixelBytes = elementSize * elementsPerPixel;
    const int64_t alignment = std::max(storage.alignment, 1);
    const int64_t pixelsPerRow = storage.rowLength > 0 ? storage.rowLength : width;
    int64_t rowBytes = pixelBytes * pixelsPerRow;
    if (elementSize < alignment) rowBytes = (rowBytes + alignment - 1) / alignment * alignment;
    const int64_t skipRows = std::max(storage.skipRows, 0);
    const int64_t skipPixels = std::max(storage.skipPixels, 0);
    // The last row reaches as far as its skipped and transferred pixels, and at least its padding.
    const int64_t lastRow = std::max(rowBytes, (skipPixels + width) * pixelBytes);
    return (skipRows + height - 1) * rowBytes + lastRow;
}

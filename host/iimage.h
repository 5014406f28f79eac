// Decoded pixels: width, height and one of three pixel formats, rows packed, first row first.
#pragma once

enum ImageFormat : int {
    IMAGE_FORMAT_RGBA = 0,  // red, green, blue, alpha
    IMAGE_FORMAT_RGB = 1,   // red, green, blue
    IMAGE_FORMAT_GREY = 2,  // luminance only, always one byte
};

// 4, 3 or 1 for the formats above; 0 for anything else.
inline int imageBytesPerPixel(int format) {
    switch (format) {
    case IMAGE_FORMAT_RGBA: return 4;
    case IMAGE_FORMAT_RGB: return 3;
    case IMAGE_FORMAT_GREY: return 1;
    default: return 0;
    }
}

class IImage {
public:
    virtual ~IImage() = default;
    virtual const unsigned char* pixels() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int format() const = 0;
};

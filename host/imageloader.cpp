// Picks the image decoder by file extension.
#include "host/imageloader.h"

#include "base/debuglog.h"

std::unique_ptr<IImage> loadImage(std::istream& stream, const std::string& fileName, bool flip) {
    // rfind takes the last dot, so "map.v2.PNG" gives the extension "PNG".
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        debugOutput("File has no extension. Cannot determine type. Filename: " + fileName);
        return nullptr;
    }
    std::string extension = fileName.substr(dot + 1);
    // Only ASCII letters are lowered, so "JPEG" and "Jpeg" both match "jpeg" below.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (extension == "png") return loadPngImage(stream, flip);
    if (extension == "jpg" || extension == "jpeg") return loadJpegImage(stream, flip);
    // Any other extension is refused here, including the empty one after a trailing dot.
    debugOutput("Unrecognised file extension. Not loading image. Filename: " + fileName);
    return nullptr;
}

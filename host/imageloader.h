// PNG and JPEG decoding into images. Every failure gives null (and at most a debug line).
// With flip set the file's last row comes first in memory. The stream must not throw.
#pragma once

#include "host/iimage.h"

#include <istream>
#include <memory>
#include <string>

// Chooses the decoder by the file name's extension: png, jpg or jpeg in any letter case.
std::unique_ptr<IImage> loadImage(std::istream& stream, const std::string& fileName, bool flip);

// RGBA, RGB or grey; transparency chunks become alpha (a grey one makes RGBA); grey with
// alpha is refused.
std::unique_ptr<IImage> loadPngImage(std::istream& stream, bool flip);

// Grey or RGB. A stream that ends early gives the part decoded so far.
std::unique_ptr<IImage> loadJpegImage(std::istream& stream, bool flip);

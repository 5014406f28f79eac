// Reshaping decoded images for textures: colour keys, blank-frame detection, power-of-two
// sizes and frame strips. Operations that take the image by value consume it.
#pragma once

#include "host/iimage.h"

#include <memory>
#include <vector>

// RGB and RGBA become RGBA: pixels whose red | green << 8 | blue << 16 equals keyColour turn
// transparent black, the others keep their colour (and their alpha, else 255). Grey images
// come back unchanged.
std::unique_ptr<IImage> imageApplyColourKey(std::unique_ptr<IImage> image, int keyColour);

// True for an RGBA image whose every alpha byte is 0 (or that has no pixels).
bool imageAlphaAllZero(const IImage& image);

// Each side goes to the nearer power of two (ties to the larger), nearest-neighbour sampled;
// an image whose sides already are powers of two comes back as it is.
std::unique_ptr<IImage> imageResizePowerOfTwo(std::unique_ptr<IImage> image);

// Frames cut left to right, then top down; frames reaching past an edge are dropped. A frame
// side below 1 makes square frames of the image's smaller side.
std::vector<std::unique_ptr<IImage>> imageSplitTiles(const IImage& image, int frameWidth,
                                                     int frameHeight);

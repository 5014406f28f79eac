// The built-in character set: an 8 by 8 pixel font drawn for this system, doubled into the
// 16 by 16 cells of a 256 by 256 glyph sheet in which cell c holds Latin-1 character c.
#pragma once

#include <vector>

constexpr int charsetCellSize = 16;
constexpr int charsetSheetSide = 16 * charsetCellSize;

// RGBA rows, top row first: white ink on transparent black.
std::vector<unsigned char> drawCharsetSheet();

// A tile map: a grid of cells, each showing one of the map's textures, that can repeat
// without end in either direction. Only the cells that can reach the screen are built.
#pragma once

#include <cstdint>

#include "host/openglspritebase.h"

class OpenGLTilemap : public OpenGLSpriteBase {
public:
    // A frame builds at most this many cells: a map shrunk further, or seen from further
    // away, shows nothing rather than stall the window.
    static constexpr double maxVisibleCells = 1048576;

    int tilesX = 0, tilesY = 0;
    // Row by row: entry x + tilesX * y is the cell at column x, row y; each indexes textures.
    std::vector<int> tiles;
    bool xRepeat = true, yRepeat = true;

    // Cells x0 to x1 - 1 of rows y0 to y1 - 1; none when either side is empty.
    struct CellRange {
        int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };

    OpenGLTilemap();

    // Common fields, and the grid when the source is a tile map too.
    void copyFrom(const OpenGLSpriteBase& source) override;
    int type() const override { return SPR_TILEMAP; }
    void buildGeometry(SpriteGeometry& geometry, const glm::mat4& transform) const override;
    int flipWidth() const override { return tilesX; }
    int flipHeight() const override { return tilesY; }

    // The list is kept when either size is above 0; cells it does not reach stay empty.
    void setTiles(int tilesX, int tilesY, std::vector<int> tiles);
    // The cells under the screen's corners when drawn with the transform (one unit a cell),
    // clamped to the map where it does not repeat; empty when the corners are not finite or
    // the range holds more than maxVisibleCells.
    CellRange visibleCells(const glm::mat4& transform) const;
};

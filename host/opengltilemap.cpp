// The tile map's grid and its visible cells.
#include "host/opengltilemap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include <glm/glm.hpp>

OpenGLTilemap::OpenGLTilemap() {
    xCentre = yCentre = 0;
    // solid is handed to every quad that buildGeometry adds.
    solid = true;
}

void OpenGLTilemap::copyFrom(const OpenGLSpriteBase& source) {
    OpenGLSpriteBase::copyFrom(source);
    // For a source that is not a tile map, dynamic_cast gives null, so only the common fields are
    // copied.
    if (auto* map = dynamic_cast<const OpenGLTilemap*>(&source))
        setTiles(map->tilesX, map->tilesY, map->tiles);
}

void OpenGLTilemap::setTiles(int columns, int rows, std::vector<int> entries) {
    tilesX = columns;
    tilesY = rows;
    // The list is dropped only when both sizes are 0 or below. Otherwise it is kept whatever its
    // length, and buildGeometry skips the cells it does not reach.
    if (columns > 0 || rows > 0)
        tiles = std::move(entries);
    else
        tiles.clear();
}

namespace {

// A whole tile coordinate inside the int range.
int64_t clampToInt(double value) {
    // Clamping first keeps the integer conversion of huge values defined.
    return int64_t(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// The remainder taken non-negative, so repeating maps wrap in both directions.
int64_t wrap(int64_t value, int64_t count) {
    // In C++ the first remainder can be negative. For example, wrap(-1, 5) gives (-1 + 5) % 5 = 4.
    return (value % count + count) % count;
}

}  // namespace

OpenGLTilemap::CellRange OpenGLTilemap::visibleCells(const glm::mat4& transform) const {
    // In double: a tiny scale or a far camera sends the corners far beyond a float's integers.
    glm::dmat4 toTiles = glm::inverse(glm::dmat4(transform));
    const double cornersX[4] = {-1, 1, 1, -1}, cornersY[4] = {-1, -1, 1, 1};
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        glm::dvec4 corner = toTiles * glm::dvec4(cornersX[k], cornersY[k], 0, 1);
        // A transform that cannot be inverted gives non-finite corners, and then no cells.
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
            return {};
        // floor and ceil take in partly visible cells. Corners at x 2.3 and 7.6 give cells 2 to 7,
        // because x1 = 8 is exclusive.
        minX = std::min(minX, std::floor(corner.x));
        maxX = std::max(maxX, std::ceil(corner.x));
        minY = std::min(minY, std::floor(corner.y));
        maxY = std::max(maxY, std::ceil(corner.y));
    }
    CellRange range{clampToInt(minX), clampToInt(maxX), clampToInt(minY), clampToInt(maxY)};
    if (!xRepeat) {
        range.x0 = std::max<int64_t>(range.x0, 0);
        range.x1 = std::min<int64_t>(range.x1, tilesX);
    }
    if (!yRepeat) {
        range.y0 = std::max<int64_t>(range.y0, 0);
        range.y1 = std::min<int64_t>(range.y1, tilesY);
    }
    // The product is taken in double so that two huge int64 widths cannot overflow.
    double cells = double(range.x1 - range.x0) * double(range.y1 - range.y0);
    if (range.empty() || cells > maxVisibleCells)
        return {};
    return range;
}

void OpenGLTilemap::buildGeometry(SpriteGeometry& geometry, const glm::mat4& transform) const {
    if (textures.empty() || tilesX <= 0 || tilesY <= 0 || xSize == 0 || ySize == 0 || scale == 0)
        return;
    CellRange range = visibleCells(transform);
    for (int64_t y = range.y0; y < range.y1; ++y) {
        // A repeating map wraps the row. A map that does not repeat was already clamped, so the
        // wrap leaves it unchanged.
        size_t rowStart = size_t(wrap(y, tilesY)) * size_t(tilesX);
        for (int64_t x = range.x0; x < range.x1; ++x) {
            size_t cell = rowStart + size_t(wrap(x, tilesX));
            if (cell >= tiles.size())
                continue;
            int entry = tiles[cell];
            // A negative entry or one past the texture list leaves the cell empty. Quads use the
            // unwrapped x and y, so each repeat lands in its own place.
            if (entry < 0 || size_t(entry) >= textures.size())
                continue;
            geometry.addQuad(float(x), float(y), textures[size_t(entry)], solid, colour);
        }
    }
}

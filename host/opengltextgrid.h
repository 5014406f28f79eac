// The text screen: a grid of character cells, each with a colour and a font, with a cursor,
// wrapping and upward scrolling, drawn as textured quads cut from a glyph sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/haserrorstate.h"

class Basic2DShader;
class ITextureLookup;

class OpenGLTextGrid : public HasErrorState {
public:
    static constexpr unsigned char blank = 32;          // codes up to this one are never drawn
    static constexpr uint32_t startColour = 0xFFFFDCDC;  // r 220, g 220, b 255, a 255

    std::shared_ptr<Basic2DShader> shader;
    unsigned int positionBuffer = 0, texCoordBuffer = 0, colourBuffer = 0;  // 0 when not created
    int defaultFont;
    int sheetRows, sheetColumns;   // glyph cells in a font texture
    int rows = 0, columns = 0;

    // Row-major, cell (x, y) at y * columns + x.
    std::vector<unsigned char> chars;
    std::vector<uint32_t> colours;   // colour words: red in the low byte, alpha in the high
    std::vector<int> fonts;          // texture handles

    int cursorX = 0, cursorY = 0;
    uint32_t colour = startColour;   // given to every cell written
    int font;                        // given to every cell written
    bool showCursor = false;         // kept for the text library; drawing does not read it
    bool scroll = true;              // running off the last row scrolls the grid up

    std::shared_ptr<ITextureLookup> textures;

    OpenGLTextGrid(std::shared_ptr<Basic2DShader> shader, std::shared_ptr<ITextureLookup> textures,
                   int defaultFont, int rows, int columns, int sheetRows, int sheetColumns,
                   bool createBuffersNow);
    ~OpenGLTextGrid() override;
    OpenGLTextGrid(const OpenGLTextGrid&) = delete;
    OpenGLTextGrid& operator=(const OpenGLTextGrid&) = delete;

    // In the output window's context: made when a window opens, deleted before it closes.
    void createBuffers();
    void freeBuffers();

    // New empty cells of the new size, cursor at the top left; nothing old is kept.
    void resize(int rows, int columns);
    void clear();
    void clearLine();
    // Clamped to the grid; only characters change.
    void clearRegion(int x1, int y1, int x2, int y2);
    void scrollUp();
    // Bytes are stored as they are: line breaks are the text library's business.
    void write(const std::string& text);
    // One draw call per font in use, fonts in ascending handle order.
    void render();

    static uint32_t packColour(int r, int g, int b, int a);

private:
    std::vector<float> positionData, texCoordData, colourData;  // reused between frames
};

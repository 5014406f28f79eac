// The text screen: cell writing, clearing and scrolling, and drawing the cells through the 2D
// shader.
#include "host/opengltextgrid.h"

#include <GL/glew.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <set>
#include <utility>

#include "host/basic2dshader.h"
#include "host/itexturelookup.h"

OpenGLTextGrid::OpenGLTextGrid(std::shared_ptr<Basic2DShader> shader,
                               std::shared_ptr<ITextureLookup> textures, int defaultFont, int rows,
                               int columns, int sheetRows, int sheetColumns, bool createBuffersNow)
    : shader(std::move(shader)),
      defaultFont(defaultFont),
      sheetRows(sheetRows),
      sheetColumns(sheetColumns),
      font(defaultFont),
      textures(std::move(textures)) {
    // resize turns negative sizes into 0 and gives every cell a blank character, colour word 0 and
    // font 0. The colour and font given to written cells start instead from startColour and
    // defaultFont.
    resize(rows, columns);
    // Buffers are only made here when a GL context is current; otherwise createBuffers is called
    // later, once the window exists.
    if (createBuffersNow)
        createBuffers();
}

OpenGLTextGrid::~OpenGLTextGrid() {
    freeBuffers();
}

// ---------------------------------------------------------------------------------------------
// GL buffers

void OpenGLTextGrid::createBuffers() {
    Basic2DShader::createVertexBuffers(positionBuffer, texCoordBuffer, colourBuffer);
}

void OpenGLTextGrid::freeBuffers() {
    Basic2DShader::freeVertexBuffers(positionBuffer, texCoordBuffer, colourBuffer);
}

// ---------------------------------------------------------------------------------------------
// Cells

void OpenGLTextGrid::resize(int newRows, int newColumns) {
    rows = std::max(newRows, 0);
    columns = std::max(newColumns, 0);
    // The cell count is multiplied in size_t, so a large row count times a large column count
    // cannot overflow int before the vectors are sized. For example, 25 rows of 80 columns give
    // 2000 cells.
    size_t cells = size_t(rows) * size_t(columns);
    chars.assign(cells, blank);
    colours.assign(cells, 0);
    fonts.assign(cells, 0);
    cursorX = cursorY = 0;
}

void OpenGLTextGrid::clear() {
    // Only the characters are blanked; colours and fonts keep their values. Render skips blank
    // cells, so those values are not seen.
    std::fill(chars.begin(), chars.end(), blank);
    cursorX = cursorY = 0;
}

void OpenGLTextGrid::clearLine() {
    // A cursor row outside the grid clears nothing.
    if (cursorY < 0 || cursorY >= rows)
        return;
    std::fill_n(chars.begin() + size_t(cursorY) * columns, columns, blank);
}

void OpenGLTextGrid::clearRegion(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, columns - 1);
    y2 = std::min(y2, rows - 1);
    // Only x2 < x1 needs a check: when y2 < y1 the loop below simply runs zero times. For example,
    // with 80 columns, x1 = -5 and x2 = 200 become 0 and 79.
    if (x2 < x1)
        return;
    for (int y = y1; y <= y2; ++y)
        std::fill_n(chars.begin() + size_t(y) * columns + x1, x2 - x1 + 1, blank);
}

void OpenGLTextGrid::scrollUp() {
    if (rows > 0) {
        size_t rowCells = size_t(columns);
        size_t moved = size_t(rows - 1) * rowCells;
        // Copying from the second row's start to the grid's start moves every row up by one.
        // std::copy allows this overlap because the destination lies before the source.
        std::copy(chars.begin() + rowCells, chars.end(), chars.begin());
        std::copy(colours.begin() + rowCells, colours.end(), colours.begin());
        std::copy(fonts.begin() + rowCells, fonts.end(), fonts.begin());
        // The last row keeps the colours and fonts it had; only its characters go.
        std::fill(chars.begin() + moved, chars.end(), blank);
    }
    // The cursor follows its text up one row and stops at row 0. When write scrolls, this puts
    // cursorY back on the last row.
    cursorY = std::max(cursorY - 1, 0);
}

void OpenGLTextGrid::write(const std::string& text) {
    // An empty grid takes no text and leaves the cursor untouched.
    if (rows <= 0 || columns <= 0)
        return;
    // The cursor is a public field; whatever was put there, writing stays inside the grid.
    cursorX = std::clamp(cursorX, 0, columns - 1);
    cursorY = std::clamp(cursorY, 0, rows - 1);
    size_t pos = 0;
    while (pos < text.size()) {
        // Text is written in runs that fill at most the rest of the cursor's row. With 80 columns,
        // cursorX 75 and 12 bytes, 5 bytes go on this row and 7 on the next.
        size_t room = size_t(columns - cursorX);
        size_t k = std::min(text.size() - pos, room);
        size_t cell = size_t(cursorY) * columns + cursorX;
        for (size_t i = 0; i < k; ++i) {
            // Bytes are stored as unsigned char, so codes 128 to 255 keep their values.
            chars[cell + i] = static_cast<unsigned char>(text[pos + i]);
            colours[cell + i] = colour;
            fonts[cell + i] = font;
        }
        pos += k;
        cursorX += static_cast<int>(k);
        // k never exceeds the room left, so cursorX reaches at most columns and this wraps once.
        // When scroll is off, the cursor stays on the last row, and further text overwrites that
        // row from column 0.
        while (cursorX >= columns) {
            cursorX -= columns;
            ++cursorY;
            if (cursorY >= rows) {
                if (scroll)
                    scrollUp();
                else
                    cursorY = rows - 1;
            }
        }
    }
}

uint32_t OpenGLTextGrid::packColour(int r, int g, int b, int a) {
    // Each component is masked to its low 8 bits, so 256 becomes 0 and -1 becomes 255. For
    // example, (220, 220, 255, 255) packs to 0xFFFFDCDC, which is startColour.
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16
           | uint32_t(a & 255) << 24;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void OpenGLTextGrid::render() {
    // Nothing can be drawn without a program or with an empty grid or sheet.
    if (!shader || shader->program == 0 || rows <= 0 || columns <= 0 || sheetRows <= 0
        || sheetColumns <= 0)
        return;

    // Only fonts of visible cells are drawn. std::set orders the handles ascending, which gives
    // one draw call per font.
    std::set<int> fontsInUse;
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i] > blank)
            fontsInUse.insert(fonts[i]);

    shader->beginDrawing();

    // Cell units to the whole viewport, (0, 0) top left; texture coordinates in glyph cells.
    glm::mat4 transform = glm::translate(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 0.0f));
    // A cell corner (x, y) maps to (-1 + 2x / columns, 1 - 2y / rows). With 80 columns and 25
    // rows, (40, 0) lands at (0, 1): the top centre.
    transform = glm::scale(transform, glm::vec3(2.0f / columns, -2.0f / rows, 1.0f));
    // Glyph cell coordinates are scaled into the 0 to 1 texture range.
    glm::mat4 texTransform =
        glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / sheetColumns, 1.0f / sheetRows, 1.0f));
    glUniformMatrix4fv(shader->transformUniform, 1, GL_FALSE, glm::value_ptr(transform));
    glUniformMatrix4fv(shader->texTransformUniform, 1, GL_FALSE, glm::value_ptr(texTransform));

    // The two triangles of a cell are (0,0)(1,0)(1,1) and (0,0)(1,1)(0,1).
    static const float cornerX[6] = {0, 1, 1, 0, 1, 0};
    static const float cornerY[6] = {0, 0, 1, 0, 1, 1};
    for (int fontHandle : fontsInUse) {
        // Without a lookup, texture 0 is bound.
        glBindTexture(GL_TEXTURE_2D, textures ? textures->lookup(fontHandle) : 0);
        // The arrays are emptied for each font, so each draw holds only that font's cells.
        positionData.clear();
        texCoordData.clear();
        colourData.clear();
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                size_t cell = size_t(y) * columns + x;
                unsigned char c = chars[cell];
                if (c <= blank || fonts[cell] != fontHandle)
                    continue;
                // The glyph's cell in the sheet is found from its code. With 16 sheet columns, 'A'
                // (65) gives u = 1 and v = 4.
                float u = float(c % sheetColumns), v = float(c / sheetColumns);
                uint32_t word = colours[cell];
                // The colour word is unpacked in packColour's byte order, with each byte scaled to
                // 0 to 1.
                float r = float(word & 255) / 255.0f, g = float(word >> 8 & 255) / 255.0f,
                      b = float(word >> 16 & 255) / 255.0f, a = float(word >> 24 & 255) / 255.0f;
                for (int corner = 0; corner < 6; ++corner) {
                    positionData.push_back(float(x) + cornerX[corner]);
                    positionData.push_back(float(y) + cornerY[corner]);
                    texCoordData.push_back(u + cornerX[corner]);
                    texCoordData.push_back(v + cornerY[corner]);
                    colourData.insert(colourData.end(), {r, g, b, a});
                }
            }
        }
        Basic2DShader::uploadAttribute(positionBuffer, shader->positionAttribute, 2,
                                       positionData.data(), positionData.size());
        Basic2DShader::uploadAttribute(texCoordBuffer, shader->texCoordAttribute, 2,
                                       texCoordData.data(), texCoordData.size());
        Basic2DShader::uploadAttribute(colourBuffer, shader->colourAttribute, 4,
                                       colourData.data(), colourData.size());
        // Two position floats make one vertex, so the vertex count is the float count divided by
        // 2.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(positionData.size() / 2));
    }

    shader->endDrawing();
}

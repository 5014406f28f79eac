// The text I/O library: printing on the text screen with its cursor, colours, fonts and
// scrolling, the keyboard's queues and key states, line input, and the mouse.
#pragma once

#include "libraries/localplugin.h"

#include <memory>

class IGraphics2D;
class IKeyboard;
class IWindowDisplay;
class OpenGLTextGrid;

class TextIOLibrary : public LocalPlugin {
public:
    // The colour a program starts with: r 220, g 220, b 255.
    static constexpr int startRed = 220, startGreen = 220, startBlue = 255;
    // Each program starts with one text cell per square of this many window pixels.
    static constexpr int cellPixels = 16;
    // "resizetext" keeps each size within 1 to this.
    static constexpr int maxTextSize = 500;

    TextIOLibrary(std::shared_ptr<IGraphics2D> graphics2D, IWindowDisplay* display,
                  IKeyboard* keyboard, std::shared_ptr<OpenGLTextGrid> textGrid);
    ~TextIOLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    // The grid fits the window again, cursor hidden, start colour, scrolling on.
    bool start() override;

    std::shared_ptr<OpenGLTextGrid> textGrid() const { return grid; }

    // Cursor to the start of the next row; off the last row the grid scrolls up, or with
    // scrolling off the cursor stays on the row it had.
    static void newLine(OpenGLTextGrid& grid);

    static TextIOLibrary* instance;

    std::shared_ptr<IGraphics2D> graphics2D;
    IWindowDisplay* display;   // not owned
    IKeyboard* keyboard;       // not owned
    std::shared_ptr<OpenGLTextGrid> grid;
};

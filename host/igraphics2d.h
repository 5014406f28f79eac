// Drawing the 2D layers (sprites behind the text, the text screen, sprites in front) in their
// fixed order, and presenting the frame as the text mode says.
#pragma once

#include <functional>

// Layer bits, as BASIC programs see them.
enum DrawFlags : int {
    DRAW_TEXT = 1,
    DRAW_SPRITES_INFRONT = 2,
    DRAW_SPRITES_BEHIND = 4,
    DRAW_SPRITES = 6,
    DRAW_ALL = 7,
};

// Text modes: when a draw clears and presents the frame.
enum TextMode : int {
    TEXT_SIMPLE = 0,     // every change is presented at once
    TEXT_BUFFERED = 1,   // presented only when the program draws
    TEXT_OVERLAID = 2,   // drawn over the program's own GL output, never cleared or presented
};

class IGraphics2D {
public:
    using DrawHook = std::function<void(DrawFlags)>;

    virtual ~IGraphics2D() = default;
    // Stores the mode; does not draw.
    virtual void setMode(int mode) = 0;
    virtual int mode() = 0;
    virtual void draw(DrawFlags flags) = 0;
    // After a change of the screen's contents: draws everything in simple mode, else nothing.
    virtual void redraw() = 0;
    // Hooks run after every draw, in the order added; they cannot be removed.
    virtual void addDrawHook(DrawHook hook) = 0;
};

// The 2D layers drawn in their fixed order into the output window, the frame cleared and
// presented as the text mode says, and the hooks told after every draw.
#pragma once

#include <memory>
#include <vector>

#include "host/igraphics2d.h"

class IDisplay;
class ISpriteRenderer;
class OpenGLTextGrid;

class Graphics2DManager : public IGraphics2D {
public:
    IDisplay* display;   // not owned
    std::shared_ptr<ISpriteRenderer> spriteEngine;
    std::shared_ptr<OpenGLTextGrid> textGrid;
    int drawMode = TEXT_SIMPLE;
    std::vector<DrawHook> drawHooks;

    Graphics2DManager(IDisplay* display, std::shared_ptr<ISpriteRenderer> spriteEngine,
                      std::shared_ptr<OpenGLTextGrid> textGrid);

    void setMode(int mode) override;
    int mode() override;
    // Behind, text, in front, whatever the order of the bits; any unknown mode draws as
    // overlaid.
    void draw(DrawFlags flags) override;
    void redraw() override;
    void addDrawHook(DrawHook hook) override;
};

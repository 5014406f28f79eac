// Layer order and frame presentation for the 2D layers.
#include "host/graphics2dmanager.h"

#include <utility>

#include "host/idisplay.h"
#include "host/ispriterenderer.h"
#include "host/opengltextgrid.h"

Graphics2DManager::Graphics2DManager(IDisplay* display,
                                     std::shared_ptr<ISpriteRenderer> spriteEngine,
                                     std::shared_ptr<OpenGLTextGrid> textGrid)
    : display(display), spriteEngine(std::move(spriteEngine)), textGrid(std::move(textGrid)) {}

void Graphics2DManager::setMode(int mode) {
    drawMode = mode;
}

int Graphics2DManager::mode() {
    return drawMode;
}

void Graphics2DManager::draw(DrawFlags flags) {
    // Only the two text modes clear before drawing and present after. Other modes draw the layers
    // onto the current frame without clearing or swapping it.
    bool presents = drawMode == TEXT_SIMPLE || drawMode == TEXT_BUFFERED;
    if (presents && display)
        display->clear();
    // A layer whose renderer is missing is skipped without error.
    if ((flags & DRAW_SPRITES_BEHIND) && spriteEngine)
        spriteEngine->render(DRAW_SPRITES_BEHIND);
    if ((flags & DRAW_TEXT) && textGrid)
        textGrid->render();
    if ((flags & DRAW_SPRITES_INFRONT) && spriteEngine)
        spriteEngine->render(DRAW_SPRITES_INFRONT);
    if (presents && display)
        display->swapBuffers();
    // By index on a copy: a hook may add hooks while they run.
    for (size_t i = 0; i < drawHooks.size(); ++i) {
        DrawHook hook = drawHooks[i];
        // Hooks run after presenting and with the same flags, also in modes that do not present.
        hook(flags);
    }
}

void Graphics2DManager::redraw() {
    // Only TEXT_SIMPLE redraws here; in any other mode redraw does nothing, so the frame changes
    // only on an explicit draw.
    if (drawMode == TEXT_SIMPLE)
        draw(DRAW_ALL);
}

void Graphics2DManager::addDrawHook(DrawHook hook) {
    // Nothing removes a hook, so each one stays for the manager's life.
    drawHooks.push_back(std::move(hook));
}

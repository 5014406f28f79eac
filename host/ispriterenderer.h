// What the 2D manager asks of the sprite renderer: draw one sprite layer.
#pragma once

class ISpriteRenderer {
public:
    virtual ~ISpriteRenderer() = default;
    // layers: DRAW_SPRITES_BEHIND or DRAW_SPRITES_INFRONT.
    virtual void render(int layers) = 0;
};

// A sprite: a textured, coloured rectangle animated through its list of texture frames.
#pragma once

#include "host/openglspritebase.h"

class OpenGLSprite : public OpenGLSpriteBase {
public:
    // Frames beyond this distance from 0 are taken as garbage and start again at 0.
    static constexpr float maxFrame = 10000;

    float frame = 0;   // its integer part indexes textures
    float animSpeed = 0;   // frames per unit of time
    bool animLoop = true;   // wraps round the frames; otherwise stops on the last

    // Common fields, and the animation when the source is a sprite too.
    void copyFrom(const OpenGLSpriteBase& source) override;
    // Back into the frames: wrapped when looping, clamped when not; NaN becomes 0.
    void validateFrame() override;
    int type() const override { return SPR_SPRITE; }
    // One quad over the unit square, with the texture of the current frame.
    void buildGeometry(SpriteGeometry& geometry, const glm::mat4& transform) const override;
    void step(float t) override;
    void animateFrames(float t) override;
    int flipWidth() const override { return 1; }
    int flipHeight() const override { return 1; }
};

// Sprite frames: their animation, wrapping and clamping, and the sprite's one quad.
#include "host/openglsprite.h"

void OpenGLSprite::copyFrom(const OpenGLSpriteBase& source) {
    OpenGLSpriteBase::copyFrom(source);
    if (auto* sprite = dynamic_cast<const OpenGLSprite*>(&source)) {
        frame = sprite->frame;
        animSpeed = sprite->animSpeed;
        animLoop = sprite->animLoop;
    }
}

void OpenGLSprite::validateFrame() {
    // Written so that NaN fails the test and lands on 0 too.
    if (!(frame >= -maxFrame && frame <= maxFrame))
        frame = 0;
    if (textures.empty())
        return;
    float n = float(textures.size());
    if (animLoop) {
        while (frame < 0)
            frame += n;
        while (frame >= n)
            frame -= n;
    } else if (frame < 0) {
        frame = 0;
    } else if (frame >= n) {
        frame = n - 0.001f;
    }
}

void OpenGLSprite::buildGeometry(SpriteGeometry& geometry, const glm::mat4&) const {
    // NaN fails the test; the second guards lists too long for a float to count exactly.
    if (!(frame >= 0 && frame < float(textures.size())) || size_t(frame) >= textures.size())
        return;
    geometry.addQuad(0, 0, textures[size_t(frame)], solid, colour);
}

void OpenGLSprite::step(float t) {
    OpenGLSpriteBase::step(t);
    animateFrames(t);
}

void OpenGLSprite::animateFrames(float t) {
    frame += animSpeed * t;
    validateFrame();
}

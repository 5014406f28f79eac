// The sprite library: sprites and tile maps by handle, the bound object most functions act on,
// the sprite area and camera, and the removal of one-frame objects once they have been drawn.
#pragma once

#include "host/igraphics2d.h"
#include "host/openglspritestore.h"
#include "libraries/localplugin.h"

#include <memory>

class OpenGLSpriteEngine;

class SpriteLibrary : public LocalPlugin {
public:
    // At most this many sprites and tile maps exist at once; creating another gives handle 0.
    static constexpr int maxLiveObjects = 100000;

    SpriteLibrary(std::shared_ptr<IGraphics2D> graphics2D,
                  std::shared_ptr<OpenGLSpriteEngine> spriteEngine);
    ~SpriteLibrary() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    // No objects, nothing bound, the engine's area and camera at their defaults.
    bool start() override;

    // The object of a valid handle when it is an Obj (a sprite, a tile map or either); else null.
    template <typename Obj>
    Obj* object(int handle) {
        return sprites.isValid(handle) ? dynamic_cast<Obj*>(sprites.slots[size_t(handle)]) : nullptr;
    }
    // A new sprite or tile map linked into the engine's list by its z order; handle 0 at the
    // limit.
    int create(SpriteType type);
    // Deletes a valid handle's object and frees the handle; no redraw.
    void remove(int handle);
    void removeAll();
    // The draw hook: deletes the non-persistent objects of the layers just drawn.
    void removeNonPersistentSprites(DrawFlags drawn);

    static SpriteLibrary* instance;

    std::shared_ptr<IGraphics2D> graphics2D;
    std::shared_ptr<OpenGLSpriteEngine> spriteEngine;
    OpenGLSpriteStore sprites;
    int liveCount = 0;
    int boundHandle = 0;
};

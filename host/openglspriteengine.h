// The sprite layers: the z-ordered draw list of sprites and tile maps, the sprite area they are
// placed in (stretched over the whole window) and the camera, drawn one layer at a time with
// the 2D shader.
#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "host/ispriterenderer.h"
#include "host/openglspritebase.h"

class Basic2DShader;
class ITextureLookup;

class OpenGLSpriteEngine : public ISpriteRenderer {
public:
    static constexpr float defaultAreaWidth = 640, defaultAreaHeight = 480;
    static constexpr float defaultFieldOfView = 60;   // degrees, vertical
    // A parallax object nearer the camera than this is at or behind it, and not drawn.
    static constexpr float minParallaxDepth = 0.0001f;

    std::shared_ptr<Basic2DShader> shader;
    unsigned int positionBuffer = 0, texCoordBuffer = 0, colourBuffer = 0;  // 0 when not created
    // The head of the draw list (the largest z order, drawn first); objects link themselves in.
    OpenGLSpriteBase* spriteList = nullptr;
    std::shared_ptr<ITextureLookup> textures;

    // What the sprite library reads and writes.
    float areaWidth = defaultAreaWidth, areaHeight = defaultAreaHeight;
    float fieldOfView = defaultFieldOfView;
    float cameraX = 0, cameraY = 0, cameraZ = 0;
    float cameraAngle = 0;   // degrees

    // createBuffersNow needs a current GL context.
    OpenGLSpriteEngine(std::shared_ptr<Basic2DShader> shader,
                       std::shared_ptr<ITextureLookup> textures, bool createBuffersNow);
    ~OpenGLSpriteEngine() override;
    OpenGLSpriteEngine(const OpenGLSpriteEngine&) = delete;
    OpenGLSpriteEngine& operator=(const OpenGLSpriteEngine&) = delete;

    // In the output window's context: made when a window opens, deleted before it closes.
    void createBuffers();
    void freeBuffers();

    // At each program start: the list emptied (its objects stay with their owner), the area,
    // field of view and camera back to their defaults.
    void reset();
    // DRAW_SPRITES_BEHIND draws the objects of z order 0 or more, DRAW_SPRITES_INFRONT those
    // below 0; the list's order layers them, largest z first.
    void render(int layers) override;

private:
    // What every object of a frame is drawn through.
    struct View {
        glm::mat4 projection;   // area units, centred, to normalised device coordinates
        glm::mat4 camera;       // for objects that scroll
        glm::mat4 fixed;        // for objects that do not
        float distance;         // at which one area unit is one unit on screen
    };
    View view() const;
    // The matrix the object is drawn with, from its own units to normalised device
    // coordinates; false when a parallax object is at or behind the camera.
    bool objectTransform(const OpenGLSpriteBase& object, const View& view,
                         glm::mat4& transform) const;
    void drawBatches();

    SpriteGeometry geometry;   // reused between objects and frames
};

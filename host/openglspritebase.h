// What sprites and tile maps share: placement, colour, motion and flags, the texture list, the
// links of the z-ordered draw list, and the operations through which the renderer gets their
// triangles.
#pragma once

#include <array>
#include <vector>

#include <glm/mat4x4.hpp>

// An object's type as programs see it ("spr_invalid" answers for no object).
enum SpriteType : int {
    SPR_INVALID = 0,
    SPR_SPRITE = 1,
    SPR_TILEMAP = 2,
};

// One triangle of the geometry: the texture handle it is drawn with, and the object's solid flag.
struct SpriteDrawEntry {
    int texture;
    bool solid;
};

// The renderer's arrays an object appends its triangles to: two reals a vertex for positions
// and texture coordinates, four for colours, one draw entry a triangle.
struct SpriteGeometry {
    std::vector<float> positions, texCoords, colours;
    std::vector<SpriteDrawEntry> drawList;

    void clear();
    // Two triangles over the unit square at (x, y): positions from there, texture coordinates
    // over the whole texture (row 0, the top of the picture, at y 0).
    void addQuad(float x, float y, int texture, bool solid, const std::array<float, 4>& colour);
};

class OpenGLSpriteBase {
public:
    // The draw list: descending zOrder from *list, the head; null while unlinked.
    OpenGLSpriteBase** list = nullptr;
    OpenGLSpriteBase* prev = nullptr;
    OpenGLSpriteBase* next = nullptr;

    float zOrder = 0;
    std::vector<int> textures;   // texture-store handles, looked up when drawn
    float x = 0, y = 0;
    float xSize = 32, ySize = 32;
    float scale = 1;
    float xCentre = 0.5f, yCentre = 0.5f;   // the point at the position, as fractions of the size
    bool xFlip = false, yFlip = false;
    bool visible = true;
    float angle = 0;   // degrees
    std::array<float, 4> colour{1, 1, 1, 1};   // red, green, blue, alpha
    bool parallax = false;
    bool solid = false;   // the texture's own alpha is ignored
    float xVel = 0, yVel = 0;
    float spin = 0;   // degrees per unit of time
    bool scroll = true;   // moves with the camera
    bool persistent = true;   // false: deleted once it has been drawn

    OpenGLSpriteBase() = default;
    OpenGLSpriteBase(const OpenGLSpriteBase&) = delete;
    OpenGLSpriteBase& operator=(const OpenGLSpriteBase&) = delete;
    virtual ~OpenGLSpriteBase();

    // The common fields (not parallax, solid or the links); the caller re-sorts the object.
    virtual void copyFrom(const OpenGLSpriteBase& source);
    virtual void validateFrame() {}
    virtual int type() const = 0;
    // Appends the triangles to draw with the transform (object units to the screen's normalised
    // device coordinates).
    virtual void buildGeometry(SpriteGeometry& geometry, const glm::mat4& transform) const = 0;
    // Moves and turns by t units of time.
    virtual void step(float t);
    virtual void animateFrames(float /*t*/) {}
    // The object's extent in its own units, which a flip mirrors over.
    virtual int flipWidth() const = 0;
    virtual int flipHeight() const = 0;

    // The list becomes these handles, in order; then the frame is validated.
    void setTextures(const std::vector<int>& handles);
    // Unlinks from any list, then links into *head by z order: ahead of older objects of the
    // same z order, which then cover it.
    void insertIntoList(OpenGLSpriteBase** head);
    // After a change of zOrder, moves within its own list from where it was.
    void reinsertInList();
    void unlink();

private:
    void linkBetween(OpenGLSpriteBase* before, OpenGLSpriteBase* after);
};

// The shared part of sprites and tile maps: copying, motion, the texture list and the links of
// the z-ordered draw list.
#include "host/openglspritebase.h"

void SpriteGeometry::clear() {
    positions.clear();
    texCoords.clear();
    colours.clear();
    drawList.clear();
}

void SpriteGeometry::addQuad(float x, float y, int texture, bool solid,
                             const std::array<float, 4>& colour) {
    // Six corners make two triangles, (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1), covering the unit
    // square.
    static const float cornerX[6] = {0, 1, 1, 0, 1, 0};
    static const float cornerY[6] = {0, 0, 1, 0, 1, 1};
    // There is one draw entry per triangle, two per quad, kept in step with the six vertices added
    // below.
    drawList.push_back({texture, solid});
    drawList.push_back({texture, solid});
    for (int corner = 0; corner < 6; ++corner) {
        positions.push_back(x + cornerX[corner]);
        positions.push_back(y + cornerY[corner]);
        texCoords.push_back(cornerX[corner]);
        texCoords.push_back(cornerY[corner]);
        // Each of the six vertices repeats the object's four colour floats.
        colours.insert(colours.end(), colour.begin(), colour.end());
    }
}

OpenGLSpriteBase::~OpenGLSpriteBase() {
    // Unlinking on destruction keeps the neighbours and the head from pointing at a freed object.
    unlink();
}

void OpenGLSpriteBase::copyFrom(const OpenGLSpriteBase& source) {
    // Going through setTextures runs validateFrame on the object's current frame against the
    // copied list.
    setTextures(source.textures);
    x = source.x;
    y = source.y;
    xSize = source.xSize;
    ySize = source.ySize;
    scale = source.scale;
    xCentre = source.xCentre;
    yCentre = source.yCentre;
    xFlip = source.xFlip;
    yFlip = source.yFlip;
    visible = source.visible;
    angle = source.angle;
    colour = source.colour;
    zOrder = source.zOrder;
    xVel = source.xVel;
    yVel = source.yVel;
    spin = source.spin;
    scroll = source.scroll;
    persistent = source.persistent;
}

void OpenGLSpriteBase::step(float t) {
    x += xVel * t;
    y += yVel * t;
    angle += spin * t;
}

void OpenGLSpriteBase::setTextures(const std::vector<int>& handles) {
    textures = handles;
    validateFrame();
}

// ---------------------------------------------------------------------------------------------
// The draw list

void OpenGLSpriteBase::unlink() {
    // An unlinked object holds a null list and null neighbours, so a second unlink does nothing.
    if (!list)
        return;
    // With no predecessor the object is the head, so the head moves on to its successor.
    if (prev)
        prev->next = next;
    else
        *list = next;
    if (next)
        next->prev = prev;
    list = nullptr;
    prev = next = nullptr;
}

// Links in between two neighbours of the list (either may be null: the head or the tail).
void OpenGLSpriteBase::linkBetween(OpenGLSpriteBase* before, OpenGLSpriteBase* after) {
    // The caller sets list first, since a null before writes through *list.
    prev = before;
    next = after;
    if (before)
        before->next = this;
    else
        *list = this;
    if (after)
        after->prev = this;
}

void OpenGLSpriteBase::insertIntoList(OpenGLSpriteBase** head) {
    // Unlinking first lets this call also move an object from one list to another.
    unlink();
    OpenGLSpriteBase* before = nullptr;
    OpenGLSpriteBase* after = *head;
    // The walk stops at the first zOrder not larger, so among equals the new object goes first:
    // inserting z 5 into 9, 5, 2 gives 9, new 5, 5, 2.
    while (after && after->zOrder > zOrder) {
        before = after;
        after = after->next;
    }
    list = head;
    linkBetween(before, after);
}

void OpenGLSpriteBase::reinsertInList() {
    if (!list)
        return;
    // unlink clears list, prev and next, so they are saved beforehand.
    OpenGLSpriteBase** head = list;
    OpenGLSpriteBase* before = prev;
    OpenGLSpriteBase* after = next;
    unlink();
    // The search starts from the old neighbours: upward while the predecessor's zOrder is smaller,
    // then downward while the successor's is larger. In a sorted list at most one of the two loops
    // moves.
    while (before && before->zOrder < zOrder) {
        after = before;
        before = before->prev;
    }
    while (after && after->zOrder > zOrder) {
        before = after;
        after = after->next;
    }
    // The head is kept. Equal z orders stop both walks, so an unchanged zOrder puts the object
    // back between its old neighbours.
    list = head;
    linkBetween(before, after);
}

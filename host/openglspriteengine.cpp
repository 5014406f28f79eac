// Drawing a sprite layer: the camera, the sprite area and parallax as matrices, each object's
// geometry, and its triangles in batches of one texture.
#include "host/openglspriteengine.h"

#include <GL/glew.h>

#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/basic2dshader.h"
#include "host/igraphics2d.h"
#include "host/itexturelookup.h"

namespace {

glm::mat4 translation(float x, float y) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0));
}

glm::mat4 scaling(float x, float y) {
    return glm::scale(glm::mat4(1.0f), glm::vec3(x, y, 1));
}

glm::mat4 rotation(float angleDegrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(angleDegrees), glm::vec3(0, 0, 1));
}

}  // namespace

OpenGLSpriteEngine::OpenGLSpriteEngine(std::shared_ptr<Basic2DShader> shader,
                                       std::shared_ptr<ITextureLookup> textures,
                                       bool createBuffersNow)
    : shader(std::move(shader)), textures(std::move(textures)) {
    // Without buffers, render returns at once, because it checks positionBuffer for 0.
    // createBuffers can be called later.
    if (createBuffersNow)
        createBuffers();
}

OpenGLSpriteEngine::~OpenGLSpriteEngine() {
    freeBuffers();
    reset();
}

// ---------------------------------------------------------------------------------------------
// GL buffers and the program start

void OpenGLSpriteEngine::createBuffers() {
    Basic2DShader::createVertexBuffers(positionBuffer, texCoordBuffer, colourBuffer);
}

void OpenGLSpriteEngine::freeBuffers() {
    Basic2DShader::freeVertexBuffers(positionBuffer, texCoordBuffer, colourBuffer);
}

void OpenGLSpriteEngine::reset() {
    // Each pass detaches the current head until the list is empty; the objects are unlinked here,
    // not deleted.
    while (spriteList)
        spriteList->unlink();
    // The area size, field of view and camera also go back to their defaults.
    areaWidth = defaultAreaWidth;
    areaHeight = defaultAreaHeight;
    fieldOfView = defaultFieldOfView;
    cameraX = cameraY = cameraZ = 0;
    cameraAngle = 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing

OpenGLSpriteEngine::View OpenGLSpriteEngine::view() const {
    View v;
    // fixed moves the area's centre to the origin: in an area 640 wide, x 320 lands on 0.
    v.fixed = translation(-areaWidth / 2, -areaHeight / 2);
    // The camera shift follows the centring, so the point (cameraX + areaWidth / 2, cameraY +
    // areaHeight / 2) reaches the origin; the camera position is the view's top-left corner.
    v.camera = translation(-cameraX, -cameraY) * v.fixed;
    if (cameraAngle != 0)
        v.camera = rotation(-cameraAngle) * v.camera;
    // The area maps to -1..1, with y negated so the area's downward y becomes GL's upward y.
    v.projection = scaling(2 / areaWidth, -2 / areaHeight);
    // This is the distance at which the area's height fills the field of view: 60 degrees over a
    // 480-high area gives 240 / tan 30°, about 415.7.
    v.distance = areaHeight / (2 * std::tan(glm::radians(fieldOfView) / 2));
    return v;
}

bool OpenGLSpriteEngine::objectTransform(const OpenGLSpriteBase& o, const View& v,
                                         glm::mat4& transform) const {
    // Read right to left: any flip, the centre point to the origin, the unit square scaled to
    // size, the rotation, then the move to the position.
    glm::mat4 model = translation(o.x, o.y);
    if (o.angle != 0)
        model *= rotation(o.angle);
    model *= scaling(o.xSize * o.scale, o.ySize * o.scale) * translation(-o.xCentre, -o.yCentre);
    // A sprite's quad is the unit square, so it mirrors in place; a tile map over its grid.
    if (o.xFlip)
        model *= translation(float(o.flipWidth()), 0) * scaling(-1, 1);
    // Each flip mirrors over the origin and shifts back by the extent, so 0..flipHeight maps onto
    // itself reversed.
    if (o.yFlip)
        model *= translation(0, float(o.flipHeight())) * scaling(1, -1);

    // Parallax scales about the screen centre: z 0 keeps the size, larger z shrinks.
    glm::mat4 depth(1.0f);
    if (o.parallax) {
        // With the camera at z 0, an object at z 0 lies at the view distance and keeps scale 1; a
        // z equal to that distance halves its size.
        float dz = o.zOrder - cameraZ + v.distance;
        // Written so that NaN also fails. Objects nearer than the minimum depth are skipped rather
        // than drawn inverted or huge.
        if (!(dz >= minParallaxDepth))
            return false;
        depth = scaling(v.distance / dz, v.distance / dz);
    }
    // Objects with scroll off use the fixed view, so the camera neither moves nor turns them.
    transform = v.projection * depth * (o.scroll ? v.camera : v.fixed) * model;
    return true;
}

void OpenGLSpriteEngine::render(int layers) {
    if (!shader || shader->program == 0 || positionBuffer == 0)
        return;
    shader->beginDrawing();
    // Texture coordinates pass through unchanged.
    glUniformMatrix4fv(shader->texTransformUniform, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
    View v = view();
    bool behind = layers & DRAW_SPRITES_BEHIND, inFront = layers & DRAW_SPRITES_INFRONT;
    // The list runs in descending zOrder, so farther objects draw first and nearer ones cover
    // them.
    for (const OpenGLSpriteBase* o = spriteList; o; o = o->next) {
        // A zOrder of 0 or more belongs to the behind layer, a negative one to the front layer.
        // NaN fails both tests and is never drawn.
        bool inLayer = o->zOrder >= 0 ? behind : (o->zOrder < 0 && inFront);
        // An object with alpha 0 is skipped unless it is solid.
        if (!inLayer || !o->visible || (o->colour[3] == 0 && !o->solid))
            continue;
        glm::mat4 transform;
        if (!objectTransform(*o, v, transform))
            continue;
        glUniformMatrix4fv(shader->transformUniform, 1, GL_FALSE, glm::value_ptr(transform));
        // The geometry is rebuilt per object and drawn at once, so a batch never spans two
        // objects.
        geometry.clear();
        o->buildGeometry(geometry, transform);
        drawBatches();
    }
    shader->endDrawing();
}

// Runs of triangles with one texture and one solid flag share a draw call.
void OpenGLSpriteEngine::drawBatches() {
    const std::vector<SpriteDrawEntry>& triangles = geometry.drawList;
    size_t first = 0;
    while (first < triangles.size()) {
        size_t end = first + 1;
        // For entries with textures 7, 7, 9 the first pass draws two triangles and the second pass
        // draws one.
        while (end < triangles.size() && triangles[end].texture == triangles[first].texture
               && triangles[end].solid == triangles[first].solid)
            ++end;
        // Handles go through the lookup at draw time; an unknown handle, or no lookup, binds
        // texture 0.
        glBindTexture(GL_TEXTURE_2D, textures ? textures->lookup(triangles[first].texture) : 0);
        glUniform1i(shader->isSolidUniform, triangles[first].solid ? 1 : 0);
        size_t count = end - first;
        Basic2DShader::uploadAttribute(positionBuffer, shader->positionAttribute, 2,
                                       geometry.positions.data() + first * 6, count * 6);
        Basic2DShader::uploadAttribute(texCoordBuffer, shader->texCoordAttribute, 2,
                                       geometry.texCoords.data() + first * 6, count * 6);
        Basic2DShader::uploadAttribute(colourBuffer, shader->colourAttribute, 4,
                                       geometry.colours.data() + first * 12, count * 12);
        // This draws three vertices per triangle, counted from the start of the data just
        // uploaded.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(count * 3));
        first = end;
    }
}

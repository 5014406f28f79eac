// Sprites and tile maps drawn into a real window: placement in the stretched sprite area, size,
// rotation, flips and colour, the two layers about the text, the camera, parallax, and one
// draw call per run of a texture.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gfxfixture.h"
#include "host/graphics2dmanager.h"
#include "host/openglsprite.h"
#include "host/openglspriteengine.h"
#include "host/opengltilemap.h"

namespace {

// RGBA bytes, all opaque.
const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255}, red{255, 0, 0, 255},
    green{0, 255, 0, 255}, blue{0, 0, 255, 255};

// Passes the store's answers on and counts the questions: one per batch drawn.
class CountingLookup final : public ITextureLookup {
public:
    explicit CountingLookup(std::shared_ptr<ITextureLookup> store) : store(std::move(store)) {}
    unsigned int lookup(int handle) override {
        ++lookups;
        return store->lookup(handle);
    }
    std::shared_ptr<ITextureLookup> store;
    // Tests reset this before a render, so it counts the texture lookups of that render only.
    int lookups = 0;
};

class SpriteEngineTest : public Gfx2DFixture {
protected:
    // A 400 by 200 window over the 640 by 480 area: 0.625 pixels a unit across, 0.4167 down.
    static constexpr int width = 400, height = 200;

    // The engine is made before openGrid so that a context created from then on gets the engine's
    // buffers in contextCreated.
    void SetUp() override {
        Gfx2DFixture::SetUp();
        lookup = std::make_shared<CountingLookup>(store);
        engine = std::make_shared<OpenGLSpriteEngine>(shader, lookup, false);
        openGrid(width, height, 10, 20);
        clearTo(black);
        whiteTexture = texture(*solidImage(4, 4, white));
        redTexture = texture(*solidImage(4, 4, red));
        greenTexture = texture(*solidImage(4, 4, green));
        auto halves = solidImage(2, 1, red);
        // Four bytes per texel, so bytes 4 and 5 are the second texel's red and green; blue is
        // already 0 and alpha 255.
        halves->pixels()[4] = 0, halves->pixels()[5] = 255;   // right texel green
        halvesTexture = texture(*halves);
    }
    void TearDown() override {
        // Objects go first so they unlink while the engine still exists; the engine is released
        // only after the base TearDown, because contextClosing calls its freeBuffers.
        objects.clear();
        Gfx2DFixture::TearDown();
        engine.reset();
    }
    void contextCreated(GLFWwindow* window) override {
        Gfx2DFixture::contextCreated(window);
        // engine is null until SetUp has made it, so a context created before then gets no buffers
        // here.
        if (engine) engine->createBuffers();
    }
    void contextClosing(GLFWwindow* window) override {
        engine->freeBuffers();
        Gfx2DFixture::contextClosing(window);
    }

    int texture(const IImage& image) {
        return store->addGLTexture(TextureResourceStore::createTextureFromImage(image, false, false));
    }

    template <typename Obj = OpenGLSprite>
    Obj& add(float x, float y, int textureHandle, float z = 0) {
        // Each object is owned by objects through a unique_ptr, so the returned reference stays
        // valid as the vector grows, until TearDown clears it.
        auto object = std::make_unique<Obj>();
        object->x = x;
        object->y = y;
        object->zOrder = z;
        object->setTextures({textureHandle});
        object->insertIntoList(&engine->spriteList);
        Obj& added = *object;
        objects.push_back(std::move(object));
        return added;
    }

    // The pixel under a point of the sprite area.
    Rgba at(double areaX, double areaY) {
        // Scales area to pixels and truncates, e.g. at(320, 240) reads pixel (200, 100).
        return pixelAt(int(areaX * width / 640), int(areaY * height / 480));
    }

    void renderBoth() {
        // Both layers, for tests that use both positive and negative z.
        engine->render(DRAW_SPRITES_BEHIND);
        engine->render(DRAW_SPRITES_INFRONT);
    }

    std::shared_ptr<CountingLookup> lookup;
    std::shared_ptr<OpenGLSpriteEngine> engine;
    std::vector<std::unique_ptr<OpenGLSpriteBase>> objects;
    int whiteTexture = 0, redTexture = 0, greenTexture = 0, halvesTexture = 0;
};

TEST_F(SpriteEngineTest, ASpriteIsCentredOnItsPositionInTheStretchedArea) {
    add(320, 240, whiteTexture);   // 32 by 32 about its centre
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(320, 240), white));
    // 14 units from the centre, inside the 16 half-width; the black checks below are 18 out.
    EXPECT_TRUE(colourNear(at(306, 226), white));
    EXPECT_TRUE(colourNear(at(334, 254), white));
    for (auto [x, y] : {std::pair{302, 240}, {338, 240}, {320, 222}, {320, 258}})
        EXPECT_TRUE(colourNear(at(x, y), black)) << x << "," << y;
}

TEST_F(SpriteEngineTest, ScaleRotationCentreAndColour) {
    // After scale the bar is 80 by 20 with its left end at (100, 100); turned 90 it covers y 100
    // to 180 and x 90 to 110, so y 110 and 170 are inside and 190 outside.
    OpenGLSprite& bar = add(100, 100, whiteTexture);
    bar.xSize = 40;
    bar.ySize = 10;
    bar.scale = 2;   // 80 by 20
    bar.xCentre = 0;   // its left end at the position
    bar.angle = 90;   // turned clockwise on screen: it hangs down
    // The colour multiplies the white texture, giving 255, 0, 128.
    bar.colour = {1, 0, 0.5f, 1};
    engine->render(DRAW_SPRITES_BEHIND);
    const Rgba pink{255, 0, 128, 255};
    EXPECT_TRUE(colourNear(at(100, 110), pink));
    EXPECT_TRUE(colourNear(at(100, 170), pink));
    EXPECT_TRUE(colourNear(at(100, 190), black));
    EXPECT_TRUE(colourNear(at(140, 105), black)) << "not lying along x";
    EXPECT_TRUE(colourNear(at(100, 90), black)) << "nothing above the position";
}

TEST_F(SpriteEngineTest, FlipsMirrorASpriteInPlaceAndATileMapOverItsGrid) {
    OpenGLSprite& s = add(100, 100, halvesTexture);
    s.xSize = 64;
    engine->render(DRAW_SPRITES_BEHIND);
    // 64 wide about x 100: the red texel covers 68 to 100, the green one 100 to 132.
    EXPECT_TRUE(colourNear(at(80, 100), red));
    EXPECT_TRUE(colourNear(at(120, 100), green));
    clearTo(black);
    s.xFlip = true;
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(80, 100), green));
    EXPECT_TRUE(colourNear(at(120, 100), red));

    // Tiles are 32 units, so the two tiles span x 300 to 364 and y 300 to 332; flipped across,
    // green comes first, and y 290 above the map stays black.
    OpenGLTilemap& map = add<OpenGLTilemap>(300, 300, redTexture);
    map.setTextures({redTexture, greenTexture});
    map.setTiles(2, 1, {0, 1});
    map.xRepeat = map.yRepeat = false;
    map.yFlip = true;   // one row: mirrored in place
    map.xFlip = true;
    clearTo(black);
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(316, 316), green));
    EXPECT_TRUE(colourNear(at(348, 316), red));
    EXPECT_TRUE(colourNear(at(316, 290), black));
}

TEST_F(SpriteEngineTest, AlphaBlendsAndSolidIgnoresTheTexturesAlpha) {
    auto glass = solidImage(4, 4, {255, 0, 0, 128});
    int glassTexture = texture(*glass);
    // Half-alpha red over opaque black gives about 128 red, and the frame alpha becomes 0.5 × 255
    // + 0.5 × 255, about 191.
    add(100, 100, glassTexture);
    OpenGLSprite& solid = add(200, 100, glassTexture);
    solid.solid = true;
    OpenGLSprite& faint = add(300, 100, whiteTexture);
    faint.colour[3] = 0.5f;
    OpenGLSprite& hidden = add(400, 100, whiteTexture);
    hidden.colour[3] = 0;
    OpenGLSprite& invisible = add(500, 100, whiteTexture);
    invisible.visible = false;
    lookup->lookups = 0;
    engine->render(DRAW_SPRITES_BEHIND);
    // Drawn: glass, solid and faint.
    EXPECT_EQ(lookup->lookups, 3) << "neither the invisible one nor the one of alpha 0";
    // Half over opaque black; the frame's own alpha is blended as well.
    EXPECT_TRUE(colourNear(at(100, 100), {128, 0, 0, 191}, 3));
    EXPECT_TRUE(colourNear(at(200, 100), red));
    EXPECT_TRUE(colourNear(at(300, 100), {128, 128, 128, 191}, 3));
    EXPECT_TRUE(colourNear(at(400, 100), black));
    EXPECT_TRUE(colourNear(at(500, 100), black));

    // Alpha 0 and not solid is not drawn at all; solid, it is drawn with alpha 0.
    lookup->lookups = 0;
    hidden.solid = true;
    engine->render(DRAW_SPRITES_BEHIND);
    // The fourth lookup is the hidden sprite, now solid.
    EXPECT_EQ(lookup->lookups, 4);
    EXPECT_TRUE(colourNear(at(400, 100), black));
}

TEST_F(SpriteEngineTest, ZOrderChoosesTheLayerAboutTheText) {
    // Text cell (4, 2) spans area x 128..160, y 96..144 of the 20 by 10 grid.
    grid->colour = OpenGLTextGrid::packColour(0, 0, 255, 255);
    grid->cursorX = 4;
    grid->cursorY = 2;
    grid->write("#");
    // back (z 1) goes to the layer behind the text and spans x 94 to 194, y 90 to 150; front (z
    // -1) goes to the layer in front, y 116 to 124.
    OpenGLSprite& back = add(144, 120, redTexture, 1);
    OpenGLSprite& front = add(144, 120, greenTexture, -1);
    back.xSize = front.xSize = 100;
    back.ySize = 60;
    front.ySize = 8;   // a thin green bar across the cell's middle
    Graphics2DManager manager(display.get(), engine, grid);
    manager.setMode(TEXT_OVERLAID);
    manager.draw(DRAW_ALL);
    EXPECT_TRUE(colourNear(at(144, 100), blue)) << "the text covers the sprite behind it";
    EXPECT_TRUE(colourNear(at(180, 100), red)) << "the sprite behind, beside the text";
    EXPECT_TRUE(colourNear(at(144, 120), green)) << "the sprite in front covers the text";

    clearTo(black);
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(180, 120), red)) << "behind: z 0 or more only";
    clearTo(black);
    engine->render(DRAW_SPRITES_INFRONT);
    EXPECT_TRUE(colourNear(at(180, 120), green));
    EXPECT_TRUE(colourNear(at(180, 100), black)) << "in front: negative z only";
}

TEST_F(SpriteEngineTest, EqualZIsLayeredByListOrder) {
    add(100, 100, redTexture);
    // Sprites overlap from x 94 to 116; the older red one is drawn last, so it wins there, and 122
    // is green only.
    add(110, 100, greenTexture);   // newer: ahead in the list, drawn first, covered
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(105, 100), red));
    EXPECT_TRUE(colourNear(at(122, 100), green));
}

TEST_F(SpriteEngineTest, TheCameraMovesScrollingObjectsOnly) {
    add(320, 100, redTexture);
    OpenGLSprite& fixed = add(320, 300, greenTexture);
    fixed.scroll = false;
    // A camera at x 100 draws scrolling objects 100 units further left: the red sprite appears at
    // 220.
    engine->cameraX = 100;
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(220, 100), red));
    EXPECT_TRUE(colourNear(at(320, 100), black));
    EXPECT_TRUE(colourNear(at(320, 300), green));

    // A quarter turn of the camera turns the scene the other way to a sprite's angle.
    clearTo(black);
    engine->cameraX = 0;
    engine->cameraAngle = 90;
    engine->render(DRAW_SPRITES_BEHIND);
    // The red sprite lies 140 above the centre (240 − 100), so a quarter turn brings it 140 left
    // of the centre.
    EXPECT_TRUE(colourNear(at(320 - 140, 240), red)) << "from above the centre to its left";
    EXPECT_TRUE(colourNear(at(320, 300), green));
}

TEST_F(SpriteEngineTest, ATileMapScrollsWithTheCamera) {
    OpenGLTilemap& map = add<OpenGLTilemap>(0, 0, redTexture);
    map.setTextures({redTexture, greenTexture});
    map.setTiles(3, 1, {0, 1, 0});
    // 32-unit tiles repeat across every 96 units, so x 144 falls in the fourth tile, the map's
    // second again.
    map.yRepeat = false;   // one row; across, the map repeats
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(16, 16), red));
    EXPECT_TRUE(colourNear(at(48, 16), green));
    EXPECT_TRUE(colourNear(at(80, 16), red));
    EXPECT_TRUE(colourNear(at(144, 16), green)) << "repeating";
    EXPECT_TRUE(colourNear(at(16, 48), black)) << "one row only";

    clearTo(black);
    // The camera at (32, −16) moves the map 32 left and 16 down: screen (16, 32) shows map point
    // (48, 16), green.
    engine->cameraX = 32;
    engine->cameraY = -16;
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(16, 32), green));
    EXPECT_TRUE(colourNear(at(48, 32), red));
    EXPECT_TRUE(colourNear(at(16, 8), black)) << "moved down by 16";
}

TEST_F(SpriteEngineTest, ParallaxScalesAboutTheCentreByDepth) {
    // The viewing distance for a 60-degree field of view over 480 units: 240 / tan 30°.
    float d = 480 / (2 * std::tan(60 * float(M_PI) / 360));   // 415.7
    OpenGLSprite& near = add(420, 240, whiteTexture);   // 100 right of the centre, 32 wide
    near.parallax = true;
    OpenGLSprite& far = add(320, 340, redTexture, d);   // 100 below, at the distance: half size
    far.parallax = true;
    OpenGLSprite& behindCamera = add(320, 240, greenTexture, -d);
    behindCamera.parallax = true;
    renderBoth();
    EXPECT_TRUE(colourNear(at(420, 240), white));
    EXPECT_TRUE(colourNear(at(434, 240), white)) << "normal size at z 0";
    // At z d the sprite is drawn at half scale about the centre: 100 below becomes 50 below (y
    // 290), and 32 high becomes 16, so y 280 is outside it.
    EXPECT_TRUE(colourNear(at(320, 290), red)) << "at half the distance from the centre";
    EXPECT_TRUE(colourNear(at(320, 280), black)) << "and half its size";
    EXPECT_TRUE(colourNear(at(320, 240), black)) << "at or behind the camera: not drawn";

    // The camera's depth moves the objects nearer.
    clearTo(black);
    // With the camera at depth d, far is at depth 0 relative to it and drawn at full size, while
    // behindCamera lies further behind.
    engine->cameraZ = d;
    renderBoth();
    EXPECT_TRUE(colourNear(at(320, 340), red)) << "now at the viewing distance";
    EXPECT_TRUE(colourNear(at(320, 240), black));
}

TEST_F(SpriteEngineTest, RunsOfATextureShareADrawCall) {
    OpenGLTilemap& map = add<OpenGLTilemap>(0, 0, redTexture);
    map.setTextures({redTexture, greenTexture});
    map.setTiles(4, 1, {0, 0, 1, 0});
    map.xRepeat = map.yRepeat = false;
    add(500, 300, redTexture);
    engine->render(DRAW_SPRITES_BEHIND);
    // No reset is needed: nothing has rendered since SetUp made the counter. The sprite is a
    // lookup of its own even though the run before it is red too.
    EXPECT_EQ(lookup->lookups, 4) << "red red, green, red, and the sprite";
    EXPECT_TRUE(colourNear(at(80, 16), green));
    EXPECT_TRUE(colourNear(at(112, 16), red));
}

TEST_F(SpriteEngineTest, ResetUnlinksEverythingAndRestoresTheView) {
    OpenGLSprite& s = add(320, 240, whiteTexture);
    engine->areaWidth = 100;
    engine->cameraX = engine->cameraY = engine->cameraZ = engine->cameraAngle = 5;
    engine->fieldOfView = 10;
    // reset unlinks the sprite, so the render below draws nothing; objects.clear in TearDown still
    // frees s.
    engine->reset();
    EXPECT_EQ(engine->spriteList, nullptr);
    EXPECT_EQ(s.list, nullptr);
    EXPECT_EQ(engine->areaWidth, 640);
    EXPECT_EQ(engine->areaHeight, 480);
    EXPECT_EQ(engine->fieldOfView, 60);
    EXPECT_EQ(engine->cameraX + engine->cameraY + engine->cameraZ + engine->cameraAngle, 0);
    engine->render(DRAW_SPRITES_BEHIND);
    EXPECT_TRUE(colourNear(at(320, 240), black));
}

}  // namespace

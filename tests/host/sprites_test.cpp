// Sprites and tile maps without a display: frame wrapping and clamping, motion, the z-ordered
// draw list, copying, and the geometry each builds (the cells a tile map shows).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "host/openglsprite.h"
#include "host/opengltilemap.h"

namespace {

// Non-finite inputs used below for frames, positions, sizes, scales and a camera; each such case
// expects frame 0 or no geometry.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(SpriteFrames, ValidateWrapsWhenLoopingAndClampsWhenNot) {
    // One validateFrame case: the loop flag, how many texture entries the sprite has, the frame
    // set before the call and the frame expected after it.
    struct Case {
        bool loop;
        int textures;
        float frame, expected;
    };
    // Looping wraps by the texture count: 9.5 with 4 textures is 9.5 - 8 = 1.5, and -0.5 is 3.5.
    // Clamping gives 3.999 above the range and 0 below it. A frame of exactly 4 wraps to 0 or
    // clamps to 3.999. A clamped 20000 expects 0, not 3.999, so magnitudes that large are reset
    // rather than clamped. With no textures a finite 5 or -3 is kept as it is, and each NaN or
    // infinite frame listed ends at 0.
    const Case cases[] = {
        {true, 4, 9.5f, 1.5f},       {true, 4, -0.5f, 3.5f},     {false, 4, 9.5f, 3.999f},
        {false, 4, -0.5f, 0},        {true, 4, 20000, 0},        {false, 4, 20000, 0},
        {true, 4, -20000, 0},        {true, 0, 20000, 0},        {true, 0, 5, 5},
        {false, 0, -3, -3},          {true, 4, 4, 0},            {false, 4, 4, 3.999f},
        {true, 4, 10000, 0},         {true, 1, 0.25f, 0.25f},    {true, 4, nan, 0},
        {false, 4, nan, 0},          {true, 0, nan, 0},          {true, 4, inf, 0},
        {false, 4, -inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop ? "looping" : "clamped") + ", " + std::to_string(c.textures)
                     + " textures, frame " + std::to_string(c.frame));
        OpenGLSprite s;
        s.animLoop = c.loop;
        // Only the number of entries matters here, so every entry is the same handle 1.
        s.textures.assign(size_t(c.textures), 1);
        s.frame = c.frame;
        s.validateFrame();
        // The 1e-5 tolerance lets 3.999, which a float cannot hold exactly, compare equal.
        EXPECT_NEAR(s.frame, c.expected, 1e-5);
    }
}

// setTextures runs the same validation against the new count: a default sprite wraps 3.5 over 2
// textures to 1.5, and with looping off 5 over 3 textures clamps to 3 - 0.001 = 2.999.
TEST(SpriteFrames, SettingTexturesValidatesTheFrame) {
    OpenGLSprite s;
    s.frame = 3.5f;
    s.setTextures({7, 8});
    EXPECT_FLOAT_EQ(s.frame, 1.5f);
    s.animLoop = false;
    s.frame = 5;
    s.setTextures({7, 8, 9});
    EXPECT_FLOAT_EQ(s.frame, 2.999f);
}

TEST(SpriteMotion, StepMovesTurnsAndAnimatesSpritesOnly) {
    OpenGLSprite s;
    s.setTextures({1, 2, 3, 4});
    s.x = 1;
    s.xVel = 3;
    s.yVel = -1;
    s.spin = 10;
    s.animSpeed = 0.25f;
    // step multiplies each rate by the elapsed count 2: x is 1 + 3·2 = 7, y is 0 - 1·2 = -2, angle
    // is 10·2 = 20 and frame is 0.25·2 = 0.5.
    s.step(2);
    EXPECT_FLOAT_EQ(s.x, 7);
    EXPECT_FLOAT_EQ(s.y, -2);
    EXPECT_FLOAT_EQ(s.angle, 20);
    EXPECT_FLOAT_EQ(s.frame, 0.5f);
    s.animateFrames(16);   // 4 more frames: round once
    EXPECT_FLOAT_EQ(s.frame, 0.5f);
    EXPECT_FLOAT_EQ(s.x, 7) << "animating frames does not move";

    OpenGLTilemap map;
    map.xVel = 3;
    map.spin = -1;
    // A tile map moves and turns by the same rule: x is 3·2 = 6 and angle is -1·2 = -2.
    map.step(2);
    EXPECT_FLOAT_EQ(map.x, 6);
    EXPECT_FLOAT_EQ(map.angle, -2);
}

// ---------------------------------------------------------------------------------------------
// The draw list

class DrawList : public ::testing::Test {
protected:
    // The list's head pointer; insertIntoList takes its address, and order() checks that each
    // member's list field points back to it.
    OpenGLSpriteBase* head = nullptr;
    // The fixture owns the sprites; resetting an element destroys that sprite, and the destruction
    // test expects that to unlink it.
    std::vector<std::unique_ptr<OpenGLSprite>> objects;

    // Inserted in this order; objects[k] has z order zs[k].
    void insert(std::initializer_list<float> zs) {
        for (float z : zs) {
            objects.push_back(std::make_unique<OpenGLSprite>());
            objects.back()->zOrder = z;
            // zOrder is set before the insert because insertion places the sprite by it.
            objects.back()->insertIntoList(&head);
        }
    }

    // The list from its head as indexes into objects, checking every link on the way.
    std::vector<int> order() {
        std::vector<int> indexes;
        const OpenGLSpriteBase* previous = nullptr;
        for (const OpenGLSpriteBase* o = head; o; o = o->next) {
            // Each node's prev must be the node visited just before it, or null for the head, so a
            // broken back link fails here even when the forward order is right.
            EXPECT_EQ(o->prev, previous);
            EXPECT_EQ(o->list, &head);
            // A linear search maps a node back to its index; a node not owned by objects adds no
            // index, so the vector that is compared comes out short.
            for (size_t k = 0; k < objects.size(); ++k)
                if (objects[k].get() == o) indexes.push_back(int(k));
            previous = o;
        }
        return indexes;
    }
};

// The order is descending z, newest first among equals: inserting z 1, 1, 2 gives 2, 1, 0. Then 9
// goes to the head, 1.5 goes between object 2 and the ones, and -5 goes to the tail, giving 5, 2,
// 4, 1, 0, 3.
TEST_F(DrawList, InsertKeepsDescendingZWithNewerObjectsAheadOfEqualOnes) {
    insert({1, 1, 2});
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 0}));
    insert({-5, 1.5f, 9});
    EXPECT_EQ(order(), (std::vector<int>{5, 2, 4, 1, 0, 3}));
}

// A changed z moves the object only as far as it must. Moving towards the head, it stops behind
// objects of equal z: object 4 raised to 3 lands after object 1. Moving towards the tail, it stops
// in front of them: object 0 lowered to 3 stays at the head, and lowered to 2 it passes the z 3
// objects and stops in front of object 3. An unchanged z leaves the object where it is, even among
// equals.
TEST_F(DrawList, ReinsertMovesFromTheOldPlace) {
    struct Case {
        const char* what;
        int moved;
        float z;
        std::vector<int> expected;
    };
    // Objects 0 to 4 with z 5, 3, 3, 2, 1: list order 0, 2, 1, 3, 4.
    const Case cases[] = {
        {"an unchanged z stays put", 1, 3, {0, 2, 1, 3, 4}},
        {"another unchanged z stays put", 2, 3, {0, 2, 1, 3, 4}},
        {"towards the head, stopping behind equal z", 4, 3, {0, 2, 1, 4, 3}},
        {"towards the tail, stopping in front of equal z", 0, 3, {0, 2, 1, 3, 4}},
        {"towards the tail past equal z", 0, 2, {2, 1, 0, 3, 4}},
        {"to the head", 3, 9, {3, 0, 2, 1, 4}},
        {"to the tail", 0, -1, {2, 1, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh list of five, so one case's move does not carry into the
        // next.
        head = nullptr;
        objects.clear();
        insert({5, 3, 3, 2, 1});
        // ASSERT ends the case if the starting order is not the one the case table assumes.
        ASSERT_EQ(order(), (std::vector<int>{0, 2, 1, 3, 4}));
        objects[size_t(c.moved)]->zOrder = c.z;
        // reinsertInList reads the zOrder set just before it and repositions the object within the
        // list it already belongs to.
        objects[size_t(c.moved)]->reinsertInList();
        EXPECT_EQ(order(), c.expected);
    }
}

TEST_F(DrawList, DestroyingUnlinksAndUnlinkedObjectsStayOut) {
    insert({3, 2, 1});
    // Destroying the middle object joins its neighbours: 0's next becomes 2 and 2's prev becomes
    // 0.
    objects[1].reset();
    EXPECT_EQ(head->next, objects[2].get());
    EXPECT_EQ(objects[2]->prev, objects[0].get());
    // Destroying the head makes 2 the head, with no prev.
    objects[0].reset();
    EXPECT_EQ(head, objects[2].get());
    EXPECT_EQ(head->prev, nullptr);

    OpenGLSprite loose;
    loose.zOrder = 10;
    // A sprite that was never inserted has no list, so reinserting and unlinking it leave it out
    // and leave the head alone.
    loose.reinsertInList();
    loose.unlink();
    EXPECT_EQ(loose.list, nullptr);
    EXPECT_EQ(head, objects[2].get());

    // Inserting again moves it from its own list to the new one.
    OpenGLSpriteBase* other = nullptr;
    // The only member moves to the other list, which leaves the first list empty.
    objects[2]->insertIntoList(&other);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(other, objects[2].get());
}

// ---------------------------------------------------------------------------------------------
// Copying

TEST(SpriteCopy, CopiesAllButParallaxSolidAndTheLinks) {
    OpenGLSprite source;
    source.setTextures({4, 5, 6});
    source.x = 1, source.y = 2, source.xSize = 3, source.ySize = 4, source.scale = 5;
    source.xCentre = 0.1f, source.yCentre = 0.2f, source.xFlip = true, source.yFlip = true;
    source.visible = false, source.angle = 30, source.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    source.zOrder = 7, source.xVel = 8, source.yVel = 9, source.spin = 10, source.scroll = false;
    source.persistent = false, source.parallax = true, source.solid = true;
    source.frame = 2.5f, source.animSpeed = 0.5f, source.animLoop = false;
    // The source is linked so the test can check that the copy takes neither its links nor its
    // place in the list.
    OpenGLSpriteBase* head = nullptr;
    source.insertIntoList(&head);

    OpenGLSprite copy;
    // After copyFrom the copy matches every field set above except three: parallax and solid stay
    // false as on the fresh copy, and list stays null. The source remains the head.
    copy.copyFrom(source);
    EXPECT_EQ(copy.textures, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(copy.x, 1);
    EXPECT_EQ(copy.y, 2);
    EXPECT_EQ(copy.xSize, 3);
    EXPECT_EQ(copy.ySize, 4);
    EXPECT_EQ(copy.scale, 5);
    EXPECT_EQ(copy.xCentre, 0.1f);
    EXPECT_EQ(copy.yCentre, 0.2f);
    EXPECT_TRUE(copy.xFlip && copy.yFlip);
    EXPECT_FALSE(copy.visible);
    EXPECT_EQ(copy.angle, 30);
    EXPECT_EQ(copy.colour, source.colour);
    EXPECT_EQ(copy.zOrder, 7);
    EXPECT_EQ(copy.xVel, 8);
    EXPECT_EQ(copy.yVel, 9);
    EXPECT_EQ(copy.spin, 10);
    EXPECT_FALSE(copy.scroll);
    EXPECT_FALSE(copy.persistent);
    EXPECT_EQ(copy.frame, 2.5f);
    EXPECT_EQ(copy.animSpeed, 0.5f);
    EXPECT_FALSE(copy.animLoop);
    EXPECT_FALSE(copy.parallax);
    EXPECT_FALSE(copy.solid);
    EXPECT_EQ(copy.list, nullptr);
    EXPECT_EQ(head, &source);
}

TEST(SpriteCopy, BetweenASpriteAndATileMapOnlyTheCommonFieldsCome) {
    OpenGLTilemap map;
    map.setTextures({1, 2});
    map.x = 40;
    // Two columns and one row: cell 0 shows texture index 1 and cell 1 shows texture index 0.
    map.setTiles(2, 1, {1, 0});
    map.xRepeat = false;

    OpenGLSprite sprite;
    sprite.frame = 3;
    sprite.animSpeed = 2;
    // Only the fields both kinds share are copied. The sprite's frame 3 is then validated against
    // the two new textures and wraps to 1, while animSpeed is not taken from the map and stays 2.
    sprite.copyFrom(map);
    EXPECT_EQ(sprite.x, 40);
    EXPECT_EQ(sprite.textures, (std::vector<int>{1, 2}));
    EXPECT_EQ(sprite.frame, 1) << "validated against the new textures";
    EXPECT_EQ(sprite.animSpeed, 2);
    EXPECT_EQ(sprite.xCentre, 0) << "the map's centre is a common field";

    OpenGLTilemap other;
    other.setTiles(1, 1, {0});
    // Copying from a sprite leaves the map's own 1 by 1 tiles alone.
    other.copyFrom(sprite);
    EXPECT_EQ(other.tilesX, 1);
    EXPECT_EQ(other.tiles, (std::vector<int>{0}));
    // From map to map the tile layout comes too, but the target's repeat flag stays true although
    // the source's is false.
    other.copyFrom(map);
    EXPECT_EQ(other.tilesX, 2);
    EXPECT_EQ(other.tiles, (std::vector<int>{1, 0}));
    EXPECT_TRUE(other.xRepeat) << "the repeat flags are not copied";
    EXPECT_TRUE(other.solid);
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST(SpriteGeometryTest, ASpriteIsOneQuadWithItsFramesTexture) {
    OpenGLSprite s;
    s.colour = {0.25f, 0.5f, 0.75f, 1};
    s.solid = true;
    SpriteGeometry g;
    // With no textures there is nothing to draw, so no entry is emitted.
    s.buildGeometry(g, glm::mat4(1.0f));
    EXPECT_TRUE(g.drawList.empty()) << "no textures";

    s.setTextures({11, 12, 13});
    // The frame is truncated to pick the texture: 1.9 selects index 1, which is handle 12.
    s.frame = 1.9f;
    s.buildGeometry(g, glm::mat4(1.0f));
    // One quad is two triangles, hence two draw entries, each with the frame's texture and the
    // sprite's solid flag.
    ASSERT_EQ(g.drawList.size(), 2u);
    for (const SpriteDrawEntry& e : g.drawList) {
        EXPECT_EQ(e.texture, 12);
        EXPECT_TRUE(e.solid);
    }
    // Six corners of two floats each make the unit square as two triangles, (0,0)(1,0)(1,1) and
    // (0,0)(1,1)(0,1). With the identity transform the positions and the texture coordinates are
    // the same square.
    const std::vector<float> square = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    EXPECT_EQ(g.positions, square);
    EXPECT_EQ(g.texCoords, square);
    // Four RGBA floats for each of the six corners, each set to the sprite's colour.
    ASSERT_EQ(g.colours.size(), 24u);
    for (size_t k = 0; k < 24; k += 4)
        EXPECT_EQ(std::vector<float>(g.colours.begin() + long(k), g.colours.begin() + long(k) + 4),
                  (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));

    // A frame put out of range behind validateFrame's back draws nothing.
    for (float frame : {-0.5f, 3.0f, nan, inf}) {
        // The geometry is cleared before each build so that only this frame's output is checked.
        g.clear();
        // The frame is set directly, so validateFrame does not pull -0.5, 3.0 (the texture count),
        // NaN or infinity back into range.
        s.frame = frame;
        s.buildGeometry(g, glm::mat4(1.0f));
        EXPECT_TRUE(g.drawList.empty()) << frame;
    }
}

// The transform the renderer draws a scrolling object with in the default 640 by 480 area,
// with the camera at (cameraX, cameraY).
glm::mat4 drawnWith(const OpenGLSpriteBase& o, float cameraX = 0, float cameraY = 0) {
    // Pixels become clip space: the 640 pixels span the 2 units from -1 to 1, and y is negated so
    // that it grows downwards. For example, pixel (640, 0) with no camera maps to (1, 1).
    glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f / 640, -2.0f / 480, 1));
    // Shifting by the camera and by half the area puts camera pixel (cameraX, cameraY) at the
    // top-left corner, (-1, 1).
    m = glm::translate(m, glm::vec3(-cameraX - 320, -cameraY - 240, 0));
    // One object unit is xSize·scale by ySize·scale pixels, and shifting by the centre puts that
    // fraction of a unit at (x, y). For the tile map a unit is one cell, so with x = -288 and 32
    // pixel cells, column 9 starts at pixel 0.
    m = glm::translate(m, glm::vec3(o.x, o.y, 0));
    m = glm::scale(m, glm::vec3(o.xSize * o.scale, o.ySize * o.scale, 1));
    return glm::translate(m, glm::vec3(-o.xCentre, -o.yCentre, 0));
}

// The cells a map emits, as (column, row) of each quad's first corner.
std::vector<std::pair<int, int>> cellsOf(const SpriteGeometry& g) {
    std::vector<std::pair<int, int>> cells;
    // Each quad is twelve floats; its first two are the first corner in cell units, truncated to
    // whole cells.
    for (size_t k = 0; k < g.positions.size(); k += 12)
        cells.emplace_back(int(g.positions[k]), int(g.positions[k + 1]));
    return cells;
}

class TileMapGeometry : public ::testing::Test {
protected:
    OpenGLTilemap map;
    SpriteGeometry g;

    void SetUp() override {
        // Two textures, 21 and 22, and a 10 by 10 map of alternating 0 and 1 entries. Because 10
        // is even, cell (x, y) shows 21 or 22 by the parity of x.
        map.setTextures({21, 22});
        std::vector<int> tiles(100);
        for (size_t k = 0; k < tiles.size(); ++k) tiles[k] = int(k % 2);
        map.setTiles(10, 10, tiles);
    }

    size_t tilesBuilt(float cameraX = 0, float cameraY = 0) {
        g.clear();
        // The map is built with the transform the renderer would use, so it picks visible cells
        // from the real screen area.
        map.buildGeometry(g, drawnWith(map, cameraX, cameraY));
        // Every draw entry brings six position floats, three corners of two floats each; a tile is
        // two entries, so the entry count is halved to count tiles.
        EXPECT_EQ(g.positions.size(), g.drawList.size() * 6);
        return g.drawList.size() / 2;
    }
};

TEST_F(TileMapGeometry, ANonRepeatingMapEmitsOnlyWhatIsOnScreen) {
    // Maps repeat by default; turning both flags off limits drawing to the map's own 10 by 10
    // cells.
    map.xRepeat = map.yRepeat = false;
    EXPECT_EQ(tilesBuilt(), 100u) << "320 by 320 pixels, wholly on screen";
    // Scrolled left until only the right column is on screen.
    map.x = -288;
    EXPECT_EQ(tilesBuilt(), 10u);
    for (auto [x, y] : cellsOf(g)) EXPECT_EQ(x, 9);
    EXPECT_EQ(tilesBuilt(31, 0), 10u) << "one pixel of it left";
    EXPECT_EQ(tilesBuilt(33, 0), 0u) << "past it";
    EXPECT_EQ(tilesBuilt(0, 1000), 0u);
}

TEST_F(TileMapGeometry, TilesShowTheirTexturesAndOutOfRangeEntriesStayEmpty) {
    map.xRepeat = map.yRepeat = false;
    // Three columns and two rows. The entry -1 is empty, 2 names a third texture when there are
    // only two, and cell (2, 1) has no entry. So only (0,0) with 21 and (1,0) and (1,1) with 22
    // are built, with two entries each.
    map.setTiles(3, 2, {0, 1, -1, 2, 1});   // 2 is past the textures; the sixth entry is missing
    map.solid = false;
    ASSERT_EQ(tilesBuilt(), 3u);
    EXPECT_EQ(cellsOf(g), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}));
    const int expected[] = {21, 21, 22, 22, 22, 22};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(g.drawList[k].texture, expected[k]);
        EXPECT_FALSE(g.drawList[k].solid);
    }
    // Each tile samples its whole texture; the second tile's corners are the unit square moved one
    // cell to the right.
    EXPECT_EQ(std::vector<float>(g.texCoords.begin(), g.texCoords.begin() + 12),
              (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(std::vector<float>(g.positions.begin() + 12, g.positions.begin() + 24),
              (std::vector<float>{1, 0, 2, 0, 2, 1, 1, 0, 2, 1, 1, 1}));
}

TEST_F(TileMapGeometry, ARepeatingMapCoversTheScreenAndWrapsBothWays) {
    // A 2 by 2 pattern whose cell (1, 1) is empty.
    map.setTiles(2, 2, {0, 1, 1, -1});
    // With 32 pixel cells offset by 16, the screen's 0 to 640 spans cell positions -0.5 to 19.5,
    // and 0 to 480 spans -0.5 to 14.5. The odd columns -1 to 19 number 11 and the odd rows -1 to
    // 13 number 8; those are the cells that wrap onto the empty one.
    map.x = map.y = 16;   // half a cell in: columns -1 to 19, rows -1 to 14
    // 21 by 16 cells, less the 11 by 8 whose wrapped cell (1, 1) is empty.
    EXPECT_EQ(tilesBuilt(), 21u * 16u - 11u * 8u);
    std::vector<std::pair<int, int>> cells = cellsOf(g);
    // Cells come row by row, columns within a row. (-1, -1) wraps to the empty (1, 1), so the
    // first cell built is (0, -1), which wraps to (0, 1), entry 1.
    EXPECT_EQ(cells.front(), (std::pair<int, int>{0, -1}));
    EXPECT_EQ(g.drawList.front().texture, 22) << "row -1 wraps to row 1";
    // The last cell, (19, 14), wraps to (1, 0), which is also entry 1 and texture 22.
    EXPECT_EQ(cells.back(), (std::pair<int, int>{19, 14}));
    EXPECT_EQ(g.drawList.back().texture, 22);

    // Far away the map still covers the screen, with the same cell count.
    map.x = map.y = 16 - 32 * 1000000;
    EXPECT_EQ(tilesBuilt(), 21u * 16u - 11u * 8u);
}

TEST_F(TileMapGeometry, RangesThatCannotBeDrawnEmitNothing) {
    struct Case {
        const char* what;
        void (*change)(OpenGLTilemap&);
        float cameraX;
    };
    // Each case either changes the map or passes a camera x, and every case must yield no tiles.
    // At scale 0.0001 the 32 pixel cells are 0.0032 pixels, so a repeating map would need 200,000
    // by 150,000 of them.
    const Case cases[] = {
        {"no textures", [](OpenGLTilemap& m) { m.textures.clear(); }, 0},
        {"no columns", [](OpenGLTilemap& m) { m.setTiles(0, 3, {0, 0, 0}); }, 0},
        {"negative rows", [](OpenGLTilemap& m) { m.setTiles(3, -2, {0, 0, 0}); }, 0},
        {"no width", [](OpenGLTilemap& m) { m.xSize = 0; }, 0},
        {"no scale", [](OpenGLTilemap& m) { m.scale = 0; }, 0},
        {"a tiny scale over a repeating map", [](OpenGLTilemap& m) { m.scale = 0.0001f; }, 0},
        {"a NaN position", [](OpenGLTilemap& m) { m.x = nan; }, 0},
        {"an infinite size", [](OpenGLTilemap& m) { m.ySize = inf; }, 0},
        {"a NaN scale", [](OpenGLTilemap& m) { m.scale = nan; }, 0},
        {"a NaN camera", [](OpenGLTilemap&) {}, nan},
        {"a camera beyond the int range", [](OpenGLTilemap&) {}, 1e20f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again to restore the textures and tiles that a previous case cleared or
        // replaced. Scale, x and the sizes are reset by hand, since SetUp does not set them.
        SetUp();
        map.scale = 1, map.x = 0, map.xSize = map.ySize = 32;
        c.change(map);
        EXPECT_EQ(tilesBuilt(c.cameraX), 0u);
    }
}

TEST_F(TileMapGeometry, TheVisibleRangeIsBoundedAndClamped) {
    // 0.0001 of a 32 pixel cell: 200,000 by 150,000 cells, far over the limit.
    map.scale = 0.0001f;
    // 640 / (32·0.0001) = 200,000 columns and 480 / 0.0032 = 150,000 rows; the range comes back
    // empty rather than cut down.
    EXPECT_TRUE(map.visibleCells(drawnWith(map)).empty());
    // Without repeat the range is the map's, however small it is drawn.
    map.xRepeat = map.yRepeat = false;
    // Ranges are half-open: x0 of 0 and x1 of 10 cover the ten columns.
    OpenGLTilemap::CellRange range = map.visibleCells(drawnWith(map));
    EXPECT_EQ(range.x0, 0);
    EXPECT_EQ(range.x1, 10);
    EXPECT_EQ(range.y0, 0);
    EXPECT_EQ(range.y1, 10);
    EXPECT_EQ(tilesBuilt(), 100u);

    // Cells of 0.625 pixels: 1024 by 768 of them are within the limit; of 0.5 pixels,
    // 1280 by 960 are over it.
    map.xRepeat = map.yRepeat = true;
    // A cell of 0.625 pixels needs 640 / 0.625 = 1024 columns and 480 / 0.625 = 768 rows, and
    // these are accepted. Cells of 0.5 pixels need 1280 by 960 and are refused, so the limit lies
    // between the two.
    map.scale = 0.625f / 32;
    range = map.visibleCells(drawnWith(map));
    EXPECT_EQ(range.x1 - range.x0, 1024);
    EXPECT_EQ(range.y1 - range.y0, 768);
    map.scale = 0.5f / 32;
    EXPECT_TRUE(map.visibleCells(drawnWith(map)).empty());
}

}  // namespace

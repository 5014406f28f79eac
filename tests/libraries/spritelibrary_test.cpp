// The sprite library without a display: its registration table, the program start, handles
// and the bound object, type restrictions, the live-object limit, what redraws, and the draw
// hook's removal of one-frame objects.
#include "libraries/spritelibrary/spritelibrary.h"

#include "host/openglsprite.h"
#include "host/openglspriteengine.h"
#include "host/opengltilemap.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Counts redraws and runs the hooks as the 2D manager does: after every draw, a redraw in the
// simple mode being a draw of everything.
struct HookedGraphics final : IGraphics2D {
    // Reset by tests before a call and read after it to see whether that call redrew.
    int redraws = 0;
    int drawMode = TEXT_SIMPLE;
    std::vector<DrawHook> hooks;
    void setMode(int mode) override { drawMode = mode; }
    int mode() override { return drawMode; }
    // Calls each hook in the order it was added, passing the flags through unchanged.
    void draw(DrawFlags flags) override {
        for (size_t k = 0; k < hooks.size(); ++k) hooks[k](flags);
    }
    // In the simple mode every redraw is a full draw, so the hooks run and remove one-frame
    // objects; in TEXT_BUFFERED a redraw only counts.
    void redraw() override {
        ++redraws;
        if (drawMode == TEXT_SIMPLE) draw(DRAW_ALL);
    }
    void addDrawHook(DrawHook hook) override { hooks.push_back(std::move(hook)); }
};

class SpriteLibraryTest : public ::testing::Test {
protected:
    std::shared_ptr<HookedGraphics> graphics = std::make_shared<HookedGraphics>();
    // An engine with no devices, so nothing is rendered; tests read its list, camera and area
    // fields directly.
    std::shared_ptr<OpenGLSpriteEngine> engine = std::make_shared<OpenGLSpriteEngine>(nullptr, nullptr, false);
    SpriteLibrary lib{graphics, engine};
    LibraryHarness h{{&lib}};

    // The program is started before every test, so the store and engine begin reset.
    void SetUp() override { ASSERT_TRUE(h.startProgram()); }

    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(0, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
    float real(const std::string& name, const std::vector<Arg>& args = {}) { return call(name, args).r; }
    int integer(const std::string& name, const std::vector<Arg>& args = {}) { return call(name, args).i; }

    // The engine's list from its head, as handles.
    std::vector<int> drawOrder() {
        std::vector<int> handles;
        for (const OpenGLSpriteBase* o = engine->spriteList; o; o = o->next)
            for (size_t k = 1; k < lib.sprites.slots.size(); ++k)
                if (lib.sprites.isValid(int(k)) && lib.sprites.slots[k] == o) handles.push_back(int(k));
        return handles;
    }
};

// Every getter is registered twice, first on the bound object with no argument and then by handle.
// Vector getters return a one-dimensional REAL array and truth getters return INT.
TEST_F(SpriteLibraryTest, RegistersEveryConstantAndFunctionInOrder) {
    const PluginLibrary& p = *h.manager.libraries[0];
    const std::vector<std::string> getters = {
        "sprframe", "sprx", "spry", "sprpos", "sprzorder", "sprxsize", "sprysize", "sprscale",
        "sprxcentre", "sprycentre", "sprxflip", "spryflip", "sprvisible", "sprangle", "sprcolor",
        "spralpha", "sprparallax", "sprsolid", "sprleft", "sprright", "sprtop", "sprbottom",
        "sprxvel", "spryvel", "sprvel", "sprspin", "spranimspeed", "spranimloop", "spranimdone",
        "sprscroll", "sprpersistent"};
    const std::set<std::string> vectors = {"sprpos", "sprcolor", "sprvel"};
    const std::set<std::string> truths = {"sprxflip", "spryflip", "sprvisible", "sprparallax", "sprsolid",
                                          "spranimloop", "spranimdone", "sprscroll", "sprpersistent"};
    auto getter = [&](const std::string& name, const char* param) {
        return name + "(" + param + ")->" + (vectors.count(name) ? "r[1]" : truths.count(name) ? "i" : "r");
    };

    std::vector<std::string> expected = {
        "newsprite()->i conditional", "newsprite(i)->i conditional", "newsprite(i[1])->i conditional",
        "newtilemap()->i conditional", "newtilemap(i)->i conditional", "newtilemap(i[1])->i conditional",
        "deletesprite(i) conditional", "bindsprite(i)", "sprsettexture(i) conditional",
        "sprsettextures(i[1]) conditional", "spraddtexture(i) conditional",
        "spraddtextures(i[1]) conditional", "sprsetframe(r) conditional", "sprsetx(r) conditional",
        "sprsety(r) conditional", "sprsetzorder(r) conditional", "sprsetpos(r[1]) conditional",
        "sprsetpos(r,r) conditional", "sprsetxsize(r) conditional", "sprsetysize(r) conditional",
        "sprsetsize(r[1]) conditional", "sprsetsize(r,r) conditional", "sprsetscale(r) conditional",
        "sprsetxcentre(r) conditional", "sprsetycentre(r) conditional", "sprsetxflip(i) conditional",
        "sprsetyflip(i) conditional", "sprsetvisible(i) conditional", "sprsetangle(r) conditional",
        "sprsetcolor(r[1]) conditional", "sprsetcolor(r,r,r) conditional",
        "sprsetcolor(r,r,r,r) conditional", "sprsetalpha(r) conditional",
        "sprsetparallax(i) conditional", "sprsetsolid(i) conditional", "sprsetscroll(i) conditional",
        "sprsetpersistent(i)", "resizespritearea(r,r) conditional", "spriteareawidth()->r",
        "spriteareaheight()->r"};
    for (const std::string& g : getters) expected.push_back(getter(g, ""));
    for (const std::string& g : getters) expected.push_back(getter(g, "i"));
    for (const char* line :
         {"sprsetxvel(r)", "sprsetyvel(r)", "sprsetvel(r[1])", "sprsetvel(r,r)", "sprsetspin(r)",
          "sprsetanimspeed(r)", "sprsetanimloop(i)", "animatesprites() conditional",
          "animatesprites(r) conditional", "animatespriteframes() conditional",
          "animatespriteframes(r) conditional", "copysprite(i) conditional", "sprtype()->i",
          "sprxtiles()->i", "sprytiles()->i", "sprtype(i)->i", "sprxtiles(i)->i", "sprytiles(i)->i",
          "sprsettiles(i[2]) conditional", "sprsetxrepeat(i) conditional",
          "sprsetyrepeat(i) conditional", "sprxrepeat()->i", "spryrepeat()->i", "sprxrepeat(i)->i",
          "spryrepeat(i)->i", "sprcamerasetx(r) conditional", "sprcamerasety(r) conditional",
          "sprcamerasetz(r) conditional", "sprcamerasetpos(r,r) conditional",
          "sprcamerasetpos(r[1]) conditional", "sprcamerasetangle(r) conditional", "sprcamerax()->r",
          "sprcameray()->r", "sprcameraz()->r", "sprcamerapos()->r[1]", "sprcameraangle()->r",
          "sprcamerafov()->r", "sprcamerasetfov(r) conditional", "clearsprites() conditional",
          "spritecount()->i"})
        expected.push_back(line);
    EXPECT_EQ(describeFunctions(p), expected);

    std::set<std::string> names;
    for (const auto& entry : p.functionNames) names.insert(entry.first);
    // Specs minus distinct names, 145 − 97 = 48, is the number of overloads that share a name with
    // an earlier spec.
    EXPECT_EQ(p.constants.size() + p.registeredSpecs.size(), 145u);
    EXPECT_EQ(p.constants.size() + names.size(), 97u);
    const std::pair<const char*, int> constants[] = {{"spr_invalid", 0}, {"spr_sprite", 1}, {"spr_tilemap", 2}};
    for (auto [name, value] : constants) {
        ASSERT_NE(p.findConstant(name), nullptr) << name;
        EXPECT_EQ(p.findConstant(name)->intValue, value) << name;
    }
}

// A new start empties the store and the engine list and unbinds. It also sets the camera back to 0
// with a field of view of 60 and the sprite area to 640 by 480. Handles restart at 1.
TEST_F(SpriteLibraryTest, StartClearsTheStoreAndResetsTheEngine) {
    call("newsprite");
    call("newtilemap");
    call("sprcamerasetpos", {R(5), R(6)});
    call("sprcamerasetz", {R(7)});
    call("sprcamerasetangle", {R(8)});
    call("sprcamerasetfov", {R(90)});
    call("resizespritearea", {R(100), R(50)});
    ASSERT_EQ(integer("spritecount"), 2);

    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(integer("spritecount"), 0);
    EXPECT_EQ(engine->spriteList, nullptr);
    EXPECT_EQ(lib.boundHandle, 0);
    EXPECT_EQ(integer("sprtype", {I(1)}), SPR_INVALID);
    EXPECT_EQ(call("sprcamerapos").array, (std::vector<float>{0, 0}));
    EXPECT_EQ(real("sprcameraz"), 0);
    EXPECT_EQ(real("sprcameraangle"), 0);
    EXPECT_EQ(real("sprcamerafov"), 60);
    EXPECT_EQ(real("spriteareawidth"), 640);
    EXPECT_EQ(real("spriteareaheight"), 480);
    EXPECT_EQ(integer("newsprite"), 1) << "handles start again at 1";
}

// Creating an object binds it, so the setter right after newsprite acts on it. An INT argument
// gives one texture and an array gives all of them.
TEST_F(SpriteLibraryTest, NewObjectsAreBoundAndHandlesAreReused) {
    int first = integer("newsprite");
    call("sprsetx", {R(10)});
    EXPECT_EQ(real("sprx", {I(first)}), 10);
    int map = integer("newtilemap", {I(5)});
    EXPECT_EQ(lib.boundHandle, map);
    EXPECT_EQ(lib.object<OpenGLTilemap>(map)->textures, (std::vector<int>{5}));
    int third = integer("newsprite", {IA({7, 8, 9})});
    EXPECT_EQ(lib.object<OpenGLSprite>(third)->textures, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(integer("spritecount"), 3);
    EXPECT_EQ(integer("sprtype"), SPR_SPRITE);
    EXPECT_EQ(integer("sprtype", {I(map)}), SPR_TILEMAP);

    // The bound handle survives its object's deletion and names the next object to take it.
    call("deletesprite", {I(third)});
    EXPECT_EQ(lib.boundHandle, third);
    EXPECT_EQ(integer("sprtype"), SPR_INVALID);
    call("sprsetx", {R(99)});
    EXPECT_EQ(integer("spritecount"), 2);
    EXPECT_EQ(integer("newsprite"), third);
    EXPECT_EQ(real("sprx"), 0) << "a new object with its defaults";

    // bindsprite stores any number without checking it; binding first again shows its x of 10
    // kept.
    call("bindsprite", {I(12345)});
    EXPECT_EQ(lib.boundHandle, 12345) << "bound without a test";
    call("bindsprite", {I(first)});
    EXPECT_EQ(real("sprx"), 10);
}

// A tile map ignores the sprite-only setters. The handle form of a sprite getter answers 0 for a
// tile map, while the bound form reads the same field from any type. With a tile map bound,
// sprxrepeat reads its default -1, and sprleft reads 0 because derived getters are for sprites.
TEST_F(SpriteLibraryTest, InvalidHandlesAndTheOtherTypeAreSilent) {
    int sprite = integer("newsprite", {IA({1, 1, 1, 1})});
    call("sprsetframe", {R(2.5f)});
    call("sprsetxvel", {R(4)});
    int map = integer("newtilemap");
    call("sprsetxvel", {R(3)});
    call("sprsetframe", {R(1)});       // sprites only: nothing
    call("sprsetanimspeed", {R(1)});   // sprites only: nothing
    EXPECT_EQ(lib.object<OpenGLTilemap>(map)->xVel, 3);

    EXPECT_EQ(real("sprframe"), 0);
    EXPECT_EQ(real("sprframe", {I(sprite)}), 2.5f);
    EXPECT_EQ(real("sprxvel"), 3) << "the bound form reads any type";
    EXPECT_EQ(real("sprxvel", {I(map)}), 0) << "the handle form reads sprites only";
    EXPECT_EQ(real("sprxvel", {I(sprite)}), 4);
    EXPECT_EQ(call("sprvel", {I(map)}).array, (std::vector<float>{0, 0}));
    EXPECT_EQ(integer("sprxtiles", {I(sprite)}), 0);
    EXPECT_EQ(integer("sprxrepeat", {I(sprite)}), 0);
    EXPECT_EQ(integer("sprxrepeat"), -1);
    EXPECT_EQ(real("sprleft"), 0) << "derived getters are for sprites";

    // For each invalid handle, getters answer zeros of the right shape. Deleting it and every
    // setter on it cause no redraw. Copying the valid map into an invalid bound handle changes
    // nothing either.
    for (int invalid : {0, -1, 999, sprite + 100}) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(integer("sprtype", {I(invalid)}), 0);
        EXPECT_EQ(real("sprx", {I(invalid)}), 0);
        EXPECT_EQ(integer("sprvisible", {I(invalid)}), 0);
        EXPECT_EQ(call("sprcolor", {I(invalid)}).array, (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(call("sprpos", {I(invalid)}).array, (std::vector<float>{0, 0}));
        graphics->redraws = 0;
        call("deletesprite", {I(invalid)});
        EXPECT_EQ(graphics->redraws, 0);
        call("bindsprite", {I(invalid)});
        call("sprsetx", {R(1)});
        call("sprsettexture", {I(3)});
        call("sprsettiles", {IG(1, 1, {0})});
        call("copysprite", {I(map)});
        EXPECT_EQ(graphics->redraws, 0) << "nothing changed, nothing redrawn";
        EXPECT_EQ(call("sprcolor").array, (std::vector<float>{0, 0, 0, 0}));
    }
    // Both objects made at the start survive every invalid call.
    EXPECT_EQ(integer("spritecount"), 2);
}

// TEXT_BUFFERED stops redraws from drawing. Once the limit is reached both constructors return 0
// and set boundHandle to 0, so the following setter lands on nothing and handle 1 keeps x = 0.
TEST_F(SpriteLibraryTest, AtTheLimitNothingIsCreatedOrBound) {
    graphics->setMode(TEXT_BUFFERED);   // nothing to draw between the calls
    for (int k = 0; k < SpriteLibrary::maxLiveObjects; ++k) lib.create(SPR_SPRITE);
    ASSERT_EQ(integer("spritecount"), SpriteLibrary::maxLiveObjects);
    EXPECT_EQ(integer("newsprite", {I(1)}), 0);
    EXPECT_EQ(integer("newtilemap"), 0);
    EXPECT_EQ(lib.boundHandle, 0);
    call("sprsetx", {R(10)});
    EXPECT_EQ(real("sprx", {I(1)}), 0);
    EXPECT_EQ(integer("spritecount"), SpriteLibrary::maxLiveObjects);
    // Freeing handle 77 makes room, and the next sprite takes exactly that handle.
    call("deletesprite", {I(77)});
    EXPECT_EQ(integer("newsprite"), 77) << "room again once one goes";
    call("clearsprites");
    EXPECT_EQ(integer("spritecount"), 0);
    EXPECT_EQ(engine->spriteList, nullptr);
    EXPECT_EQ(lib.boundHandle, 77) << "clearing leaves the bound handle";
}

// Zero, negative and NaN sizes each fail with the same text, and the area keeps 640 by 480 until a
// valid size is given.
TEST_F(SpriteLibraryTest, TheSpriteAreaMustHaveASize) {
    for (auto [w, h2] : {std::pair{0.0f, 100.0f}, {100.0f, -1.0f}, {-5.0f, -5.0f}, {NAN, 10.0f}}) {
        CallResult r = h.call(0, "resizespritearea", {R(w), R(h2)});
        EXPECT_TRUE(r.error) << w << "," << h2;
        EXPECT_EQ(r.errorText, "Function error: Width and height must both be greater than 0");
        EXPECT_EQ(engine->areaWidth, 640);
        EXPECT_EQ(engine->areaHeight, 480);
    }
    call("resizespritearea", {R(320), R(200)});
    EXPECT_EQ(real("spriteareawidth"), 320);
    EXPECT_EQ(real("spriteareaheight"), 200);
}

// Any nonzero INT reads back as -1, so xflip 7 gives -1 and parallax -1 stays -1. A three-element
// colour keeps the alpha, and a three-element velocity uses only its first two.
TEST_F(SpriteLibraryTest, PropertiesSetOnTheBoundObjectReadBackBothWays) {
    int s = integer("newsprite", {IA({1, 2, 3, 4})});
    call("sprsetpos", {R(10), R(20)});
    call("sprsetsize", {V({40, 50})});
    call("sprsetscale", {R(2)});
    call("sprsetxcentre", {R(0.25f)});
    call("sprsetycentre", {R(1)});
    call("sprsetxflip", {I(7)});
    call("sprsetvisible", {I(0)});
    call("sprsetangle", {R(45)});
    call("sprsetcolor", {R(0.1f), R(0.2f), R(0.3f), R(0.4f)});
    call("sprsetcolor", {V({0.5f, 0.6f, 0.7f})});   // three elements: the alpha stays
    call("sprsetparallax", {I(-1)});
    call("sprsetsolid", {I(1)});
    call("sprsetscroll", {I(0)});
    call("sprsetpersistent", {I(1)});
    call("sprsetvel", {V({3, 4, 99})});
    call("sprsetspin", {R(6)});
    call("sprsetanimspeed", {R(0.5f)});
    call("sprsetanimloop", {I(0)});

    for (std::vector<Arg> of : {std::vector<Arg>{}, std::vector<Arg>{I(s)}}) {
        SCOPED_TRACE(of.empty() ? "bound" : "by handle");
        EXPECT_EQ(call("sprpos", of).array, (std::vector<float>{10, 20}));
        EXPECT_EQ(real("sprxsize", of), 40);
        EXPECT_EQ(real("sprysize", of), 50);
        EXPECT_EQ(real("sprscale", of), 2);
        EXPECT_EQ(real("sprxcentre", of), 0.25f);
        EXPECT_EQ(integer("sprxflip", of), -1);
        EXPECT_EQ(integer("spryflip", of), 0);
        EXPECT_EQ(integer("sprvisible", of), 0);
        EXPECT_EQ(real("sprangle", of), 45);
        EXPECT_EQ(call("sprcolor", of).array, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.4f}));
        EXPECT_EQ(real("spralpha", of), 0.4f);
        EXPECT_EQ(integer("sprparallax", of), -1);
        EXPECT_EQ(integer("sprsolid", of), -1);
        EXPECT_EQ(integer("sprscroll", of), 0);
        EXPECT_EQ(integer("sprpersistent", of), -1);
        EXPECT_EQ(call("sprvel", of).array, (std::vector<float>{3, 4}));
        EXPECT_EQ(real("sprspin", of), 6);
        EXPECT_EQ(real("spranimspeed", of), 0.5f);
        EXPECT_EQ(integer("spranimloop", of), 0);
        // 80 by 100 on screen, the position a quarter in from the left and at the bottom.
        EXPECT_EQ(real("sprleft", of), -10);
        EXPECT_EQ(real("sprright", of), 70);
        EXPECT_EQ(real("sprtop", of), -80);
        EXPECT_EQ(real("sprbottom", of), 20);
    }
    // With one element, green and blue become 0 but alpha keeps 0.4. With five elements, the first
    // four are used and the fifth is ignored.
    call("sprsetcolor", {V({0.9f})});   // what the array lacks is 0
    EXPECT_EQ(call("sprcolor").array, (std::vector<float>{0.9f, 0, 0, 0.4f}));
    call("sprsetcolor", {V({1, 1, 1, 0, 5})});
    EXPECT_EQ(call("sprcolor").array, (std::vector<float>{1, 1, 1, 0}));
    // A three-REAL colour after sprsetalpha keeps the 0.75 alpha.
    call("sprsetalpha", {R(0.75f)});
    call("sprsetcolor", {R(0), R(0), R(1)});
    EXPECT_EQ(call("sprcolor").array, (std::vector<float>{0, 0, 1, 0.75f}));
}

// With four textures and looping on, 9.5 wraps to 9.5 − 8 = 1.5. With looping off, frames clamp
// just below the count: 3.9 is not done, but 3.999 is the last frame and counts as done. A NaN
// frame becomes 0.
TEST_F(SpriteLibraryTest, FramesAreValidatedAndTheAnimationEnds) {
    integer("newsprite", {IA({1, 2, 3, 4})});
    call("sprsetframe", {R(9.5f)});
    EXPECT_EQ(real("sprframe"), 1.5f);
    call("sprsetanimloop", {I(0)});
    call("sprsetframe", {R(3.9f)});
    EXPECT_EQ(integer("spranimdone"), 0);
    call("sprsetframe", {R(3.999f)});
    EXPECT_EQ(integer("spranimdone"), -1);
    call("sprsetframe", {R(NAN)});
    EXPECT_EQ(real("sprframe"), 0);

    // Setting one texture clamps 3.5 to 0.999, since looping is still off. spraddtexture(s)
    // appends to the list, while sprsettextures replaces it.
    call("sprsetframe", {R(3.5f)});
    call("sprsettexture", {I(9)});
    EXPECT_EQ(real("sprframe"), 0.999f) << "clamped to the one texture";
    call("spraddtextures", {IA({10, 11})});
    call("spraddtexture", {I(12)});
    EXPECT_EQ(lib.object<OpenGLSprite>(1)->textures, (std::vector<int>{9, 10, 11, 12}));
    call("sprsettextures", {IA({5, 6})});
    EXPECT_EQ(lib.object<OpenGLSprite>(1)->textures, (std::vector<int>{5, 6}));

    // Motion and frames advance by one unit of time unless told otherwise.
    call("sprsetanimloop", {I(-1)});
    call("sprsetframe", {R(0)});
    call("sprsetanimspeed", {R(0.5f)});
    call("sprsetxvel", {R(2)});
    call("animatesprites");
    EXPECT_EQ(real("sprx"), 2);
    EXPECT_EQ(real("sprframe"), 0.5f);
    call("animatespriteframes", {R(2)});
    EXPECT_EQ(real("sprx"), 2);
    EXPECT_EQ(real("sprframe"), 1.5f);
    call("animatesprites", {R(0.5f)});
    EXPECT_EQ(real("sprx"), 3);
    EXPECT_EQ(real("sprframe"), 1.75f);
    call("animatespriteframes");
    EXPECT_EQ(real("sprframe"), 0.25f);
}

// The argument's data is column by column, so (x, y) holds 10x + y. The map stores rows one after
// another: row 0 is 0, 10, 20 and row 1 is 1, 11, 21.
TEST_F(SpriteLibraryTest, TilesAreGivenByColumnAndRowAndKeptRowByRow) {
    int map = integer("newtilemap", {IA({1, 2})});
    // Three columns by two rows: element (x, y) is 10 x + y.
    call("sprsettiles", {IG(3, 2, {0, 1, 10, 11, 20, 21})});
    const OpenGLTilemap& m = *lib.object<OpenGLTilemap>(map);
    EXPECT_EQ(m.tiles, (std::vector<int>{0, 10, 20, 1, 11, 21}));
    EXPECT_EQ(integer("sprxtiles"), 3);
    EXPECT_EQ(integer("sprytiles", {I(map)}), 2);
    // Repeat defaults to -1 on each axis until set, and a tile map's centre and solid defaults
    // differ from a sprite's.
    call("sprsetxrepeat", {I(0)});
    EXPECT_EQ(integer("sprxrepeat", {I(map)}), 0);
    EXPECT_EQ(integer("spryrepeat"), -1);
    EXPECT_EQ(real("sprxcentre"), 0) << "a tile map's own defaults";
    EXPECT_EQ(integer("sprsolid"), -1);
}

// The list runs from the highest z order to the lowest. A new object goes ahead of existing ones
// with equal z, so c, b, a. Raising a to 5 moves it to the head.
TEST_F(SpriteLibraryTest, ZOrderAndCopyingResortTheDrawList) {
    int a = integer("newsprite");
    int b = integer("newsprite");
    int c = integer("newtilemap");
    EXPECT_EQ(drawOrder(), (std::vector<int>{c, b, a})) << "newer ahead of equal z";
    call("bindsprite", {I(a)});
    call("sprsetzorder", {R(5)});
    EXPECT_EQ(drawOrder(), (std::vector<int>{a, c, b}));

    // A tile map copied into a sprite: the common fields, z order included, and a new place.
    call("bindsprite", {I(c)});
    call("sprsetzorder", {R(-2)});
    call("sprsetpos", {V({7, 8})});
    call("sprsettextures", {IA({4, 5})});
    call("sprsettiles", {IG(1, 1, {1})});
    call("bindsprite", {I(b)});
    call("sprsetframe", {R(0.5f)});
    call("sprsetsolid", {I(0)});
    EXPECT_EQ(drawOrder(), (std::vector<int>{a, b, c}));
    // b takes c's z order of −2 and its position, but keeps its own frame, solid flag and sprite
    // type. With z equal to c's, b keeps its place ahead of c.
    call("copysprite", {I(c)});
    EXPECT_EQ(drawOrder(), (std::vector<int>{a, b, c})) << "equal z: it stays";
    EXPECT_EQ(real("sprzorder"), -2);
    EXPECT_EQ(call("sprpos").array, (std::vector<float>{7, 8}));
    EXPECT_EQ(real("sprframe"), 0.5f);
    EXPECT_EQ(integer("sprsolid"), 0);
    EXPECT_EQ(integer("sprtype"), SPR_SPRITE);

    // The tile map takes a's z order of 5 but keeps its own grid. It moves up the list to sit
    // right after a.
    call("bindsprite", {I(c)});
    call("copysprite", {I(a)});
    EXPECT_EQ(lib.object<OpenGLTilemap>(c)->tiles, (std::vector<int>{1})) << "its own grid stays";
    EXPECT_EQ(drawOrder(), (std::vector<int>{a, c, b})) << "towards the head, behind equal z";
}

// Camera setters and getters act on the engine's fields. A three-element position uses only its
// first two values.
TEST_F(SpriteLibraryTest, CameraAndAreaAreTheEngines) {
    call("sprcamerasetx", {R(1)});
    call("sprcamerasety", {R(2)});
    EXPECT_EQ(call("sprcamerapos").array, (std::vector<float>{1, 2}));
    call("sprcamerasetpos", {V({3, 4, 5})});
    EXPECT_EQ(real("sprcamerax"), 3);
    EXPECT_EQ(real("sprcameray"), 4);
    call("sprcamerasetpos", {R(-1), R(-2)});
    EXPECT_EQ(engine->cameraX, -1);
    EXPECT_EQ(engine->cameraY, -2);
    call("sprcamerasetangle", {R(90)});
    call("sprcamerasetfov", {R(45)});
    EXPECT_EQ(engine->cameraAngle, 90);
    EXPECT_EQ(real("sprcamerafov"), 45);
}

// The count is reset before each call so one case's redraw does not spill into the next. Handle 2
// is the sprite made by the newsprite case, so deletesprite removes a live object.
TEST_F(SpriteLibraryTest, WhatRedraws) {
    integer("newsprite");
    struct Case {
        const char* name;
        std::vector<Arg> args;
        int redraws;
    };
    const Case cases[] = {
        {"sprsetx", {R(1)}, 1},          {"sprsetpersistent", {I(1)}, 0},
        {"sprsetxvel", {R(1)}, 0},       {"sprsetyvel", {R(1)}, 0},
        {"sprsetvel", {V({1, 2})}, 0},   {"sprsetvel", {R(1), R(2)}, 1},
        {"sprsetspin", {R(1)}, 0},       {"sprsetanimspeed", {R(1)}, 0},
        {"sprsetanimloop", {I(1)}, 0},   {"sprsetframe", {R(0)}, 1},
        {"sprsetzorder", {R(1)}, 1},     {"sprsettexture", {I(1)}, 1},
        {"bindsprite", {I(1)}, 0},       {"animatesprites", {}, 1},
        {"copysprite", {I(1)}, 1},       {"sprcamerasetz", {R(1)}, 1},
        {"sprx", {}, 0},                 {"newsprite", {}, 1},
        {"newtilemap", {I(1)}, 1},       {"deletesprite", {I(2)}, 1},
        {"clearsprites", {}, 1},
    };
    for (const Case& c : cases) {
        graphics->redraws = 0;
        call(c.name, c.args);
        EXPECT_EQ(graphics->redraws, c.redraws) << c.name << " with " << c.args.size() << " arguments";
    }
}

// In TEXT_BUFFERED nothing draws until draw is called by hand. A text-only draw removes nothing.
// Drawing the layer behind removes the non-persistent object with z 1. Drawing the layer in front
// removes the one with z −1. The persistent object stays through both.
TEST_F(SpriteLibraryTest, OneFrameObjectsGoAfterTheirLayerIsDrawn) {
    graphics->setMode(TEXT_BUFFERED);
    int behind = integer("newsprite");
    call("sprsetzorder", {R(1)});
    call("sprsetpersistent", {I(0)});
    int inFront = integer("newsprite");
    call("sprsetzorder", {R(-1)});
    call("sprsetpersistent", {I(0)});
    int kept = integer("newsprite");
    call("sprsetzorder", {R(-1)});

    graphics->draw(DRAW_TEXT);
    EXPECT_EQ(integer("spritecount"), 3);
    graphics->draw(DrawFlags(DRAW_TEXT | DRAW_SPRITES_BEHIND));
    EXPECT_EQ(integer("sprtype", {I(behind)}), SPR_INVALID);
    EXPECT_EQ(integer("sprtype", {I(inFront)}), SPR_SPRITE);
    EXPECT_EQ(integer("spritecount"), 2);
    graphics->draw(DRAW_SPRITES_INFRONT);
    EXPECT_EQ(integer("sprtype", {I(inFront)}), SPR_INVALID);
    EXPECT_EQ(integer("sprtype", {I(kept)}), SPR_SPRITE);
    EXPECT_EQ(drawOrder(), (std::vector<int>{kept}));
    EXPECT_EQ(integer("spritecount"), 1);

    // In the simple mode a function's own redraw shows the object once, and it is gone.
    graphics->setMode(TEXT_SIMPLE);
    int once = integer("newsprite");
    call("sprsetpersistent", {I(0)});
    call("sprsetx", {R(1)});
    EXPECT_EQ(integer("sprtype", {I(once)}), SPR_INVALID);
    EXPECT_EQ(integer("spritecount"), 1);
}

TEST_F(SpriteLibraryTest, TheHookDoesNothingWithoutALibrary) {
    // SpriteLibrary::instance is shared by every library. Constructing gone replaced it and
    // destroying gone cleared it, though gone's hook stays in other's list.
    std::shared_ptr<HookedGraphics> other = std::make_shared<HookedGraphics>();
    {
        SpriteLibrary gone(other, engine);
    }
    ASSERT_EQ(SpriteLibrary::instance, nullptr);
    other->draw(DRAW_ALL);   // the destroyed library's hook finds no instance to call
    // Points instance back at the fixture's lib, which is still alive and whose hook needs it.
    SpriteLibrary::instance = &lib;
    EXPECT_EQ(other->hooks.size(), 1u);
}

}  // namespace

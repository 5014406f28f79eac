// BASIC programs with sprites and tile maps in a real output window: created, moved, animated
// and deleted by handle, read back as pixels and as printed values; invalid handles are silent.
#include "basicglhost.h"

#include <sstream>

#include "host/image.h"

namespace {

// The window clears to transparent black.
const Rgba cleared{0, 0, 0, 0}, red{255, 0, 0, 255}, green{0, 255, 0, 255};

// 640 by 480 pixels: one pixel a unit of the default sprite area.
class SpriteGLTest : public BasicGlHost {
protected:
    static constexpr int redTexture = 2, greenTexture = 3;

    // Compiles and starts the program, then gives it a red and a green texture, handles 2 and 3
    // after the character set, as a program's own loads would.
    void loadWithTextures(const std::string& source) {
        load(source, 640, 480);
        for (Rgba colour : {red, green}) {
            auto image = std::make_shared<Image>(IMAGE_FORMAT_RGBA, 2, 2);
            for (int k = 0; k < 4; ++k) {
                unsigned char* texel = image->pixels() + k * 4;
                texel[0] = (unsigned char)colour.r, texel[1] = (unsigned char)colour.g;
                texel[2] = (unsigned char)colour.b, texel[3] = 255;
            }
            store->addGLTexture(TextureResourceStore::createTextureFromImage(*image, false, false));
        }
    }

    // What the program printed, against the "' expect:" comments of its lines, in order.
    void expectPrinted(const std::string& source) {
        std::istringstream lines(source);
        std::string line;
        int row = 0;
        while (std::getline(lines, line)) {
            size_t at = line.find("' expect: ");
            if (at != std::string::npos) {
                EXPECT_EQ(this->row(row), line.substr(at + 10)) << "row " << row;
                ++row;
            }
        }
    }
};

TEST_F(SpriteGLTest, ASpriteIsCreatedMovedAndAnimatedByItsHandle) {
    loadWithTextures(R"(
language vornic
dim s, frames(1)
frames(0) = 2
frames(1) = 3
s = newsprite(frames)
sprsetsize(64, 64)
sprsetpos(100, 100)
sprsetanimspeed(1)
sprsetxvel(200)
animatesprites()
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_TRUE(colourNear(pixelAt(300, 100), green)) << "moved by its velocity, one frame on";
    EXPECT_TRUE(colourNear(pixelAt(100, 100), cleared));
    EXPECT_EQ(sprites->spriteList->next, nullptr);
}

TEST_F(SpriteGLTest, AnimationFramesAdvanceAndStopOnTheLastWithoutLooping) {
    loadWithTextures(R"(
language vornic
dim a, b
a = newsprite(2)
spraddtexture(3)
sprsetpos(200, 240)
sprsetanimspeed(0.75)
sprsetanimloop(0)
b = newsprite(2)
spraddtexture(3)
sprsetpos(400, 240)
sprsetanimspeed(0.75)
animatespriteframes()
animatespriteframes()
animatespriteframes()
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // After 2.25 frames: the clamped one shows its last frame, the looping one its first again.
    EXPECT_TRUE(colourNear(pixelAt(200, 240), green));
    EXPECT_TRUE(colourNear(pixelAt(400, 240), red));
}

TEST_F(SpriteGLTest, DeletedSpritesGoFromTheScreenAndTheirHandlesAreSilent) {
    loadWithTextures(R"(
language vornic
dim a, b
a = newsprite(2)
sprsetpos(100, 100)
b = newsprite(3)
sprsetpos(300, 100)
deletesprite(a)
deletesprite(a)
bindsprite(a)
sprsetpos(300, 100)
sprsetcolor(0, 0, 0)
sprsetzorder(-5)
deletesprite(12345)
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    EXPECT_TRUE(colourNear(pixelAt(100, 100), cleared));
    EXPECT_TRUE(colourNear(pixelAt(300, 100), green)) << "the deleted handle's calls changed nothing";
}

TEST_F(SpriteGLTest, ATileMapScrolledByTheCamera) {
    loadWithTextures(R"(
language vornic
dim m, cells(3, 0), textures(1)
cells(0, 0) = 0
cells(1, 0) = 1
cells(2, 0) = -1
cells(3, 0) = 1
textures(0) = 2
textures(1) = 3
m = newtilemap(textures)
sprsettiles(cells)
sprsetsize(50, 50)
sprsetyrepeat(0)
sprsetpos(0, 100)
sprcamerasetpos(25, 0)
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // Cells of 50, moved 25 to the left: red, green, empty, green, then round again.
    struct Probe {
        int x;
        Rgba colour;
    };
    for (Probe p : {Probe{10, red}, {40, green}, {90, cleared}, {140, green}, {190, red}, {615, red}})
        EXPECT_TRUE(colourNear(pixelAt(p.x, 125), p.colour)) << p.x;
    EXPECT_TRUE(colourNear(pixelAt(10, 90), cleared)) << "one row only";
    EXPECT_TRUE(colourNear(pixelAt(10, 160), cleared));
}

TEST_F(SpriteGLTest, SpritesBehindAndInFrontOfTheText) {
    loadWithTextures(R"(
language vornic
dim a, b
a = newsprite(2)
sprsetpos(24, 8)
sprsetsize(48, 16)
sprsetzorder(1)
b = newsprite(3)
sprsetpos(24, 30)
sprsetsize(48, 16)
sprsetzorder(-1)
locate 0, 0
print "##"
locate 0, 1
print "##"
)");
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    // 16 pixel cells of a white glyph: over the red sprite behind, under the green in front.
    EXPECT_TRUE(colourNear(pixelAt(8, 8), {220, 220, 255, 255}));
    EXPECT_TRUE(colourNear(pixelAt(40, 8), red));
    EXPECT_TRUE(colourNear(pixelAt(8, 28), green));
}

TEST_F(SpriteGLTest, PropertiesAndTypesByHandle) {
    const std::string source = R"(
language vornic
dim s, m, v#(1), rgb#(2), c#(3), grid(2, 1)
s = newsprite()
printr s; " "; sprtype(s); " "; spritecount()           ' expect: 1 1 1
sprsetpos(10, 20)
sprsetxvel(3)
rgb#(0) = 0.5 : rgb#(1) = 0.25 : rgb#(2) = 0
sprsetalpha(0.75)
sprsetcolor(rgb#)
m = newtilemap(1)
grid(2, 1) = 5
sprsettiles(grid)
sprsetxvel(4)
printr m; " "; sprtype(); " "; sprxtiles(); " "; sprytiles(m); " "; sprxtiles(s)   ' expect: 2 2 3 2 0
printr sprxvel(); " "; sprxvel(m); " "; sprxvel(s)   ' expect: 4 0 3
printr sprframe(); " "; sprx(s); " "; spry(s)        ' expect: 0 10 20
v# = sprpos(s)
c# = sprcolor(s)
printr v#(0); " "; v#(1); " "; c#(0); " "; c#(1); " "; c#(2); " "; c#(3)   ' expect: 10 20 0.5 0.25 0 0.75
c# = sprcolor(99)
printr sprtype(99); " "; sprx(99); " "; c#(0); " "; c#(3); " "; spr_tilemap   ' expect: 0 0 0 0 2
deletesprite(s)
printr sprtype(s); " "; spritecount(); " "; newsprite()   ' expect: 0 1 1
clearsprites()
printr spritecount(); " "; sprtype(m)                     ' expect: 0 0
)";
    load(source, 640, 480);
    ASSERT_EQ(run(), RunState::Ended) << errorText;
    expectPrinted(source);
}

TEST_F(SpriteGLTest, OneFrameSpritesAreShownOnceAndAZeroAreaStopsTheProgram) {
    const std::string source = R"(
language vornic
dim s
s = newsprite()
sprsetpersistent(0)
printr sprtype(s)                       ' expect: 1
printr sprtype(s)                       ' expect: 0
resizespritearea(0, 100)
printr "not reached"
)";
    load(source, 640, 480);
    ASSERT_EQ(run(), RunState::Error);
    EXPECT_EQ(errorText, "Function error: Width and height must both be greater than 0");
    expectPrinted(source);
}

}  // namespace

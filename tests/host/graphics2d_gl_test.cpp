// The 2D layers drawn through the manager into a real window: the fixed layer order, what
// each text mode clears and presents, redraws and the draw hooks.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "gfxfixture.h"
#include "host/graphics2dmanager.h"
#include "host/ispriterenderer.h"

namespace {

// Stands in for the sprite renderer: records its calls and paints each layer as a rectangle,
// so what covers what can be seen.
class PaintingSprites : public ISpriteRenderer {
public:
    // Points at the fixture's call list, so renderer calls, swaps and hooks land in one sequence
    // that the tests compare as a whole.
    std::vector<std::string>* calls;
    explicit PaintingSprites(std::vector<std::string>* calls) : calls(calls) {}

    // Paints with scissored clears rather than geometry. The behind layer (flag value 4) fills all
    // 160 by 120 pixels blue. Any other flags value fills columns 0..34 green, which covers half
    // of text cell 1 (pixels 20..39). The clear colour is read first and restored at the end, so a
    // clear the manager does afterwards still uses its own colour.
    void render(int layers) override {
        calls->push_back("sprites " + std::to_string(layers));
        GLfloat clearColour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glEnable(GL_SCISSOR_TEST);
        if (layers == DRAW_SPRITES_BEHIND) {
            glScissor(0, 0, 160, 120);   // the whole window, blue
            glClearColor(0, 0, 1, 1);
        } else {
            glScissor(0, 0, 35, 120);    // the left 35 columns of pixels, green
            glClearColor(0, 1, 0, 1);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    }
};

// Full alpha throughout, since the read-back framebuffer is RGBA8; colourNear still allows a small
// difference per channel.
const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
    black{0, 0, 0, 255}, magenta{255, 0, 255, 255};

class Graphics2DTest : public Gfx2DFixture {
protected:
    void SetUp() override {
        // The base SetUp has to run before openGrid and before display is used below.
        Gfx2DFixture::SetUp();
        // 8 columns by 6 rows of 20 by 20 pixels.
        openGrid(160, 120, 6, 8);
        sprites = std::make_shared<PaintingSprites>(&calls);
        manager = std::make_unique<Graphics2DManager>(display.get(), sprites, grid);
        // Recorded into the same list as the renderer calls, so each expected list also checks
        // where the swap falls relative to the sprite layers and the hooks.
        display->afterSwap.push_back([this] { calls.push_back("swap"); });
        manager->addDrawHook([this](DrawFlags flags) {
            calls.push_back("hook " + std::to_string(int(flags)));
        });
        // With 20 by 20 cells, "AA" at cell (1,2) covers x 20..59 and y 40..59. Probe (50,50) lies
        // in the second A, clear of the front layer. Probe (30,50) lies in the first A, under the
        // front layer. Probe (100,100) lies outside the text.
        grid->colour = OpenGLTextGrid::packColour(255, 0, 0, 255);
        grid->cursorX = 1;   // cell 1 spans pixels 20..39: half under the front layer
        grid->cursorY = 2;
        grid->write("AA");
    }

    // Paints the frame; what the display clears to stays black.
    void paint(Rgba colour) {
        // Resetting the clear colour to opaque black means any clear the manager does shows as
        // black. That is how a cleared frame (black) is told apart from an untouched one
        // (magenta).
        clearTo(colour);
        glClearColor(0, 0, 0, 1);
    }

    std::vector<std::string> calls;
    std::shared_ptr<PaintingSprites> sprites;
    std::unique_ptr<Graphics2DManager> manager;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(Graphics2DTest, LayersDrawBehindThenTextThenInFront) {
    // Flags 1|2|4 = 7. The behind layer renders before the front one, and the text makes no sprite
    // call. The swap comes before the hook, which receives the combined value 7.
    manager->draw(DrawFlags(DRAW_SPRITES_INFRONT | DRAW_TEXT | DRAW_SPRITES_BEHIND));
    EXPECT_EQ(calls, (Calls{"sprites 4", "sprites 2", "swap", "hook 7"}));
    EXPECT_TRUE(colourNear(pixelAt(100, 100), blue)) << "behind the text, everywhere";
    EXPECT_TRUE(colourNear(pixelAt(50, 50), red)) << "the text over the behind layer";
    EXPECT_TRUE(colourNear(pixelAt(30, 50), green)) << "the front layer over the text";
}

TEST_F(Graphics2DTest, OnlyTheChosenLayersDraw) {
    struct Case {
        int flags;
        Calls calls;
        Rgba textCell, frontArea, elsewhere;
    };
    // Columns: flags, expected calls, and the colours at (50,50), (30,50) and (100,100). For
    // DRAW_TEXT | DRAW_SPRITES_BEHIND = 5 there is one "sprites 4" call, the text is red over
    // blue, and there is no green. With flags 0 the frame is still cleared to black, swapped, and
    // the hooks run with 0.
    const Case cases[] = {
        {0, {"swap", "hook 0"}, black, black, black},
        {DRAW_TEXT, {"swap", "hook 1"}, red, red, black},
        {DRAW_SPRITES_INFRONT, {"sprites 2", "swap", "hook 2"}, black, green, black},
        {DRAW_SPRITES_BEHIND, {"sprites 4", "swap", "hook 4"}, blue, blue, blue},
        {DRAW_SPRITES, {"sprites 4", "sprites 2", "swap", "hook 6"}, blue, green, blue},
        {DRAW_TEXT | DRAW_SPRITES_BEHIND, {"sprites 4", "swap", "hook 5"}, red, red, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        calls.clear();
        // Magenta is painted before every draw, yet every case expects black or a layer colour,
        // never magenta. This shows that the default mode clears.
        paint(magenta);
        manager->draw(DrawFlags(c.flags));
        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(colourNear(pixelAt(50, 50), c.textCell));
        EXPECT_TRUE(colourNear(pixelAt(30, 50), c.frontArea));
        EXPECT_TRUE(colourNear(pixelAt(100, 100), c.elsewhere));
    }
}

TEST_F(Graphics2DTest, EachTextModeClearsAndPresentsAsItSays) {
    struct Case {
        int mode;
        bool clears;
        Calls drawCalls, redrawCalls;
    };
    // TEXT_SIMPLE and TEXT_BUFFERED clear and swap on draw. TEXT_OVERLAID and the out-of-range
    // values 5 and -1 neither clear nor swap; they only run the hooks. Only TEXT_SIMPLE does
    // anything on redraw(), and it draws every layer (hook 7).
    const Case cases[] = {
        {TEXT_SIMPLE, true, {"swap", "hook 1"}, {"sprites 4", "sprites 2", "swap", "hook 7"}},
        {TEXT_BUFFERED, true, {"swap", "hook 1"}, {}},
        {TEXT_OVERLAID, false, {"hook 1"}, {}},
        {5, false, {"hook 1"}, {}},
        {-1, false, {"hook 1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        calls.clear();
        manager->setMode(c.mode);
        // Values outside the named modes are stored and returned as given; they are not rejected
        // or clamped.
        EXPECT_EQ(manager->mode(), c.mode);
        EXPECT_TRUE(calls.empty()) << "changing the mode draws nothing";

        paint(magenta);
        manager->draw(DRAW_TEXT);
        EXPECT_EQ(calls, c.drawCalls);
        EXPECT_TRUE(colourNear(pixelAt(50, 50), red)) << "the text is drawn in every mode";
        EXPECT_TRUE(colourNear(pixelAt(100, 100), c.clears ? black : magenta));

        calls.clear();
        paint(magenta);
        manager->redraw();
        EXPECT_EQ(calls, c.redrawCalls);
        // When redraw makes no calls, the magenta just painted must survive even over the text
        // cell.
        if (c.redrawCalls.empty()) {
            EXPECT_TRUE(colourNear(pixelAt(50, 50), magenta)) << "redraw leaves the frame alone";
        }
    }
}

TEST_F(Graphics2DTest, HooksRunInOrderAfterTheLayersAsOftenAsAdded) {
    // Drops the fixture's recording hook, so only the hooks added here write to seen.
    manager->drawHooks.clear();
    std::vector<std::string> seen;
    // The same hook is added twice below and is expected to run twice, so duplicates are not
    // merged.
    IGraphics2D::DrawHook second = [&](DrawFlags f) { seen.push_back("second " + std::to_string(f)); };
    manager->addDrawHook([&](DrawFlags f) {
        // The layers are done by now: the text is in the frame.
        Rgba text = pixelAt(50, 50);
        seen.push_back("first " + std::to_string(f) + (colourNear(text, red) ? " after text" : ""));
    });
    manager->addDrawHook(second);
    manager->addDrawHook(second);
    manager->setMode(TEXT_OVERLAID);
    // Black is painted first, so red at (50,50) can only come from this draw.
    paint(black);
    manager->draw(DRAW_TEXT);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1 after text", "second 1", "second 1"}));
}

TEST_F(Graphics2DTest, WithoutASpriteRendererOnlyTheTextDraws) {
    // A null sprite renderer. DRAW_ALL still asks for the sprite layers, but only the text may
    // appear. Overlaid mode skips the clear, so magenta stays outside the text.
    Graphics2DManager plain(display.get(), nullptr, grid);
    paint(magenta);
    plain.setMode(TEXT_OVERLAID);
    plain.draw(DRAW_ALL);
    EXPECT_TRUE(colourNear(pixelAt(50, 50), red));
    EXPECT_TRUE(colourNear(pixelAt(100, 100), magenta));
}

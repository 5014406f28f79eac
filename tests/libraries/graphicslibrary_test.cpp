// The graphics library without a display: its registration table, the load settings and
// the text mode each program starts with, and what its screen functions ask of the window
// and the 2D drawing manager.
#include "libraries/graphicslibrary/graphicslibrary.h"

#include "host/idisplay.h"
#include "host/igraphics2d.h"
#include "host/textureresourcestore.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the library asked of the window and the manager, one word a request.
struct Calls {
    // Both recorders below push onto this one log, so a test sees display and manager requests in
    // the order the library made them.
    std::vector<std::string> log;
};

// The size is fixed at 320 by 240; swap and clear are recorded as words and nothing is drawn.
struct RecordingDisplay final : IDisplay {
    Calls& calls;
    explicit RecordingDisplay(Calls& calls) : calls(calls) {}
    int width() override { return 320; }
    int height() override { return 240; }
    void swapBuffers() override { calls.log.push_back("swap"); }
    void clear() override { calls.log.push_back("clear"); }
};

struct RecordingGraphics final : IGraphics2D {
    Calls& calls;
    // It starts at -1, a value the library's constants never use, so a mode read before any call
    // shows whether the library itself set one.
    int drawMode = -1;
    explicit RecordingGraphics(Calls& calls) : calls(calls) {}
    void setMode(int mode) override { drawMode = mode; }
    int mode() override { return drawMode; }
    // The flags are logged as their number, so draw(7) becomes "draw 7".
    void draw(DrawFlags flags) override { calls.log.push_back("draw " + std::to_string(flags)); }
    void redraw() override { calls.log.push_back("redraw"); }
    void addDrawHook(DrawHook) override {}
};

// Members are built in declaration order. calls comes before the recorders that hold a reference
// to it, and lib comes before the harness that takes its address. Destruction runs in reverse, so
// the harness goes before the library.
class GraphicsLibraryTest : public ::testing::Test {
protected:
    Calls calls;
    RecordingDisplay display{calls};
    std::shared_ptr<RecordingGraphics> graphics = std::make_shared<RecordingGraphics>(calls);
    std::shared_ptr<TextureResourceStore> store = std::make_shared<TextureResourceStore>(nullptr);
    GraphicsLibrary lib{nullptr, graphics, &display, store};
    LibraryHarness h{{&lib}};

    // Every call goes to library index 0, the only one the harness holds. Each call also checks
    // that the overload was found and raised no error, so a test only inspects the result.
    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(0, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
};

TEST_F(GraphicsLibraryTest, RegistersItsConstantsAndFunctionsInOrder) {
    const PluginLibrary& p = *h.manager.libraries[0];
    const std::vector<std::string> expected = {
        "loadtex(s)->i", "loadtexstrip(s)->i[1]", "loadtexstrip(s,i,i)->i[1]",
        "texstripframes(s)->i", "texstripframes(s,i,i)->i", "settexignoreblankframes(i)",
        "settextransparentcol(i)", "settextransparentcol(i,i,i)", "settexnotransparentcol()",
        "settexmipmap(i)", "settexlinearfilter(i)", "deletetex(i)", "deletetexarray(i[1])",
        "swapbuffers() timeshare", "drawtext() conditional", "drawtext(i) conditional",
        "clearscreen() timeshare", "textmode(i)"};
    // The descriptions are compared as one list, so a renamed, missing or reordered registration
    // fails here.
    EXPECT_EQ(describeFunctions(p), expected);

    const struct {
        const char* name;
        int value;
    } constants[] = {{"text_simple", 0}, {"text_buffered", 1}, {"text_overlaid", 2},   {"draw_text", 1},
                     {"draw_sprites_behind", 4}, {"draw_sprites_infront", 2}, {"draw_sprites", 6}};
    // Checking the count as well as each name means an extra registered constant also fails.
    EXPECT_EQ(p.constants.size(), std::size(constants));
    for (const auto& c : constants) {
        const compConstant* found = p.findConstant(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->basicType, VTP_INT) << c.name;
        EXPECT_EQ(found->intValue, c.value) << c.name;
    }
}

TEST_F(GraphicsLibraryTest, SettingsLastUntilTheNextProgramStarts) {
    EXPECT_EQ(graphics->mode(), TEXT_SIMPLE);   // the constructor's
    call("settexignoreblankframes", {I(0)});
    call("settexmipmap", {I(0)});
    call("settexlinearfilter", {I(0)});
    call("textmode", {I(TEXT_OVERLAID)});
    // Each component keeps its low byte.
    call("settextransparentcol", {I(0x1FF), I(-256), I(0x180)});
    // The arguments 0x1FF, -256 and 0x180 keep the low bytes 0xFF, 0x00 and 0x80. The first
    // argument lands in the lowest byte and the third in bits 16 to 23, giving 0x8000FF.
    EXPECT_EQ(lib.keyColour, 0x8000FF);
    EXPECT_TRUE(lib.useColourKey);
    call("settexnotransparentcol");
    EXPECT_FALSE(lib.useColourKey);
    // Turning the key off leaves the stored colour as it was.
    EXPECT_EQ(lib.keyColour, 0x8000FF);
    call("settextransparentcol", {I(0x12345678)});   // one colour word is taken whole
    EXPECT_EQ(lib.keyColour, 0x12345678);
    EXPECT_TRUE(lib.useColourKey);
    EXPECT_FALSE(lib.trimBlankFrames || lib.mipmap || lib.linearFilter);
    EXPECT_EQ(graphics->mode(), TEXT_OVERLAID);
    EXPECT_TRUE(calls.log.empty()) << "a mode change draws nothing";

    // startProgram restarts the machine and then runs the manager's startAll. The checks below
    // show that this puts back the three texture flags, clears the colour key to 0, and returns
    // the text mode to TEXT_SIMPLE.
    ASSERT_TRUE(h.startProgram());
    EXPECT_TRUE(lib.trimBlankFrames && lib.mipmap && lib.linearFilter);
    EXPECT_FALSE(lib.useColourKey);
    EXPECT_EQ(lib.keyColour, 0);
    EXPECT_EQ(graphics->mode(), TEXT_SIMPLE);
}

TEST_F(GraphicsLibraryTest, ScreenFunctionsReachTheWindowAndTheManager) {
    call("drawtext");
    call("drawtext", {I(DRAW_SPRITES)});
    call("swapbuffers");
    call("clearscreen");
    // drawtext with no argument sends 7, which is draw_text 1 plus draw_sprites 6. With
    // DRAW_SPRITES it sends 6.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"draw 7", "draw 6", "swap", "clear"}));
}

TEST_F(GraphicsLibraryTest, DeletingIgnoresHandlesThatNameNothing) {
    auto kept = std::make_shared<TextureFile>("charset.png");
    kept->keepOnClear = true;
    // The first frame added to the empty store gets handle 1. Marking it keepOnClear makes it the
    // character set in the checks below.
    ASSERT_EQ(store->addFileFrame(kept, 0), 1);
    int a = store->addFileFrame(std::make_shared<TextureFile>("a.png"), 0);
    int b = store->addFileFrame(std::make_shared<TextureFile>("b.png"), 0);
    // 0, -3 and 99 name nothing, and 1 is the kept character set. None of the four deletes
    // anything, and call still checks that none raised an error.
    for (int handle : {0, -3, 1, 99}) call("deletetex", {I(handle)});
    EXPECT_TRUE(store->isValid(1) && store->isValid(a) && store->isValid(b));

    // The list mixes a repeated handle, handles naming nothing and the character set. Only a and b
    // go, and the duplicate a causes no error.
    call("deletetexarray", {IA({b, 1, 0, 7, a, a})});
    EXPECT_TRUE(store->isValid(1)) << "the character set is never a program's to delete";
    EXPECT_FALSE(store->isValid(a) || store->isValid(b));
    call("deletetexarray", {IA({})});
    // Freed handles come back most recently freed first; 0 is never handed out.
    EXPECT_EQ(store->addGLTexture(0), a);
    // b is freed before a in the list, so a is the most recently freed and is handed out first.
    EXPECT_EQ(store->addGLTexture(0), b);
}

}  // namespace

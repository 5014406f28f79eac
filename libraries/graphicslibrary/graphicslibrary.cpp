// The graphics library's registration table, its texture functions and its control of how
// the 2D layers reach the screen, and its program start.
#include "libraries/graphicslibrary/graphicslibrary.h"

#include "host/idisplay.h"
#include "host/igraphics2d.h"
#include "host/textureresourcestore.h"
#include "libraries/functiontable.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

// Set by the constructor and cleared by the destructor; every callback below reaches the library
// through it, so the library must exist while a program runs.
GraphicsLibrary* GraphicsLibrary::instance = nullptr;

GraphicsLibrary::GraphicsLibrary(std::shared_ptr<IFileSystem> fileSystem,
                                 std::shared_ptr<IGraphics2D> graphics2D, IDisplay* display,
                                 std::shared_ptr<TextureResourceStore> textureStore)
    : textureStore(std::move(textureStore)),
      fileSystem(std::move(fileSystem)),
      graphics2D(std::move(graphics2D)),
      display(display) {
    // The load settings get their defaults before the first program's calls can change them.
    resetLoadSettings();
    this->graphics2D->setMode(TEXT_SIMPLE);
    instance = this;
}

GraphicsLibrary::~GraphicsLibrary() {
    // Cleared only while it still points here, so destroying an older library leaves a newer one's
    // registration in place.
    if (instance == this) instance = nullptr;
}

bool GraphicsLibrary::start() {
    // Only the kept character set survives, and it is rebuilt in the window of this program.
    textureStore->clear();
    textureStore->reloadMissingTextures();
    // Load settings a previous program changed return to their defaults: colour key off, and
    // blank-frame trimming, mipmaps and linear filtering on.
    resetLoadSettings();
    graphics2D->setMode(TEXT_SIMPLE);
    return true;
}

void GraphicsLibrary::resetLoadSettings() {
    trimBlankFrames = true;
    keyColour = 0;
    useColourKey = false;
    mipmap = true;
    linearFilter = true;
}

// The file takes copies of the current load settings, so a later settexmipmap or similar call
// affects only files made after it.
std::shared_ptr<TextureFile> GraphicsLibrary::newTextureFile(const std::string& name) const {
    auto file = std::make_shared<TextureFile>(name);
    file->mipmap = mipmap;
    file->linearFilter = linearFilter;
    file->useColourKey = useColourKey;
    file->keyColour = keyColour;
    file->trimBlankFrames = trimBlankFrames;
    return file;
}

// Only the colour key and the blank-frame trimming go into these options; mipmap and filtering are
// not carried. A frame size of 0, 0 comes from the forms that give no size.
TextureLoadOptions GraphicsLibrary::stripOptions(int frameWidth, int frameHeight) const {
    TextureLoadOptions options;
    options.useColourKey = useColourKey;
    options.keyColour = keyColour;
    options.frameWidth = frameWidth;
    options.frameHeight = frameHeight;
    options.trimBlankFrames = trimBlankFrames;
    return options;
}

int GraphicsLibrary::loadTexture(const std::string& name) {
    std::shared_ptr<TextureFile> file = newTextureFile(name);
    textureStore->reloadTextureFile(file);
    // 0 when the file yields no textures, else the handle of its first frame.
    return file->textures.empty() ? 0 : textureStore->addFileFrame(file, 0);
}

std::vector<int> GraphicsLibrary::loadTextureStrip(const std::string& name, int frameWidth,
                                                   int frameHeight) {
    std::shared_ptr<TextureFile> file = newTextureFile(name);
    file->isFrameStrip = true;
    file->frameWidth = frameWidth;
    file->frameHeight = frameHeight;
    textureStore->reloadTextureFile(file);
    // A strip with no frames still gives a one-element array, holding 0, so the program receives
    // an array either way.
    if (file->textures.empty()) return {0};
    std::vector<int> handles;
    // One handle per frame, in frame order.
    for (size_t frame = 0; frame < file->textures.size(); ++frame)
        handles.push_back(textureStore->addFileFrame(file, int(frame)));
    return handles;
}

namespace {

using Runtime = IDLL_Vornic_Runtime;

// Dereferences the instance with no check.
GraphicsLibrary& lib() { return *GraphicsLibrary::instance; }

// ---- textures ----

void fnLoadTex(Runtime& rt) { rt.setIntResult(lib().loadTexture(rt.getStringParam(1))); }

void setHandlesResult(Runtime& rt, const std::vector<int>& handles) {
    // A one-dimensional integer array with one element per handle.
    rt.setIntArrayResult(handles.data(), 1, int(handles.size()));
}

void fnLoadTexStrip(Runtime& rt) { setHandlesResult(rt, lib().loadTextureStrip(rt.getStringParam(1), 0, 0)); }

void fnLoadTexStripSized(Runtime& rt) {
    // Parameters count from the last: 3 is the name, 2 the frame width, 1 the frame height.
    setHandlesResult(rt, lib().loadTextureStrip(rt.getStringParam(3), rt.getIntParam(2), rt.getIntParam(1)));
}

void fnTexStripFrames(Runtime& rt) {
    rt.setIntResult(lib().textureStore->countFrames(rt.getStringParam(1), lib().stripOptions(0, 0)));
}

void fnTexStripFramesSized(Runtime& rt) {
    TextureLoadOptions options = lib().stripOptions(rt.getIntParam(2), rt.getIntParam(1));
    rt.setIntResult(lib().textureStore->countFrames(rt.getStringParam(3), options));
}

void fnSetTexIgnoreBlankFrames(Runtime& rt) { lib().trimBlankFrames = rt.getIntParam(1) != 0; }

void fnSetTexTransparentCol(Runtime& rt) {
    lib().keyColour = rt.getIntParam(1);
    lib().useColourKey = true;
}

void fnSetTexTransparentRgb(Runtime& rt) {
    // Only the low 8 bits of each value count, red lowest: red 255, green 0, blue 0 gives
    // 0x0000FF, and blue 255 alone gives 0xFF0000; a red of 300 keeps 44.
    lib().keyColour = (rt.getIntParam(3) & 0xFF) | (rt.getIntParam(2) & 0xFF) << 8
                      | (rt.getIntParam(1) & 0xFF) << 16;
    lib().useColourKey = true;
}

void fnSetTexNoTransparentCol(Runtime&) { lib().useColourKey = false; }
void fnSetTexMipmap(Runtime& rt) { lib().mipmap = rt.getIntParam(1) != 0; }
void fnSetTexLinearFilter(Runtime& rt) { lib().linearFilter = rt.getIntParam(1) != 0; }

void fnDeleteTex(Runtime& rt) { lib().textureStore->deleteHandle(rt.getIntParam(1)); }

void fnDeleteTexArray(Runtime& rt) {
    // The count is the array's outermost dimension; an empty array does nothing.
    int count = rt.getArrayDimension(1, 0);
    if (count < 1) return;
    // A failed allocation raises the function error instead of throwing, and no handle is deleted.
    std::unique_ptr<int[]> handles(new (std::nothrow) int[size_t(count)]);
    if (!handles) {
        rt.functionError("Not enough memory");
        return;
    }
    // All handles are read before any is deleted, then each goes to the store in array order.
    rt.getIntArrayParam(1, handles.get(), 1, count);
    for (int k = 0; k < count; ++k) lib().textureStore->deleteHandle(handles[size_t(k)]);
}

// ---- the screen ----

void fnSwapBuffers(Runtime&) { lib().display->swapBuffers(); }
// With no argument all layers are drawn; the second form draws the layers named by its flags.
void fnDrawText(Runtime&) { lib().graphics2D->draw(DRAW_ALL); }
void fnDrawTextLayers(Runtime& rt) { lib().graphics2D->draw(DrawFlags(rt.getIntParam(1))); }
void fnClearScreen(Runtime&) { lib().display->clear(); }
void fnTextMode(Runtime& rt) { lib().graphics2D->setMode(rt.getIntParam(1)); }

// Each name is registered as an integer constant before the functions in load.
const struct {
    const char* name;
    int value;
} constants[] = {
    {"TEXT_SIMPLE", TEXT_SIMPLE},
    {"TEXT_BUFFERED", TEXT_BUFFERED},
    {"TEXT_OVERLAID", TEXT_OVERLAID},
    {"DRAW_TEXT", DRAW_TEXT},
    {"DRAW_SPRITES_BEHIND", DRAW_SPRITES_BEHIND},
    {"DRAW_SPRITES_INFRONT", DRAW_SPRITES_INFRONT},
    {"DRAW_SPRITES", DRAW_SPRITES},
};

// Rows that share a name differ by their parameter string, such as "s" and "sii"; "i1" takes a
// one-dimensional integer array.
const FunctionRow functions[] = {
    {"loadtex", fnLoadTex, DLL_BASIC_INT, "s"},
    {"loadtexstrip", fnLoadTexStrip, DLL_BASIC_INT, "s", FN_NO_FLAGS, 1},
    {"loadtexstrip", fnLoadTexStripSized, DLL_BASIC_INT, "sii", FN_NO_FLAGS, 1},
    {"texstripframes", fnTexStripFrames, DLL_BASIC_INT, "s"},
    {"texstripframes", fnTexStripFramesSized, DLL_BASIC_INT, "sii"},
    {"settexignoreblankframes", fnSetTexIgnoreBlankFrames, FN_NO_RESULT, "i"},
    {"settextransparentcol", fnSetTexTransparentCol, FN_NO_RESULT, "i"},
    {"settextransparentcol", fnSetTexTransparentRgb, FN_NO_RESULT, "iii"},
    {"settexnotransparentcol", fnSetTexNoTransparentCol, FN_NO_RESULT, ""},
    {"settexmipmap", fnSetTexMipmap, FN_NO_RESULT, "i"},
    {"settexlinearfilter", fnSetTexLinearFilter, FN_NO_RESULT, "i"},
    {"deletetex", fnDeleteTex, FN_NO_RESULT, "i"},
    {"deletetexarray", fnDeleteTexArray, FN_NO_RESULT, "i1"},
    {"swapbuffers", fnSwapBuffers, FN_NO_RESULT, "", FN_TIMESHARE},
    {"drawtext", fnDrawText, FN_NO_RESULT, "", FN_CONDITIONAL_TIMESHARE},
    {"drawtext", fnDrawTextLayers, FN_NO_RESULT, "i", FN_CONDITIONAL_TIMESHARE},
    {"clearscreen", fnClearScreen, FN_NO_RESULT, "", FN_TIMESHARE},
    {"textmode", fnTextMode, FN_NO_RESULT, "i"},
};

}  // namespace

// Constants first, then the function rows; the flag argument is ignored and loading always reports
// success.
bool GraphicsLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool) {
    for (const auto& c : constants) registry.registerIntConstant(c.name, c.value);
    registerFunctionRows(registry, functions);
    return true;
}

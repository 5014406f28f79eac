// The graphics library's registration and program start.
#include "libraries/graphicslibrary/graphicslibrary.h"

#include "host/igraphics2d.h"
#include "host/textureresourcestore.h"

GraphicsLibrary* GraphicsLibrary::instance = nullptr;

GraphicsLibrary::GraphicsLibrary(std::shared_ptr<IFileSystem> fileSystem,
                                 std::shared_ptr<IGraphics2D> graphics2D, IDisplay* display,
                                 std::shared_ptr<TextureResourceStore> textureStore)
    : textureStore(std::move(textureStore)),
      fileSystem(std::move(fileSystem)),
      graphics2D(std::move(graphics2D)),
      display(display) {
    resetLoadSettings();
    this->graphics2D->setMode(TEXT_SIMPLE);
    instance = this;
}

GraphicsLibrary::~GraphicsLibrary() {
    if (instance == this) instance = nullptr;
}

bool GraphicsLibrary::load(IDLL_Vornic_FunctionRegistry& registry, bool) {
    registry.registerIntConstant("TEXT_SIMPLE", TEXT_SIMPLE);
    registry.registerIntConstant("TEXT_BUFFERED", TEXT_BUFFERED);
    registry.registerIntConstant("TEXT_OVERLAID", TEXT_OVERLAID);
    registry.registerIntConstant("DRAW_TEXT", DRAW_TEXT);
    registry.registerIntConstant("DRAW_SPRITES_BEHIND", DRAW_SPRITES_BEHIND);
    registry.registerIntConstant("DRAW_SPRITES_INFRONT", DRAW_SPRITES_INFRONT);
    registry.registerIntConstant("DRAW_SPRITES", DRAW_SPRITES);
    return true;
}

bool GraphicsLibrary::start() {
    // Only the kept character set survives, and it is rebuilt in the window of this program.
    textureStore->clear();
    textureStore->reloadMissingTextures();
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

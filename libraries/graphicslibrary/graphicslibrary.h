// The graphics library: textures from the sandbox, their load settings, and how the 2D
// layers reach the screen. Each program starts with only the kept character set, rebuilt
// in the current context, and the simple text mode.
#pragma once

#include "libraries/localplugin.h"

#include <memory>

class IDisplay;
class IFileSystem;
class IGraphics2D;
class TextureResourceStore;

class GraphicsLibrary : public LocalPlugin {
public:
    GraphicsLibrary(std::shared_ptr<IFileSystem> fileSystem, std::shared_ptr<IGraphics2D> graphics2D,
                    IDisplay* display, std::shared_ptr<TextureResourceStore> textureStore);
    ~GraphicsLibrary() override;

    // The text modes and layer flags; the functions join with the rest of this library.
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    bool start() override;

    static GraphicsLibrary* instance;

    std::shared_ptr<TextureResourceStore> textureStore;
    std::shared_ptr<IFileSystem> fileSystem;
    std::shared_ptr<IGraphics2D> graphics2D;
    IDisplay* display;  // not owned

    // The texture load settings every later load takes.
    bool trimBlankFrames = true;
    int keyColour = 0;
    bool useColourKey = false;
    bool mipmap = true;
    bool linearFilter = true;

private:
    void resetLoadSettings();
};

// The graphics library: textures from the sandbox, their load settings, and how the 2D
// layers reach the screen. Each program starts with only the kept character set, rebuilt
// in the current context, and the simple text mode.
#pragma once

#include "host/texturefile.h"
#include "libraries/localplugin.h"

#include <memory>
#include <string>
#include <vector>

class IDisplay;
class IFileSystem;
class IGraphics2D;
class TextureResourceStore;

class GraphicsLibrary : public LocalPlugin {
public:
    GraphicsLibrary(std::shared_ptr<IFileSystem> fileSystem, std::shared_ptr<IGraphics2D> graphics2D,
                    IDisplay* display, std::shared_ptr<TextureResourceStore> textureStore);
    ~GraphicsLibrary() override;

    // The text modes and layer flags, then the functions.
    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;
    bool start() override;

    // A picture through the sandbox with the load settings: its handle, 0 when it gives no
    // texture.
    int loadTexture(const std::string& name);
    // A frame strip (frames of the picture's smaller side when the size is 0 by 0): the
    // frames' handles, one shared file behind them; {0} when it gives none.
    std::vector<int> loadTextureStrip(const std::string& name, int frameWidth, int frameHeight);
    // The load settings as a strip count takes them.
    TextureLoadOptions stripOptions(int frameWidth, int frameHeight) const;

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
    std::shared_ptr<TextureFile> newTextureFile(const std::string& name) const;
};

// An image file as the texture store holds it: how it was loaded, so its GL textures can be
// rebuilt in a new context, and the GL textures of its frames.
#pragma once

#include <string>
#include <vector>

// How a file's pixels are read and cut before they become textures.
struct TextureLoadOptions {
    bool useColourKey = false;
    int keyColour = 0;             // red | green << 8 | blue << 16
    int frameWidth = 0;            // strip frame size; below 1 gives square frames
    int frameHeight = 0;
    bool trimBlankFrames = true;   // drop wholly transparent frames at the end of a strip
};

class TextureFile : public TextureLoadOptions {
public:
    std::string filename;          // as the program gave it; resolved through the sandbox at each load
    bool keepOnClear = false;
    bool isFrameStrip = false;
    bool mipmap = true;
    bool linearFilter = true;
    std::vector<unsigned int> textures;  // one GL name per frame (0 for a failed upload); empty while unloaded

    TextureFile() = default;
    explicit TextureFile(std::string name) : filename(std::move(name)) {}
    TextureFile(const TextureFile&) = delete;
    TextureFile& operator=(const TextureFile&) = delete;
    // Deletes the GL textures, in the context they were made in.
    virtual ~TextureFile();

    void deleteTextures();
};

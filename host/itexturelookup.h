// Texture handle to GL texture name, for whatever draws with the store's textures.
#pragma once

class ITextureLookup {
public:
    // 0 when the handle names no texture (unknown, freed, or a frame the file does not have).
    virtual unsigned int lookup(int handle) = 0;

protected:
    ~ITextureLookup() = default;
};

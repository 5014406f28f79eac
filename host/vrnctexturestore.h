// The IDE's texture store: kept entries are never read from disk; "charset.png" is rebuilt from
// the character-set picture held in memory.
#pragma once

#include "host/textureresourcestore.h"

class VrncTextureStore : public TextureResourceStore {
public:
    static constexpr const char* charsetName = "charset.png";

    std::shared_ptr<IImage> charsetImage;

    VrncTextureStore(std::shared_ptr<IReadOnlyFileSystem> fileSystem,
                     std::shared_ptr<IImage> charsetImage);

    void reloadTextureFile(const std::shared_ptr<TextureFile>& file) override;
};

// The IDE's texture store: the character set comes from memory, other kept entries stay empty.
#include "host/vrnctexturestore.h"

#include <utility>

VrncTextureStore::VrncTextureStore(std::shared_ptr<IReadOnlyFileSystem> fileSystem,
                                   std::shared_ptr<IImage> charsetImage)
    : TextureResourceStore(std::move(fileSystem)), charsetImage(std::move(charsetImage)) {}

void VrncTextureStore::reloadTextureFile(const std::shared_ptr<TextureFile>& file) {
    if (!file)
        return;
    if (!file->keepOnClear) {
        TextureResourceStore::reloadTextureFile(file);
        return;
    }
    file->deleteTextures();
    if (file->filename == charsetName && charsetImage)
        file->textures.push_back(createTextureFromImage(*charsetImage, false, true));
}

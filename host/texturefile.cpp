// Releasing a texture file's GL textures.
#include "host/texturefile.h"

#include <GL/glew.h>

TextureFile::~TextureFile() {
    deleteTextures();
}

void TextureFile::deleteTextures() {
    for (unsigned int name : textures)
        if (name != 0)
            glDeleteTextures(1, &name);
    textures.clear();
}

// The OpenGL ES library object the main window registers.
#include "libraries/gleslibrary/gleslibrary2.h"

#include "host/basic2dshader.h"
#include "host/textureresourcestore.h"

GLESLibrary2* GLESLibrary2::instance = nullptr;

GLESLibrary2::GLESLibrary2(std::shared_ptr<Basic2DShader> shader,
                           std::shared_ptr<TextureResourceStore> textures)
    : shader(std::move(shader)), textures(std::move(textures)) {
    instance = this;
}

GLESLibrary2::~GLESLibrary2() {
    if (instance == this) instance = nullptr;
}

bool GLESLibrary2::load(IDLL_Vornic_FunctionRegistry& registry, bool flag) {
    return GLESLibrary::load(registry, flag);
}

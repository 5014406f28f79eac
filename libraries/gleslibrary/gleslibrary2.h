// The OpenGL ES 2.0 binding as programs get it: the scalar functions and constants, and the
// forms that reach the 2D shader's program and the texture store.
#pragma once

#include "libraries/gleslibrary/gleslibrary.h"

#include <memory>

class Basic2DShader;
class TextureResourceStore;

class GLESLibrary2 : public GLESLibrary {
public:
    GLESLibrary2(std::shared_ptr<Basic2DShader> shader, std::shared_ptr<TextureResourceStore> textures);
    ~GLESLibrary2() override;

    bool load(IDLL_Vornic_FunctionRegistry& registry, bool flag) override;

    static GLESLibrary2* instance;

    std::shared_ptr<Basic2DShader> shader;
    std::shared_ptr<TextureResourceStore> textures;
};

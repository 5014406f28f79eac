// The OpenGL ES 2.0 binding as programs get it: the constants and scalar functions, then the
// forms that pass arrays and variables by reference, texture handles of the texture store and
// the 2D shader's program.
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

// The one GLSL program that draws everything 2D: the text screen, sprites and tile maps, and
// the default program BASIC programs get through the GL library. Built in each new context.
#pragma once

#include <cstddef>

#include "vm/haserrorstate.h"

class Basic2DShader : public HasErrorState {
public:
    unsigned int program = 0;    // 0 while no program is built

    // Fixed by the vertex shader's layout qualifiers; set when a build succeeds.
    int positionAttribute = 0;
    int texCoordAttribute = 0;
    int colourAttribute = 0;

    // Looked up after a successful link.
    int transformUniform = 0;     // mat4 "transform"
    int texTransformUniform = 0;  // mat4 "texTransform"
    int texUniform = 0;           // sampler2D "tex"
    int isSolidUniform = 0;       // bool "isSolid": texel alpha forced to 1

    static const char* const vertexSource;
    static const char* const fragmentSource;

    // buildNow needs a current GL context.
    explicit Basic2DShader(bool buildNow);
    ~Basic2DShader() override;
    Basic2DShader(const Basic2DShader&) = delete;
    Basic2DShader& operator=(const Basic2DShader&) = delete;

    // (Re)builds in the current context; a failure sets the error, the driver's logs go to the
    // debug log only.
    void build();
    void freeProgram();

    // The state every 2D layer draws in: this program with "tex" on texture unit 0, the three
    // vertex attributes on, "isSolid" off, no culling, depth test or depth writes, and alpha
    // blending. endDrawing turns the attributes, the program, the texture and blending off.
    void beginDrawing();
    void endDrawing();
    // The three vertex buffers a 2D layer draws from, in the current context: create deletes
    // the ones that exist and makes new ones, free deletes them and sets their names to 0.
    static void createVertexBuffers(unsigned int& position, unsigned int& texCoord,
                                    unsigned int& colour);
    static void freeVertexBuffers(unsigned int& position, unsigned int& texCoord,
                                  unsigned int& colour);
    // Replaces the buffer's contents with count floats and points the attribute at them,
    // components floats a vertex.
    static void uploadAttribute(unsigned int buffer, int location, int components,
                                const float* data, size_t count);

protected:
    // The shader sources as given; a variant may substitute its own (tests force failures).
    virtual const char* vertexShaderSource() const { return vertexSource; }
    virtual const char* fragmentShaderSource() const { return fragmentSource; }
};

// The OpenGL ES library object the main window registers: the scalar half's registration,
// then the table of the forms that pass arrays and variables, and the callbacks that reach
// the 2D shader's program and translate texture handles.
#include "libraries/gleslibrary/gleslibrary2.h"

#include "host/basic2dshader.h"
#include "host/textureresourcestore.h"
#include "libraries/functiontable.h"
#include "libraries/gleslibrary/glesarrayfunctions.h"

#include <cstdint>
#include <vector>

// The callbacks receive only a Runtime, so they reach the shader and the texture store through
// this pointer. They dereference it without a check, so they may run only while a GLESLibrary2
// exists.
GLESLibrary2* GLESLibrary2::instance = nullptr;

// Shares ownership of both objects with the caller. An empty shader pointer is allowed and is
// reported as program 0.
GLESLibrary2::GLESLibrary2(std::shared_ptr<Basic2DShader> shader,
                           std::shared_ptr<TextureResourceStore> textures)
    : shader(std::move(shader)), textures(std::move(textures)) {
    // The most recently constructed library becomes the one the callbacks use.
    instance = this;
}

GLESLibrary2::~GLESLibrary2() {
    // Clears the pointer only when it still names this object: if A and then B are constructed and
    // A is destroyed, instance stays B.
    if (instance == this) instance = nullptr;
}

namespace gles {

namespace {

// Every texture callback goes through this, so handles resolve against the current instance's
// store.
TextureResourceStore& textures() { return *GLESLibrary2::instance->textures; }

}  // namespace

// The result is an integer program name, registered with an empty parameter string.
void fnDefaultShaderProgram(Runtime& rt) {
    // A reference to the member, so the shared pointer is not copied and its count does not
    // change.
    const std::shared_ptr<Basic2DShader>& shader = GLESLibrary2::instance->shader;
    // With no shader the result is 0, which glUseProgram treats as no program.
    rt.setIntResult(shader ? int(shader->program) : 0);
}

// The program's handle at index 1 goes through the store's lookup, and GL receives the result as
// the texture name. The target at index 2 is passed as given.
void fnBindTexture(Runtime& rt) { glBindTexture(I(rt, 2), textures().lookup(I(rt, 1))); }

// New GL texture names become handles of the store; a name GL could not give stays 0.
void fnGenTextures(Runtime& rt) {
    std::vector<GLuint> names;
    // Names are not read from the program; it gets min(n, array length) fresh slots. So n = 5 with
    // a 3-element array generates 3 textures, and n below 1 or an empty array generates none.
    if (!takeNames(rt, names, false)) return;
    // GL writes a name into each slot.
    glGenTextures(GLsizei(names.size()), names.data());
    // Each nonzero name is registered with the store and replaced in place by the handle
    // addGLTexture returns, so the program receives handles rather than GL names.
    for (GLuint& name : names)
        if (name != 0) name = GLuint(textures().addGLTexture(name));
    // Writes the handles, and 0 for any name GL gave as 0, into the first elements of the
    // program's array.
    giveNames(rt, names);
}

// Only handles in use are deleted, and never the character set's.
void fnDeleteTextures(Runtime& rt) {
    // These values are store handles, as fnGenTextures gave out, not GL names.
    std::vector<GLuint> handles;
    // Here the array is read: its first min(n, array length) elements are the handles to delete,
    // and nothing happens when there are none.
    if (!takeNames(rt, handles, true)) return;
    // Deletion goes through the store by handle, one call per element, and no GL delete call is
    // made here. The int32_t cast turns the unsigned value back into the store's signed handle
    // type.
    for (GLuint handle : handles) textures().deleteHandle(int32_t(handle));
}

namespace {

// Registered in this order, overloads of a name as listed: the order fixes each function's
// index.
const FunctionRow functions[] = {
    {"defaultshaderprogram", fnDefaultShaderProgram, DLL_BASIC_INT, ""},
    {"glbindtexture", fnBindTexture, FN_NO_RESULT, "ii"},
    {"glgenbuffers", fnGenBuffers, FN_NO_RESULT, "ii1"},
    {"gldeletebuffers", fnDeleteBuffers, FN_NO_RESULT, "ii1"},
    {"glbufferdata", fnBufferDataReal2, FN_NO_RESULT, "iir2i"},
    {"glbufferdata", fnBufferDataReal1, FN_NO_RESULT, "iir1i"},
    {"glbufferdata", fnBufferDataInt1, FN_NO_RESULT, "iii1i"},
    {"glbuffersubdata", fnBufferSubDataReal2, FN_NO_RESULT, "iiir2"},
    {"glbuffersubdata", fnBufferSubDataReal1, FN_NO_RESULT, "iiir1"},
    {"glbuffersubdata", fnBufferSubDataInt1, FN_NO_RESULT, "iiii1"},
    {"glvertexattribpointer", fnVertexAttribPointer, FN_NO_RESULT, "iiiiii"},
    {"glgenframebuffers", fnGenFramebuffers, FN_NO_RESULT, "ii1"},
    {"gldeleteframebuffers", fnDeleteFramebuffers, FN_NO_RESULT, "ii1"},
    {"glgenrenderbuffers", fnGenRenderbuffers, FN_NO_RESULT, "ii1"},
    {"gldeleterenderbuffers", fnDeleteRenderbuffers, FN_NO_RESULT, "ii1"},
    {"gldrawelements", fnDrawElements, FN_NO_RESULT, "iiii1"},
    {"glgetactiveattrib", fnGetActiveAttrib, FN_NO_RESULT, "iiii&i&i&s&"},
    {"glgetactiveuniform", fnGetActiveUniform, FN_NO_RESULT, "iiii&i&i&s&"},
    {"glgetattachedshaders", fnGetAttachedShaders, FN_NO_RESULT, "iii&i1"},
    {"glgetbooleanv", fnGetBooleanvRef, FN_NO_RESULT, "ii&"},
    {"glgetbooleanv", fnGetBooleanvArray, FN_NO_RESULT, "ii1"},
    {"glgetbufferparameteriv", fnGetBufferParameteriv, FN_NO_RESULT, "iii1"},
    {"glgetfloatv", fnGetFloatvRef, FN_NO_RESULT, "ir&"},
    {"glgetfloatv", fnGetFloatvArray, FN_NO_RESULT, "ir1"},
    {"glgetframebufferattachmentparameteriv", fnGetFramebufferAttachmentParameteriv, FN_NO_RESULT, "iiii&"},
    {"glgetintegerv", fnGetIntegervRef, FN_NO_RESULT, "ii&"},
    {"glgetintegerv", fnGetIntegervArray, FN_NO_RESULT, "ii1"},
    {"glgetprogramiv", fnGetProgramiv, FN_NO_RESULT, "iii&"},
    {"glgetprograminfolog", fnGetProgramInfoLog, FN_NO_RESULT, "iii&s&"},
    {"glgetrenderbufferparameteriv", fnGetRenderbufferParameteriv, FN_NO_RESULT, "iii&"},
    {"glgetshaderiv", fnGetShaderiv, FN_NO_RESULT, "iii&"},
    {"glgetshaderinfolog", fnGetShaderInfoLog, FN_NO_RESULT, "iii&s&"},
    {"glgetshaderprecisionformat", fnGetShaderPrecisionFormat, FN_NO_RESULT, "iii1i&"},
    {"glgetshadersource", fnGetShaderSource, FN_NO_RESULT, "iii&s&"},
    {"glgetstring", fnGetString, DLL_BASIC_STRING, "i"},
    {"glgettexparameterfv", fnGetTexParameterfv, FN_NO_RESULT, "iir&"},
    {"glgettexparameteriv", fnGetTexParameteriv, FN_NO_RESULT, "iii&"},
    {"glgetuniformfv", fnGetUniformfvRef, FN_NO_RESULT, "iir&"},
    {"glgetuniformfv", fnGetUniformfv1, FN_NO_RESULT, "iir1"},
    {"glgetuniformfv", fnGetUniformfv2, FN_NO_RESULT, "iir2"},
    {"glgetuniformiv", fnGetUniformivRef, FN_NO_RESULT, "iii&"},
    {"glgetuniformiv", fnGetUniformiv1, FN_NO_RESULT, "iii1"},
    {"glgetuniformiv", fnGetUniformiv2, FN_NO_RESULT, "iii2"},
    {"glgetvertexattribfv", fnGetVertexAttribfvRef, FN_NO_RESULT, "iir&"},
    {"glgetvertexattribfv", fnGetVertexAttribfv1, FN_NO_RESULT, "iir1"},
    {"glgetvertexattribiv", fnGetVertexAttribivRef, FN_NO_RESULT, "iii&"},
    {"glgetvertexattribiv", fnGetVertexAttribiv1, FN_NO_RESULT, "iii1"},
    {"glreadpixels", fnReadPixels1, FN_NO_RESULT, "iiiiiii1"},
    {"glreadpixels", fnReadPixels2, FN_NO_RESULT, "iiiiiii2"},
    {"glshadersource", fnShaderSourceWithLengths, FN_NO_RESULT, "iis1i1"},
    {"glshadersource", fnShaderSource, FN_NO_RESULT, "iis1"},
    {"glteximage2d", fnTexImage2D1, FN_NO_RESULT, "iiiiiiiii1"},
    {"glteximage2d", fnTexImage2D2, FN_NO_RESULT, "iiiiiiiii2"},
    {"gltexparameterfv", fnTexParameterfv, FN_NO_RESULT, "iir1"},
    {"gltexparameteriv", fnTexParameteriv, FN_NO_RESULT, "iii1"},
    {"gltexsubimage2d", fnTexSubImage2D1, FN_NO_RESULT, "iiiiiiiii1"},
    {"gltexsubimage2d", fnTexSubImage2D2, FN_NO_RESULT, "iiiiiiiii2"},
    {"gluniform1fv", fnUniformfv<1, 0>, FN_NO_RESULT, "iir&"},
    {"gluniform1fv", fnUniformfv<1, 1>, FN_NO_RESULT, "iir1"},
    {"gluniform1fv", fnUniformfv<1, 2>, FN_NO_RESULT, "iir2"},
    {"gluniform2fv", fnUniformfv<2, 0>, FN_NO_RESULT, "iir&"},
    {"gluniform2fv", fnUniformfv<2, 1>, FN_NO_RESULT, "iir1"},
    {"gluniform2fv", fnUniformfv<2, 2>, FN_NO_RESULT, "iir2"},
    {"gluniform3fv", fnUniformfv<3, 0>, FN_NO_RESULT, "iir&"},
    {"gluniform3fv", fnUniformfv<3, 1>, FN_NO_RESULT, "iir1"},
    {"gluniform3fv", fnUniformfv<3, 2>, FN_NO_RESULT, "iir2"},
    {"gluniform4fv", fnUniformfv<4, 0>, FN_NO_RESULT, "iir&"},
    {"gluniform4fv", fnUniformfv<4, 1>, FN_NO_RESULT, "iir1"},
    {"gluniform4fv", fnUniformfv<4, 2>, FN_NO_RESULT, "iir2"},
    {"gluniform1iv", fnUniformiv<1, 0>, FN_NO_RESULT, "iii&"},
    {"gluniform1iv", fnUniformiv<1, 1>, FN_NO_RESULT, "iii1"},
    {"gluniform1iv", fnUniformiv<1, 2>, FN_NO_RESULT, "iii2"},
    {"gluniform2iv", fnUniformiv<2, 0>, FN_NO_RESULT, "iii&"},
    {"gluniform2iv", fnUniformiv<2, 1>, FN_NO_RESULT, "iii1"},
    {"gluniform2iv", fnUniformiv<2, 2>, FN_NO_RESULT, "iii2"},
    {"gluniform3iv", fnUniformiv<3, 0>, FN_NO_RESULT, "iii&"},
    {"gluniform3iv", fnUniformiv<3, 1>, FN_NO_RESULT, "iii1"},
    {"gluniform3iv", fnUniformiv<3, 2>, FN_NO_RESULT, "iii2"},
    {"gluniform4iv", fnUniformiv<4, 0>, FN_NO_RESULT, "iii&"},
    {"gluniform4iv", fnUniformiv<4, 1>, FN_NO_RESULT, "iii1"},
    {"gluniform4iv", fnUniformiv<4, 2>, FN_NO_RESULT, "iii2"},
    {"gluniformmatrix2fv", fnUniformMatrixfv<2, 1>, FN_NO_RESULT, "iiir1"},
    {"gluniformmatrix2fv", fnUniformMatrixfv<2, 2>, FN_NO_RESULT, "iiir2"},
    {"gluniformmatrix2fv", fnUniformMatrixfv<2, 3>, FN_NO_RESULT, "iiir3"},
    {"gluniformmatrix3fv", fnUniformMatrixfv<3, 1>, FN_NO_RESULT, "iiir1"},
    {"gluniformmatrix3fv", fnUniformMatrixfv<3, 2>, FN_NO_RESULT, "iiir2"},
    {"gluniformmatrix3fv", fnUniformMatrixfv<3, 3>, FN_NO_RESULT, "iiir3"},
    {"gluniformmatrix4fv", fnUniformMatrixfv<4, 1>, FN_NO_RESULT, "iiir1"},
    {"gluniformmatrix4fv", fnUniformMatrixfv<4, 2>, FN_NO_RESULT, "iiir2"},
    {"gluniformmatrix4fv", fnUniformMatrixfv<4, 3>, FN_NO_RESULT, "iiir3"},
    {"glvertexattrib1fv", fnVertexAttribfv<1>, FN_NO_RESULT, "ir1"},
    {"glvertexattrib2fv", fnVertexAttribfv<2>, FN_NO_RESULT, "ir1"},
    {"glvertexattrib3fv", fnVertexAttribfv<3>, FN_NO_RESULT, "ir1"},
    {"glvertexattrib4fv", fnVertexAttribfv<4>, FN_NO_RESULT, "ir1"},
    {"glgentextures", fnGenTextures, FN_NO_RESULT, "ii1"},
    {"gldeletetextures", fnDeleteTextures, FN_NO_RESULT, "ii1"},
};

}  // namespace

}  // namespace gles

// The base registration comes first, with the constants and the scalar functions, so this table's
// rows take indices after all of those. If the base fails, none of these rows is registered and
// false is returned.
bool GLESLibrary2::load(IDLL_Vornic_FunctionRegistry& registry, bool flag) {
    if (!GLESLibrary::load(registry, flag)) return false;
    // Names such as glbufferdata appear in several consecutive rows, one per parameter shape, and
    // each row is registered separately in table order.
    registerFunctionRows(registry, gles::functions);
    return true;
}

// The OpenGL ES constants and scalar functions: each callback reads its arguments, calls the GL
// function of the same name once on the current context, and hands back its result.
#include "libraries/gleslibrary/gleslibrary.h"

#include <GL/glew.h>

namespace {

using Runtime = IDLL_Vornic_Runtime;

// Arguments by their index, counted from the last parameter.
int I(Runtime& rt, int index) { return rt.getIntParam(index); }
float F(Runtime& rt, int index) { return rt.getRealParam(index); }
const char* S(Runtime& rt, int index) { return rt.getStringParam(index); }
// Any non-zero integer is GL's true.
GLboolean B(Runtime& rt, int index) { return rt.getIntParam(index) != 0 ? GL_TRUE : GL_FALSE; }
int truthOf(GLboolean value) { return truth(value == GL_TRUE); }

// ---- no result ----

void fnActiveTexture(Runtime& rt) { glActiveTexture(I(rt, 1)); }
void fnAttachShader(Runtime& rt) { glAttachShader(I(rt, 2), I(rt, 1)); }
void fnBindAttribLocation(Runtime& rt) { glBindAttribLocation(I(rt, 3), I(rt, 2), S(rt, 1)); }
void fnBindBuffer(Runtime& rt) { glBindBuffer(I(rt, 2), I(rt, 1)); }
void fnBindFramebuffer(Runtime& rt) { glBindFramebuffer(I(rt, 2), I(rt, 1)); }
void fnBindRenderbuffer(Runtime& rt) { glBindRenderbuffer(I(rt, 2), I(rt, 1)); }
void fnBlendColor(Runtime& rt) { glBlendColor(F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnBlendEquation(Runtime& rt) { glBlendEquation(I(rt, 1)); }
void fnBlendEquationSeparate(Runtime& rt) { glBlendEquationSeparate(I(rt, 2), I(rt, 1)); }
void fnBlendFunc(Runtime& rt) { glBlendFunc(I(rt, 2), I(rt, 1)); }
void fnBlendFuncSeparate(Runtime& rt) { glBlendFuncSeparate(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnClear(Runtime& rt) { glClear(I(rt, 1)); }
void fnClearColor(Runtime& rt) { glClearColor(F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnClearStencil(Runtime& rt) { glClearStencil(I(rt, 1)); }
void fnColorMask(Runtime& rt) { glColorMask(B(rt, 4), B(rt, 3), B(rt, 2), B(rt, 1)); }
void fnCompileShader(Runtime& rt) { glCompileShader(I(rt, 1)); }
void fnCopyTexImage2D(Runtime& rt) {
    glCopyTexImage2D(I(rt, 8), I(rt, 7), I(rt, 6), I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnCopyTexSubImage2D(Runtime& rt) {
    glCopyTexSubImage2D(I(rt, 8), I(rt, 7), I(rt, 6), I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnCullFace(Runtime& rt) { glCullFace(I(rt, 1)); }
void fnDeleteProgram(Runtime& rt) { glDeleteProgram(I(rt, 1)); }
void fnDeleteShader(Runtime& rt) { glDeleteShader(I(rt, 1)); }
void fnDepthFunc(Runtime& rt) { glDepthFunc(I(rt, 1)); }
void fnDepthMask(Runtime& rt) { glDepthMask(B(rt, 1)); }
void fnDetachShader(Runtime& rt) { glDetachShader(I(rt, 2), I(rt, 1)); }
void fnDisable(Runtime& rt) { glDisable(I(rt, 1)); }
void fnDisableVertexAttribArray(Runtime& rt) { glDisableVertexAttribArray(I(rt, 1)); }
void fnDrawArrays(Runtime& rt) { glDrawArrays(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnEnable(Runtime& rt) { glEnable(I(rt, 1)); }
void fnEnableVertexAttribArray(Runtime& rt) { glEnableVertexAttribArray(I(rt, 1)); }
void fnFinish(Runtime&) { glFinish(); }
void fnFlush(Runtime&) { glFlush(); }
void fnFramebufferRenderbuffer(Runtime& rt) {
    glFramebufferRenderbuffer(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnFramebufferTexture2D(Runtime& rt) {
    glFramebufferTexture2D(I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnFrontFace(Runtime& rt) { glFrontFace(I(rt, 1)); }
void fnGenerateMipmap(Runtime& rt) { glGenerateMipmap(I(rt, 1)); }
void fnHint(Runtime& rt) { glHint(I(rt, 2), I(rt, 1)); }
void fnLineWidth(Runtime& rt) { glLineWidth(F(rt, 1)); }
void fnLinkProgram(Runtime& rt) { glLinkProgram(I(rt, 1)); }
void fnPixelStorei(Runtime& rt) { glPixelStorei(I(rt, 2), I(rt, 1)); }
void fnPolygonOffset(Runtime& rt) { glPolygonOffset(F(rt, 2), F(rt, 1)); }
void fnRenderbufferStorage(Runtime& rt) { glRenderbufferStorage(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnSampleCoverage(Runtime& rt) { glSampleCoverage(F(rt, 2), B(rt, 1)); }
void fnScissor(Runtime& rt) { glScissor(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnStencilFunc(Runtime& rt) { glStencilFunc(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnStencilFuncSeparate(Runtime& rt) { glStencilFuncSeparate(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnStencilMask(Runtime& rt) { glStencilMask(I(rt, 1)); }
void fnStencilMaskSeparate(Runtime& rt) { glStencilMaskSeparate(I(rt, 2), I(rt, 1)); }
void fnStencilOp(Runtime& rt) { glStencilOp(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnStencilOpSeparate(Runtime& rt) { glStencilOpSeparate(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnTexParameterf(Runtime& rt) { glTexParameterf(I(rt, 3), I(rt, 2), F(rt, 1)); }
void fnTexParameteri(Runtime& rt) { glTexParameteri(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnUniform1f(Runtime& rt) { glUniform1f(I(rt, 2), F(rt, 1)); }
void fnUniform1i(Runtime& rt) { glUniform1i(I(rt, 2), I(rt, 1)); }
void fnUniform2f(Runtime& rt) { glUniform2f(I(rt, 3), F(rt, 2), F(rt, 1)); }
void fnUniform2i(Runtime& rt) { glUniform2i(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnUniform3f(Runtime& rt) { glUniform3f(I(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnUniform3i(Runtime& rt) { glUniform3i(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnUniform4f(Runtime& rt) { glUniform4f(I(rt, 5), F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnUniform4i(Runtime& rt) { glUniform4i(I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnUseProgram(Runtime& rt) { glUseProgram(I(rt, 1)); }
void fnValidateProgram(Runtime& rt) { glValidateProgram(I(rt, 1)); }
void fnVertexAttrib1f(Runtime& rt) { glVertexAttrib1f(I(rt, 2), F(rt, 1)); }
void fnVertexAttrib2f(Runtime& rt) { glVertexAttrib2f(I(rt, 3), F(rt, 2), F(rt, 1)); }
void fnVertexAttrib3f(Runtime& rt) { glVertexAttrib3f(I(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnVertexAttrib4f(Runtime& rt) { glVertexAttrib4f(I(rt, 5), F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnViewport(Runtime& rt) { glViewport(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }

// Only where the driver offers the OpenGL ES 2.0 compatibility functions; without them the
// call does nothing.
void fnClearDepthf(Runtime& rt) {
    if (glClearDepthf) glClearDepthf(F(rt, 1));
}
void fnDepthRangef(Runtime& rt) {
    if (glDepthRangef) glDepthRangef(F(rt, 2), F(rt, 1));
}
void fnReleaseShaderCompiler(Runtime&) {
    if (glReleaseShaderCompiler) glReleaseShaderCompiler();
}

// ---- with a result ----

void fnCheckFramebufferStatus(Runtime& rt) { rt.setIntResult(int(glCheckFramebufferStatus(I(rt, 1)))); }
void fnCreateProgram(Runtime& rt) { rt.setIntResult(int(glCreateProgram())); }
void fnCreateShader(Runtime& rt) { rt.setIntResult(int(glCreateShader(I(rt, 1)))); }
void fnGetAttribLocation(Runtime& rt) { rt.setIntResult(glGetAttribLocation(I(rt, 2), S(rt, 1))); }
void fnGetError(Runtime& rt) { rt.setIntResult(int(glGetError())); }
void fnGetUniformLocation(Runtime& rt) { rt.setIntResult(glGetUniformLocation(I(rt, 2), S(rt, 1))); }
void fnIsBuffer(Runtime& rt) { rt.setIntResult(truthOf(glIsBuffer(I(rt, 1)))); }
void fnIsEnabled(Runtime& rt) { rt.setIntResult(truthOf(glIsEnabled(I(rt, 1)))); }
void fnIsFramebuffer(Runtime& rt) { rt.setIntResult(truthOf(glIsFramebuffer(I(rt, 1)))); }
void fnIsProgram(Runtime& rt) { rt.setIntResult(truthOf(glIsProgram(I(rt, 1)))); }
void fnIsRenderbuffer(Runtime& rt) { rt.setIntResult(truthOf(glIsRenderbuffer(I(rt, 1)))); }
void fnIsShader(Runtime& rt) { rt.setIntResult(truthOf(glIsShader(I(rt, 1)))); }
void fnIsTexture(Runtime& rt) { rt.setIntResult(truthOf(glIsTexture(I(rt, 1)))); }

// ---- the registration table ----

struct Constant {
    const char* name;
    int value;
};

const Constant constants[] = {
#define GLES_CONSTANT(name, value) {#name, value},
#include "libraries/gleslibrary/glesconstants.def"
#undef GLES_CONSTANT
};

constexpr int noResult = -1;

// params: one letter a parameter, left to right: i integer, r real, s string.
struct Function {
    const char* name;
    DLLFunction fn;
    int result;
    const char* params;
};

// In alphabetical order of the names, the order they are registered in.
const Function functions[] = {
    {"glactivetexture", fnActiveTexture, noResult, "i"},
    {"glattachshader", fnAttachShader, noResult, "ii"},
    {"glbindattriblocation", fnBindAttribLocation, noResult, "iis"},
    {"glbindbuffer", fnBindBuffer, noResult, "ii"},
    {"glbindframebuffer", fnBindFramebuffer, noResult, "ii"},
    {"glbindrenderbuffer", fnBindRenderbuffer, noResult, "ii"},
    {"glblendcolor", fnBlendColor, noResult, "rrrr"},
    {"glblendequation", fnBlendEquation, noResult, "i"},
    {"glblendequationseparate", fnBlendEquationSeparate, noResult, "ii"},
    {"glblendfunc", fnBlendFunc, noResult, "ii"},
    {"glblendfuncseparate", fnBlendFuncSeparate, noResult, "iiii"},
    {"glcheckframebufferstatus", fnCheckFramebufferStatus, DLL_BASIC_INT, "i"},
    {"glclear", fnClear, noResult, "i"},
    {"glclearcolor", fnClearColor, noResult, "rrrr"},
    {"glcleardepthf", fnClearDepthf, noResult, "r"},
    {"glclearstencil", fnClearStencil, noResult, "i"},
    {"glcolormask", fnColorMask, noResult, "iiii"},
    {"glcompileshader", fnCompileShader, noResult, "i"},
    {"glcopyteximage2d", fnCopyTexImage2D, noResult, "iiiiiiii"},
    {"glcopytexsubimage2d", fnCopyTexSubImage2D, noResult, "iiiiiiii"},
    {"glcreateprogram", fnCreateProgram, DLL_BASIC_INT, ""},
    {"glcreateshader", fnCreateShader, DLL_BASIC_INT, "i"},
    {"glcullface", fnCullFace, noResult, "i"},
    {"gldeleteprogram", fnDeleteProgram, noResult, "i"},
    {"gldeleteshader", fnDeleteShader, noResult, "i"},
    {"gldepthfunc", fnDepthFunc, noResult, "i"},
    {"gldepthmask", fnDepthMask, noResult, "i"},
    {"gldepthrangef", fnDepthRangef, noResult, "rr"},
    {"gldetachshader", fnDetachShader, noResult, "ii"},
    {"gldisable", fnDisable, noResult, "i"},
    {"gldisablevertexattribarray", fnDisableVertexAttribArray, noResult, "i"},
    {"gldrawarrays", fnDrawArrays, noResult, "iii"},
    {"glenable", fnEnable, noResult, "i"},
    {"glenablevertexattribarray", fnEnableVertexAttribArray, noResult, "i"},
    {"glfinish", fnFinish, noResult, ""},
    {"glflush", fnFlush, noResult, ""},
    {"glframebufferrenderbuffer", fnFramebufferRenderbuffer, noResult, "iiii"},
    {"glframebuffertexture2d", fnFramebufferTexture2D, noResult, "iiiii"},
    {"glfrontface", fnFrontFace, noResult, "i"},
    {"glgeneratemipmap", fnGenerateMipmap, noResult, "i"},
    {"glgetattriblocation", fnGetAttribLocation, DLL_BASIC_INT, "is"},
    {"glgeterror", fnGetError, DLL_BASIC_INT, ""},
    {"glgetuniformlocation", fnGetUniformLocation, DLL_BASIC_INT, "is"},
    {"glhint", fnHint, noResult, "ii"},
    {"glisbuffer", fnIsBuffer, DLL_BASIC_INT, "i"},
    {"glisenabled", fnIsEnabled, DLL_BASIC_INT, "i"},
    {"glisframebuffer", fnIsFramebuffer, DLL_BASIC_INT, "i"},
    {"glisprogram", fnIsProgram, DLL_BASIC_INT, "i"},
    {"glisrenderbuffer", fnIsRenderbuffer, DLL_BASIC_INT, "i"},
    {"glisshader", fnIsShader, DLL_BASIC_INT, "i"},
    {"glistexture", fnIsTexture, DLL_BASIC_INT, "i"},
    {"gllinewidth", fnLineWidth, noResult, "r"},
    {"gllinkprogram", fnLinkProgram, noResult, "i"},
    {"glpixelstorei", fnPixelStorei, noResult, "ii"},
    {"glpolygonoffset", fnPolygonOffset, noResult, "rr"},
    {"glreleaseshadercompiler", fnReleaseShaderCompiler, noResult, ""},
    {"glrenderbufferstorage", fnRenderbufferStorage, noResult, "iiii"},
    {"glsamplecoverage", fnSampleCoverage, noResult, "ri"},
    {"glscissor", fnScissor, noResult, "iiii"},
    {"glstencilfunc", fnStencilFunc, noResult, "iii"},
    {"glstencilfuncseparate", fnStencilFuncSeparate, noResult, "iiii"},
    {"glstencilmask", fnStencilMask, noResult, "i"},
    {"glstencilmaskseparate", fnStencilMaskSeparate, noResult, "ii"},
    {"glstencilop", fnStencilOp, noResult, "iii"},
    {"glstencilopseparate", fnStencilOpSeparate, noResult, "iiii"},
    {"gltexparameterf", fnTexParameterf, noResult, "iir"},
    {"gltexparameteri", fnTexParameteri, noResult, "iii"},
    {"gluniform1f", fnUniform1f, noResult, "ir"},
    {"gluniform1i", fnUniform1i, noResult, "ii"},
    {"gluniform2f", fnUniform2f, noResult, "irr"},
    {"gluniform2i", fnUniform2i, noResult, "iii"},
    {"gluniform3f", fnUniform3f, noResult, "irrr"},
    {"gluniform3i", fnUniform3i, noResult, "iiii"},
    {"gluniform4f", fnUniform4f, noResult, "irrrr"},
    {"gluniform4i", fnUniform4i, noResult, "iiiii"},
    {"gluseprogram", fnUseProgram, noResult, "i"},
    {"glvalidateprogram", fnValidateProgram, noResult, "i"},
    {"glvertexattrib1f", fnVertexAttrib1f, noResult, "ir"},
    {"glvertexattrib2f", fnVertexAttrib2f, noResult, "irr"},
    {"glvertexattrib3f", fnVertexAttrib3f, noResult, "irrr"},
    {"glvertexattrib4f", fnVertexAttrib4f, noResult, "irrrr"},
    {"glviewport", fnViewport, noResult, "iiii"},
};

int paramType(char letter) {
    return letter == 'r' ? DLL_BASIC_REAL : letter == 's' ? DLL_BASIC_STRING : DLL_BASIC_INT;
}

}  // namespace

bool GLESLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    for (const Constant& c : constants) r.registerIntConstant(c.name, c.value);
    for (const Function& f : functions) {
        if (f.result == noResult)
            r.registerVoidFunction(f.name, f.fn);
        else
            r.registerFunction(f.name, f.fn, f.result);
        for (const char* p = f.params; *p; ++p) r.addParam(paramType(*p));
    }
    return true;
}

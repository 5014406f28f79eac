// The OpenGL ES constants and scalar functions: each callback reads its arguments, calls the GL
// function of the same name once on the current context, and hands back its result.
#include "libraries/gleslibrary/gleslibrary.h"

#include "libraries/functiontable.h"
#include "libraries/gleslibrary/glesmarshal.h"

namespace {

using namespace gles;

// ---- no result ----

void fnActiveTexture(Runtime& rt) { glActiveTexture(I(rt, 1)); }
// Argument indices count from the right, with 1 as the last parameter. For the registered "ii",
// the program is I(rt, 2) and the shader is I(rt, 1); the callbacks below all read from the
// highest index down to 1.
void fnAttachShader(Runtime& rt) { glAttachShader(I(rt, 2), I(rt, 1)); }
// The string is the last parameter, so it is index 1, where the registered "iis" puts it.
void fnBindAttribLocation(Runtime& rt) { glBindAttribLocation(I(rt, 3), I(rt, 2), S(rt, 1)); }
void fnBindBuffer(Runtime& rt) { glBindBuffer(I(rt, 2), I(rt, 1)); }
void fnBindFramebuffer(Runtime& rt) { glBindFramebuffer(I(rt, 2), I(rt, 1)); }
void fnBindRenderbuffer(Runtime& rt) { glBindRenderbuffer(I(rt, 2), I(rt, 1)); }
// Reals come through F in the table's "rrrr" order: red is index 4 and alpha is index 1.
void fnBlendColor(Runtime& rt) { glBlendColor(F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnBlendEquation(Runtime& rt) { glBlendEquation(I(rt, 1)); }
void fnBlendEquationSeparate(Runtime& rt) { glBlendEquationSeparate(I(rt, 2), I(rt, 1)); }
void fnBlendFunc(Runtime& rt) { glBlendFunc(I(rt, 2), I(rt, 1)); }
void fnBlendFuncSeparate(Runtime& rt) { glBlendFuncSeparate(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnClear(Runtime& rt) { glClear(I(rt, 1)); }
void fnClearColor(Runtime& rt) { glClearColor(F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnClearStencil(Runtime& rt) { glClearStencil(I(rt, 1)); }
// Registered as four integers but read through B, the reader used for GL's boolean parameters, as
// are glDepthMask's flag and glSampleCoverage's invert.
void fnColorMask(Runtime& rt) { glColorMask(B(rt, 4), B(rt, 3), B(rt, 2), B(rt, 1)); }
void fnCompileShader(Runtime& rt) { glCompileShader(I(rt, 1)); }
void fnCopyTexImage2D(Runtime& rt) {
    // Eight integers in glCopyTexImage2D's own order, from the target at index 8 down to the
    // border at index 1.
    glCopyTexImage2D(I(rt, 8), I(rt, 7), I(rt, 6), I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnCopyTexSubImage2D(Runtime& rt) {
    // Same eight-integer layout, here ending with the width and height at indices 2 and 1.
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
// glDrawArrays(mode, first, count): the mode is index 3 and the vertex count is index 1. The
// vertices come from the bound buffers and enabled attribute arrays.
void fnDrawArrays(Runtime& rt) { glDrawArrays(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnEnable(Runtime& rt) { glEnable(I(rt, 1)); }
void fnEnableVertexAttribArray(Runtime& rt) { glEnableVertexAttribArray(I(rt, 1)); }
// The row registers an empty parameter string, so the Runtime is not read.
void fnFinish(Runtime&) { glFinish(); }
void fnFlush(Runtime&) { glFlush(); }
void fnFramebufferRenderbuffer(Runtime& rt) {
    // (target, attachment, renderbuffertarget, renderbuffer), from index 4 down.
    glFramebufferRenderbuffer(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnFramebufferTexture2D(Runtime& rt) {
    // (target, attachment, textarget, texture, level), with the target at index 5.
    glFramebufferTexture2D(I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1));
}
void fnFrontFace(Runtime& rt) { glFrontFace(I(rt, 1)); }
void fnGenerateMipmap(Runtime& rt) { glGenerateMipmap(I(rt, 1)); }
void fnHint(Runtime& rt) { glHint(I(rt, 2), I(rt, 1)); }
void fnLineWidth(Runtime& rt) { glLineWidth(F(rt, 1)); }
void fnLinkProgram(Runtime& rt) { glLinkProgram(I(rt, 1)); }
// Sets pixel storage state, such as row alignment, that later pixel transfers like glReadPixels
// and glTexImage2D follow.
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
// The value is a real in the f form (registered "iir") and an integer in the i form; both put the
// target at index 3 and the parameter name at index 2.
void fnTexParameterf(Runtime& rt) { glTexParameterf(I(rt, 3), I(rt, 2), F(rt, 1)); }
void fnTexParameteri(Runtime& rt) { glTexParameteri(I(rt, 3), I(rt, 2), I(rt, 1)); }
// The location sits at the highest index, then the components. GL ignores a location of -1, so a
// uniform missing from the linked program needs no check here.
void fnUniform1f(Runtime& rt) { glUniform1f(I(rt, 2), F(rt, 1)); }
void fnUniform1i(Runtime& rt) { glUniform1i(I(rt, 2), I(rt, 1)); }
void fnUniform2f(Runtime& rt) { glUniform2f(I(rt, 3), F(rt, 2), F(rt, 1)); }
void fnUniform2i(Runtime& rt) { glUniform2i(I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnUniform3f(Runtime& rt) { glUniform3f(I(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnUniform3i(Runtime& rt) { glUniform3i(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
// Five arguments: the location at index 5, then x at index 4 down to w at index 1.
void fnUniform4f(Runtime& rt) { glUniform4f(I(rt, 5), F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnUniform4i(Runtime& rt) { glUniform4i(I(rt, 5), I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }
void fnUseProgram(Runtime& rt) { glUseProgram(I(rt, 1)); }
void fnValidateProgram(Runtime& rt) { glValidateProgram(I(rt, 1)); }
// The attribute index comes first, at the highest index, then the constant components; GL uses
// these values while that attribute's array is disabled.
void fnVertexAttrib1f(Runtime& rt) { glVertexAttrib1f(I(rt, 2), F(rt, 1)); }
void fnVertexAttrib2f(Runtime& rt) { glVertexAttrib2f(I(rt, 3), F(rt, 2), F(rt, 1)); }
void fnVertexAttrib3f(Runtime& rt) { glVertexAttrib3f(I(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
void fnVertexAttrib4f(Runtime& rt) { glVertexAttrib4f(I(rt, 5), F(rt, 4), F(rt, 3), F(rt, 2), F(rt, 1)); }
// (x, y, width, height), from index 4 down to 1.
void fnViewport(Runtime& rt) { glViewport(I(rt, 4), I(rt, 3), I(rt, 2), I(rt, 1)); }

// Only where the driver offers the OpenGL ES 2.0 compatibility functions; without them the
// call does nothing.
void fnClearDepthf(Runtime& rt) {
    // Tests the entry point itself; the argument is not read when the entry point is null.
    if (glClearDepthf) glClearDepthf(F(rt, 1));
}
void fnDepthRangef(Runtime& rt) {
    // (near, far) as reals at indices 2 and 1.
    if (glDepthRangef) glDepthRangef(F(rt, 2), F(rt, 1));
}
void fnReleaseShaderCompiler(Runtime&) {
    if (glReleaseShaderCompiler) glReleaseShaderCompiler();
}

// ---- with a result ----

void fnCheckFramebufferStatus(Runtime& rt) { rt.setIntResult(int(glCheckFramebufferStatus(I(rt, 1)))); }
// GL's unsigned name comes back through int; 0 means GL could not create the program.
void fnCreateProgram(Runtime& rt) { rt.setIntResult(int(glCreateProgram())); }
// The shader type is the only argument; an unknown type also gives 0.
void fnCreateShader(Runtime& rt) { rt.setIntResult(int(glCreateShader(I(rt, 1)))); }
// GL gives -1 when the name is not an active attribute of the linked program, and the program
// receives that -1 unchanged as its result.
void fnGetAttribLocation(Runtime& rt) { rt.setIntResult(glGetAttribLocation(I(rt, 2), S(rt, 1))); }
// Each call returns and clears one recorded error flag, so a program drains them by calling until
// it gets 0 (GL_NO_ERROR).
void fnGetError(Runtime& rt) { rt.setIntResult(int(glGetError())); }
// As with glGetAttribLocation, the result is -1 when the name is not an active uniform, and
// glUniform* calls ignore that -1.
void fnGetUniformLocation(Runtime& rt) { rt.setIntResult(glGetUniformLocation(I(rt, 2), S(rt, 1))); }
// truthOf turns GL's GLboolean answer into the integer result; every glIs* callback below uses the
// same conversion.
void fnIsBuffer(Runtime& rt) { rt.setIntResult(truthOf(glIsBuffer(I(rt, 1)))); }
// Asks about a capability set by glEnable and glDisable, not about an object.
void fnIsEnabled(Runtime& rt) { rt.setIntResult(truthOf(glIsEnabled(I(rt, 1)))); }
void fnIsFramebuffer(Runtime& rt) { rt.setIntResult(truthOf(glIsFramebuffer(I(rt, 1)))); }
void fnIsProgram(Runtime& rt) { rt.setIntResult(truthOf(glIsProgram(I(rt, 1)))); }
void fnIsRenderbuffer(Runtime& rt) { rt.setIntResult(truthOf(glIsRenderbuffer(I(rt, 1)))); }
void fnIsShader(Runtime& rt) { rt.setIntResult(truthOf(glIsShader(I(rt, 1)))); }
void fnIsTexture(Runtime& rt) { rt.setIntResult(truthOf(glIsTexture(I(rt, 1)))); }

// ---- the registration table ----

struct Constant {
    // Spelled as in the definitions file, through the # operator.
    const char* name;
    // The enumerant's value, registered unchanged as an integer constant.
    int value;
};

// Each GLES_CONSTANT(NAME, value) line of the included file becomes one row {"NAME", value}, in
// the file's order. The macro is undefined right afterwards, so no later include sees it.
const Constant constants[] = {
#define GLES_CONSTANT(name, value) {#name, value},
#include "libraries/gleslibrary/glesconstants.def"
#undef GLES_CONSTANT
};

// In alphabetical order of the names, the order they are registered in.
const FunctionRow functions[] = {
    {"glactivetexture", fnActiveTexture, FN_NO_RESULT, "i"},
    {"glattachshader", fnAttachShader, FN_NO_RESULT, "ii"},
    {"glbindattriblocation", fnBindAttribLocation, FN_NO_RESULT, "iis"},
    {"glbindbuffer", fnBindBuffer, FN_NO_RESULT, "ii"},
    {"glbindframebuffer", fnBindFramebuffer, FN_NO_RESULT, "ii"},
    {"glbindrenderbuffer", fnBindRenderbuffer, FN_NO_RESULT, "ii"},
    {"glblendcolor", fnBlendColor, FN_NO_RESULT, "rrrr"},
    {"glblendequation", fnBlendEquation, FN_NO_RESULT, "i"},
    {"glblendequationseparate", fnBlendEquationSeparate, FN_NO_RESULT, "ii"},
    {"glblendfunc", fnBlendFunc, FN_NO_RESULT, "ii"},
    {"glblendfuncseparate", fnBlendFuncSeparate, FN_NO_RESULT, "iiii"},
    {"glcheckframebufferstatus", fnCheckFramebufferStatus, DLL_BASIC_INT, "i"},
    {"glclear", fnClear, FN_NO_RESULT, "i"},
    {"glclearcolor", fnClearColor, FN_NO_RESULT, "rrrr"},
    {"glcleardepthf", fnClearDepthf, FN_NO_RESULT, "r"},
    {"glclearstencil", fnClearStencil, FN_NO_RESULT, "i"},
    {"glcolormask", fnColorMask, FN_NO_RESULT, "iiii"},
    {"glcompileshader", fnCompileShader, FN_NO_RESULT, "i"},
    {"glcopyteximage2d", fnCopyTexImage2D, FN_NO_RESULT, "iiiiiiii"},
    {"glcopytexsubimage2d", fnCopyTexSubImage2D, FN_NO_RESULT, "iiiiiiii"},
    {"glcreateprogram", fnCreateProgram, DLL_BASIC_INT, ""},
    {"glcreateshader", fnCreateShader, DLL_BASIC_INT, "i"},
    {"glcullface", fnCullFace, FN_NO_RESULT, "i"},
    {"gldeleteprogram", fnDeleteProgram, FN_NO_RESULT, "i"},
    {"gldeleteshader", fnDeleteShader, FN_NO_RESULT, "i"},
    {"gldepthfunc", fnDepthFunc, FN_NO_RESULT, "i"},
    {"gldepthmask", fnDepthMask, FN_NO_RESULT, "i"},
    {"gldepthrangef", fnDepthRangef, FN_NO_RESULT, "rr"},
    {"gldetachshader", fnDetachShader, FN_NO_RESULT, "ii"},
    {"gldisable", fnDisable, FN_NO_RESULT, "i"},
    {"gldisablevertexattribarray", fnDisableVertexAttribArray, FN_NO_RESULT, "i"},
    {"gldrawarrays", fnDrawArrays, FN_NO_RESULT, "iii"},
    {"glenable", fnEnable, FN_NO_RESULT, "i"},
    {"glenablevertexattribarray", fnEnableVertexAttribArray, FN_NO_RESULT, "i"},
    {"glfinish", fnFinish, FN_NO_RESULT, ""},
    {"glflush", fnFlush, FN_NO_RESULT, ""},
    {"glframebufferrenderbuffer", fnFramebufferRenderbuffer, FN_NO_RESULT, "iiii"},
    {"glframebuffertexture2d", fnFramebufferTexture2D, FN_NO_RESULT, "iiiii"},
    {"glfrontface", fnFrontFace, FN_NO_RESULT, "i"},
    {"glgeneratemipmap", fnGenerateMipmap, FN_NO_RESULT, "i"},
    {"glgetattriblocation", fnGetAttribLocation, DLL_BASIC_INT, "is"},
    {"glgeterror", fnGetError, DLL_BASIC_INT, ""},
    {"glgetuniformlocation", fnGetUniformLocation, DLL_BASIC_INT, "is"},
    {"glhint", fnHint, FN_NO_RESULT, "ii"},
    {"glisbuffer", fnIsBuffer, DLL_BASIC_INT, "i"},
    {"glisenabled", fnIsEnabled, DLL_BASIC_INT, "i"},
    {"glisframebuffer", fnIsFramebuffer, DLL_BASIC_INT, "i"},
    {"glisprogram", fnIsProgram, DLL_BASIC_INT, "i"},
    {"glisrenderbuffer", fnIsRenderbuffer, DLL_BASIC_INT, "i"},
    {"glisshader", fnIsShader, DLL_BASIC_INT, "i"},
    {"glistexture", fnIsTexture, DLL_BASIC_INT, "i"},
    {"gllinewidth", fnLineWidth, FN_NO_RESULT, "r"},
    {"gllinkprogram", fnLinkProgram, FN_NO_RESULT, "i"},
    {"glpixelstorei", fnPixelStorei, FN_NO_RESULT, "ii"},
    {"glpolygonoffset", fnPolygonOffset, FN_NO_RESULT, "rr"},
    {"glreleaseshadercompiler", fnReleaseShaderCompiler, FN_NO_RESULT, ""},
    {"glrenderbufferstorage", fnRenderbufferStorage, FN_NO_RESULT, "iiii"},
    {"glsamplecoverage", fnSampleCoverage, FN_NO_RESULT, "ri"},
    {"glscissor", fnScissor, FN_NO_RESULT, "iiii"},
    {"glstencilfunc", fnStencilFunc, FN_NO_RESULT, "iii"},
    {"glstencilfuncseparate", fnStencilFuncSeparate, FN_NO_RESULT, "iiii"},
    {"glstencilmask", fnStencilMask, FN_NO_RESULT, "i"},
    {"glstencilmaskseparate", fnStencilMaskSeparate, FN_NO_RESULT, "ii"},
    {"glstencilop", fnStencilOp, FN_NO_RESULT, "iii"},
    {"glstencilopseparate", fnStencilOpSeparate, FN_NO_RESULT, "iiii"},
    {"gltexparameterf", fnTexParameterf, FN_NO_RESULT, "iir"},
    {"gltexparameteri", fnTexParameteri, FN_NO_RESULT, "iii"},
    {"gluniform1f", fnUniform1f, FN_NO_RESULT, "ir"},
    {"gluniform1i", fnUniform1i, FN_NO_RESULT, "ii"},
    {"gluniform2f", fnUniform2f, FN_NO_RESULT, "irr"},
    {"gluniform2i", fnUniform2i, FN_NO_RESULT, "iii"},
    {"gluniform3f", fnUniform3f, FN_NO_RESULT, "irrr"},
    {"gluniform3i", fnUniform3i, FN_NO_RESULT, "iiii"},
    {"gluniform4f", fnUniform4f, FN_NO_RESULT, "irrrr"},
    {"gluniform4i", fnUniform4i, FN_NO_RESULT, "iiiii"},
    {"gluseprogram", fnUseProgram, FN_NO_RESULT, "i"},
    {"glvalidateprogram", fnValidateProgram, FN_NO_RESULT, "i"},
    {"glvertexattrib1f", fnVertexAttrib1f, FN_NO_RESULT, "ir"},
    {"glvertexattrib2f", fnVertexAttrib2f, FN_NO_RESULT, "irr"},
    {"glvertexattrib3f", fnVertexAttrib3f, FN_NO_RESULT, "irrr"},
    {"glvertexattrib4f", fnVertexAttrib4f, FN_NO_RESULT, "irrrr"},
    {"glviewport", fnViewport, FN_NO_RESULT, "iiii"},
};

}  // namespace

// The flag is ignored. Constants go in before the functions, and the method always returns true,
// which GLESLibrary2::load tests before adding its own rows.
bool GLESLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    for (const Constant& c : constants) r.registerIntConstant(c.name, c.value);
    // The array overload takes the row count from the array's type, so adding a row to functions
    // needs no other change.
    registerFunctionRows(r, functions);
    return true;
}

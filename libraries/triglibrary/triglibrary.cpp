// The vector and matrix functions and operators, on GLM's 4 by 4 float matrices.
#include "libraries/triglibrary/triglibrary.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

// The one live instance. The destructor clears it only while it still points at the object being
// destroyed, so destroying an older instance leaves a newer one's registration in place.
TrigLibrary* TrigLibrary::instance = nullptr;

TrigLibrary::TrigLibrary() { instance = this; }

TrigLibrary::~TrigLibrary() {
    if (instance == this) instance = nullptr;
}

namespace {

// The float nearest to pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

// A vector argument: x, y, z, w with missing elements 0, except w, which is 1 for an
// array of fewer than four elements; n is its element count capped at 4.
struct Vec {
    glm::vec4 v{0.0f};
    int n = 0;
};

// The count is dimension 0 clamped to 0..4. Four elements are then asked for into a zeroed buffer.
// With fewer than 4 elements, w is forced to 1 whatever was read, so a 3-element array (1, 2, 3)
// becomes (1, 2, 3, 1) with n 3, a point. Every later product relies on that w.
Vec readVec(IDLL_Vornic_Runtime& rt, int index) {
    Vec r;
    r.n = std::clamp(rt.getArrayDimension(index, 0), 0, 4);
    float buffer[4] = {0, 0, 0, 0};
    rt.getRealArrayParam(index, buffer, 1, 4);
    if (r.n < 4) buffer[3] = 1.0f;
    r.v = glm::vec4(buffer[0], buffer[1], buffer[2], buffer[3]);
    return r;
}

// The first index outermost is the column: exactly GLM's memory layout.
glm::mat4 readMat(IDLL_Vornic_Runtime& rt, int index) {
    // Zeroed so that unfilled elements read 0. The copy relies on GLM's four columns being 16
    // contiguous floats, column 0 first.
    float buffer[16] = {};
    rt.getRealArrayParam(index, buffer, 2, 4, 4);
    glm::mat4 m;
    std::memcpy(&m[0][0], buffer, sizeof buffer);
    return m;
}

// Only the first n elements go back as a 1-D result. A 3-element result therefore never shows its
// w, and n 0 returns an empty array.
void setVec(IDLL_Vornic_Runtime& rt, const glm::vec4& v, int n) {
    float buffer[4] = {v.x, v.y, v.z, v.w};
    rt.setRealArrayResult(buffer, 1, n);
}

void setMat(IDLL_Vornic_Runtime& rt, const glm::mat4& m) {
    float buffer[16];
    std::memcpy(buffer, &m[0][0], sizeof buffer);
    rt.setRealArrayResult(buffer, 2, 4, 4);
}

glm::mat4 rotation(float degrees, glm::vec3 axis) {
    // Right-handed, about the normalised axis: GLM's rotation is the textbook one.
    return glm::rotate(glm::mat4(1.0f), degrees * kDegreesToRadians, axis);
}

// w follows the product: 0 stays 0, anything else (a NaN too) becomes 1.
glm::vec4 snapW(glm::vec4 v) {
    v.w = v.w != 0.0f ? 1.0f : 0.0f;
    return v;
}

// ---- constructors ----

void fnVec4(IDLL_Vornic_Runtime& rt) {
    // The runtime numbers parameters from the last one declared, so parameter 4 is the first
    // argument. vec4(a, b, c, d) gives (a, b, c, d), and the same reversed numbering holds for
    // every function here.
    setVec(rt, {rt.getRealParam(4), rt.getRealParam(3), rt.getRealParam(2), rt.getRealParam(1)}, 4);
}

void fnVec3(IDLL_Vornic_Runtime& rt) {
    // w is set to 0 only inside the buffer; with a count of 3 it is never returned.
    setVec(rt, {rt.getRealParam(3), rt.getRealParam(2), rt.getRealParam(1), 0.0f}, 3);
}

void fnVec2(IDLL_Vornic_Runtime& rt) {
    setVec(rt, {rt.getRealParam(2), rt.getRealParam(1), 0.0f, 0.0f}, 2);
}

void fnMatrixZero(IDLL_Vornic_Runtime& rt) { setMat(rt, glm::mat4(0.0f)); }

void fnMatrixIdentity(IDLL_Vornic_Runtime& rt) { setMat(rt, glm::mat4(1.0f)); }

void fnMatrixScale(IDLL_Vornic_Runtime& rt) {
    float s = rt.getRealParam(1);
    // One factor for x, y and z; the w diagonal stays 1.
    setMat(rt, glm::scale(glm::mat4(1.0f), glm::vec3(s)));
}

void fnMatrixScale3(IDLL_Vornic_Runtime& rt) {
    glm::vec3 s(rt.getRealParam(3), rt.getRealParam(2), rt.getRealParam(1));
    setMat(rt, glm::scale(glm::mat4(1.0f), s));
}

void fnMatrixTranslate(IDLL_Vornic_Runtime& rt) {
    glm::mat4 m(1.0f);
    // Column 3 carries the translation, arguments in x, y, z order, and w stays 1 so points move
    // while w-0 directions do not.
    m[3] = glm::vec4(rt.getRealParam(3), rt.getRealParam(2), rt.getRealParam(1), 1.0f);
    setMat(rt, m);
}

void fnMatrixRotateX(IDLL_Vornic_Runtime& rt) { setMat(rt, rotation(rt.getRealParam(1), {1, 0, 0})); }
void fnMatrixRotateY(IDLL_Vornic_Runtime& rt) { setMat(rt, rotation(rt.getRealParam(1), {0, 1, 0})); }
void fnMatrixRotateZ(IDLL_Vornic_Runtime& rt) { setMat(rt, rotation(rt.getRealParam(1), {0, 0, 1})); }

void fnMatrixRotate(IDLL_Vornic_Runtime& rt) {
    // The angle is the real declared first, parameter 2. The axis is the vector declared after it,
    // parameter 1, with its w dropped.
    setMat(rt, rotation(rt.getRealParam(2), glm::vec3(readVec(rt, 1).v)));
}

void fnMatrixBasis(IDLL_Vornic_Runtime& rt) {
    glm::mat4 m(1.0f);
    // The three vectors become columns 0, 1 and 2 in argument order (parameter 3 is the first),
    // each with w 0. Column 3 stays the identity's (0, 0, 0, 1).
    m[0] = glm::vec4(glm::vec3(readVec(rt, 3).v), 0.0f);
    m[1] = glm::vec4(glm::vec3(readVec(rt, 2).v), 0.0f);
    m[2] = glm::vec4(glm::vec3(readVec(rt, 1).v), 0.0f);
    setMat(rt, m);
}

void fnMatrixPerspective(IDLL_Vornic_Runtime& rt) {
    float fov = rt.getRealParam(4), aspect = rt.getRealParam(3);
    float nearPlane = rt.getRealParam(2), farPlane = rt.getRealParam(1);
    // fov is the full angle in degrees and f the tangent of half of it, hence the reciprocals
    // below. With fov 90, f is 1, so m[1][1] is 1, and aspect 2 gives m[0][0] 0.5.
    float f = std::tan(fov * kDegreesToRadians * 0.5f);
    glm::mat4 m(0.0f);   // m[column][row]
    m[0][0] = 1.0f / (f * aspect);
    m[1][1] = 1.0f / f;
    m[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    // Copies -z into the clip-space w, giving the perspective divide.
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    setMat(rt, m);
}

void fnMatrixCrossProduct(IDLL_Vornic_Runtime& rt) {
    // Builds the matrix whose upper 3 by 3 times u is v × u. Row 0, (0, -z, y), gives v.y·u.z -
    // v.z·u.y. The w row and column are the identity's.
    glm::vec4 v = readVec(rt, 1).v;
    // Written by rows, stored by columns.
    const float rows[4][4] = {{0, -v.z, v.y, 0}, {v.z, 0, -v.x, 0}, {-v.y, v.x, 0, 0}, {0, 0, 0, 1}};
    glm::mat4 m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[col][row] = rows[row][col];
    setMat(rt, m);
}

// ---- products and measures ----

void fnCrossProduct(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 2), b = readVec(rt, 1);
    // At least 3 elements come back, and 4 when either argument has 4. Two 2-element vectors (z 0)
    // give a 3-element result with only z possibly non-zero.
    int n = std::max({3, a.n, b.n});
    glm::vec4 result(0.0f);
    // An empty argument (n 0) leaves the zero vector. The product's w is always 0.
    if (a.n > 0 && b.n > 0) result = glm::vec4(glm::cross(glm::vec3(a.v), glm::vec3(b.v)), 0.0f);
    setVec(rt, result, n);
}

float vectorLength(const glm::vec4& v) {
    // Only x, y and z count. The squares are summed in float and the root taken in double.
    return static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z)));
}

void fnLength(IDLL_Vornic_Runtime& rt) { rt.setRealResult(vectorLength(readVec(rt, 1).v)); }

void fnNormalize(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 1);
    // A zero-length vector gives an infinite scale, and every component becomes NaN (0 times
    // infinity). w is kept as it was.
    float scale = 1.0f / vectorLength(a.v);
    setVec(rt, {a.v.x * scale, a.v.y * scale, a.v.z * scale, a.v.w}, a.n);
}

void fnDeterminant(IDLL_Vornic_Runtime& rt) { rt.setRealResult(glm::determinant(readMat(rt, 1))); }

void fnTranspose(IDLL_Vornic_Runtime& rt) { setMat(rt, glm::transpose(readMat(rt, 1))); }

void fnRtInvert(IDLL_Vornic_Runtime& rt) {
    // Holds only for a rotation plus translation: the rotation's inverse is its transpose, and the
    // translation t becomes -Rᵀt. Translating by (1, 2, 3) inverts to (-1, -2, -3). Row 3 of the
    // input is never read.
    glm::mat4 m = readMat(rt, 1);
    glm::mat3 rt3 = glm::transpose(glm::mat3(m));
    glm::vec3 t = -(rt3 * glm::vec3(m[3]));
    glm::mat4 result(rt3);   // the rest of it the identity's
    result[3] = glm::vec4(t, 1.0f);
    setMat(rt, result);
}

void fnInvert(IDLL_Vornic_Runtime& rt) { setMat(rt, glm::inverse(readMat(rt, 1))); }

void fnOrthonormalize(IDLL_Vornic_Runtime& rt) {
    glm::mat4 m = readMat(rt, 1);
    // Column 2 fixes the new z. x is perpendicular to column 1 and z, and y completes a
    // right-handed set. Column 0's direction is discarded and column 3 is kept. A zero column 2,
    // or a column 1 parallel to it, gives NaNs.
    glm::vec3 z = glm::normalize(glm::vec3(m[2]));
    glm::vec3 x = glm::normalize(glm::cross(glm::vec3(m[1]), z));
    glm::vec3 y = glm::cross(z, x);
    m[0] = glm::vec4(x, 0.0f);
    m[1] = glm::vec4(y, 0.0f);
    m[2] = glm::vec4(z, 0.0f);
    setMat(rt, m);
}

// ---- operators ----

void fnVecTimesScalar(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 2);
    // The vector is the first argument (parameter 2) and the scalar the second. Multiplying a
    // point by 0 turns its w to 0. Dividing a point by 0 gives infinity, which snaps back to 1.
    setVec(rt, snapW(a.v * rt.getRealParam(1)), a.n);
}

void fnScalarTimesVec(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 1);
    // Scalar first this time: the vector is parameter 1.
    setVec(rt, snapW(a.v * rt.getRealParam(2)), a.n);
}

void fnMatTimesScalar(IDLL_Vornic_Runtime& rt) { setMat(rt, readMat(rt, 2) * rt.getRealParam(1)); }

void fnScalarTimesMat(IDLL_Vornic_Runtime& rt) { setMat(rt, readMat(rt, 1) * rt.getRealParam(2)); }

void fnVecDivScalar(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 2);
    setVec(rt, snapW(a.v / rt.getRealParam(1)), a.n);
}

void fnMatDivScalar(IDLL_Vornic_Runtime& rt) { setMat(rt, readMat(rt, 2) / rt.getRealParam(1)); }

void fnMatTimesVec(IDLL_Vornic_Runtime& rt) {
    Vec v = readVec(rt, 1);
    // A full 4 by 4 product with w not snapped. A 3-element vector carries w 1, so the translation
    // applies to it, and that w is dropped again on return.
    setVec(rt, readMat(rt, 2) * v.v, v.n);
}

void fnMatTimesMat(IDLL_Vornic_Runtime& rt) { setMat(rt, readMat(rt, 2) * readMat(rt, 1)); }

void fnDot(IDLL_Vornic_Runtime& rt) {
    // Vector times vector is the dot product of x, y and z, a plain real. w is ignored.
    rt.setRealResult(glm::dot(glm::vec3(readVec(rt, 2).v), glm::vec3(readVec(rt, 1).v)));
}

void fnVecPlusVec(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 2), b = readVec(rt, 1);
    // w values add as well: two 3-element points give w 2, which the count of 3 hides. For (1, 2)
    // + (3, 4, 5) the sum is (4, 6, 5, 2), returned as (4, 6, 5).
    setVec(rt, a.v + b.v, std::max(a.n, b.n));
}

void fnVecMinusVec(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 2), b = readVec(rt, 1);
    setVec(rt, a.v - b.v, std::max(a.n, b.n));
}

void fnMatPlusMat(IDLL_Vornic_Runtime& rt) { setMat(rt, readMat(rt, 2) + readMat(rt, 1)); }

void fnMatMinusMat(IDLL_Vornic_Runtime& rt) { setMat(rt, readMat(rt, 2) - readMat(rt, 1)); }

void fnNegateVec(IDLL_Vornic_Runtime& rt) {
    Vec a = readVec(rt, 1);
    // x, y and z are negated, and w is kept so a point stays a point.
    setVec(rt, {-a.v.x, -a.v.y, -a.v.z, a.v.w}, a.n);
}

void fnNegateMat(IDLL_Vornic_Runtime& rt) { setMat(rt, -readMat(rt, 1)); }

// ---- registration helpers ----

void vecResult(IDLL_Vornic_FunctionRegistry& r, const char* name, DLLFunction fn) {
    // A REAL result with one array dimension. The addParam calls that follow attach to this
    // function.
    r.registerFunction(name, fn, DLL_BASIC_REAL);
    r.setReturnArrayDims(1);
}

void matResult(IDLL_Vornic_FunctionRegistry& r, const char* name, DLLFunction fn) {
    r.registerFunction(name, fn, DLL_BASIC_REAL);
    r.setReturnArrayDims(2);
}

void realParams(IDLL_Vornic_FunctionRegistry& r, int count) {
    for (int i = 0; i < count; ++i) r.addParam(DLL_BASIC_REAL);
}

void vecParam(IDLL_Vornic_FunctionRegistry& r) { r.addArrayParam(DLL_BASIC_REAL, 1); }
void matParam(IDLL_Vornic_FunctionRegistry& r) { r.addArrayParam(DLL_BASIC_REAL, 2); }

}  // namespace

// Several names (matrixscale, operator*, operator/, operator+, operator-) are registered more than
// once and are told apart only by their parameter lists.
bool TrigLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    // The order fixes each function's index in compiled code: append only.
    vecResult(r, "vec4", fnVec4);
    realParams(r, 4);
    vecResult(r, "vec3", fnVec3);
    realParams(r, 3);
    vecResult(r, "vec2", fnVec2);
    realParams(r, 2);
    matResult(r, "matrixzero", fnMatrixZero);
    matResult(r, "matrixidentity", fnMatrixIdentity);
    matResult(r, "matrixscale", fnMatrixScale);
    realParams(r, 1);
    // The overload with three reals scales x, y and z separately.
    matResult(r, "matrixscale", fnMatrixScale3);
    realParams(r, 3);
    matResult(r, "matrixtranslate", fnMatrixTranslate);
    realParams(r, 3);
    matResult(r, "matrixrotatex", fnMatrixRotateX);
    realParams(r, 1);
    matResult(r, "matrixrotatey", fnMatrixRotateY);
    realParams(r, 1);
    matResult(r, "matrixrotatez", fnMatrixRotateZ);
    realParams(r, 1);
    matResult(r, "matrixrotate", fnMatrixRotate);
    realParams(r, 1);
    vecParam(r);
    matResult(r, "matrixbasis", fnMatrixBasis);
    vecParam(r);
    vecParam(r);
    vecParam(r);
    matResult(r, "matrixperspective", fnMatrixPerspective);
    realParams(r, 4);
    matResult(r, "matrixcrossproduct", fnMatrixCrossProduct);
    vecParam(r);
    vecResult(r, "crossproduct", fnCrossProduct);
    vecParam(r);
    vecParam(r);
    r.registerFunction("length", fnLength, DLL_BASIC_REAL);
    vecParam(r);
    vecResult(r, "normalize", fnNormalize);
    vecParam(r);
    r.registerFunction("determinant", fnDeterminant, DLL_BASIC_REAL);
    matParam(r);
    matResult(r, "transpose", fnTranspose);
    matParam(r);
    matResult(r, "rtinvert", fnRtInvert);
    matParam(r);
    matResult(r, "invert", fnInvert);
    matParam(r);
    matResult(r, "orthonormalize", fnOrthonormalize);
    matParam(r);

    vecResult(r, "operator*", fnVecTimesScalar);
    vecParam(r);
    realParams(r, 1);
    vecResult(r, "operator*", fnScalarTimesVec);
    realParams(r, 1);
    vecParam(r);
    matResult(r, "operator*", fnMatTimesScalar);
    matParam(r);
    realParams(r, 1);
    matResult(r, "operator*", fnScalarTimesMat);
    realParams(r, 1);
    matParam(r);
    vecResult(r, "operator/", fnVecDivScalar);
    vecParam(r);
    realParams(r, 1);
    matResult(r, "operator/", fnMatDivScalar);
    matParam(r);
    realParams(r, 1);
    vecResult(r, "operator*", fnMatTimesVec);
    matParam(r);
    vecParam(r);
    matResult(r, "operator*", fnMatTimesMat);
    matParam(r);
    matParam(r);
    // The one operator* with a scalar result: two vectors give their dot product.
    r.registerFunction("operator*", fnDot, DLL_BASIC_REAL);
    vecParam(r);
    vecParam(r);
    vecResult(r, "operator+", fnVecPlusVec);
    vecParam(r);
    vecParam(r);
    vecResult(r, "operator-", fnVecMinusVec);
    vecParam(r);
    vecParam(r);
    matResult(r, "operator+", fnMatPlusMat);
    matParam(r);
    matParam(r);
    matResult(r, "operator-", fnMatMinusMat);
    matParam(r);
    matParam(r);
    // Unary minus: a single parameter, where the binary operator- above takes two.
    vecResult(r, "operator-", fnNegateVec);
    vecParam(r);
    matResult(r, "operator-", fnNegateMat);
    matParam(r);
    return true;
}

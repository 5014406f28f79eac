// The vector and matrix library through the real runtime: its registration table, the
// w rule, the identities of the transformation matrices, inversions and the operators.
#include "libraries/standardlibrary/standardlibrary.h"
#include "libraries/triglibrary/triglibrary.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Floats = std::vector<float>;

// Column by column, as the library lays matrices out.
Floats identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
// Column-major translation: the offsets sit in elements 12 to 14, the fourth column.
Floats translate(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
// Scale factors sit on the diagonal at elements 0, 5 and 10, with 1 at 15.
Floats scale(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

// Compares element by element against an absolute tolerance; ASSERT on the size returns from this
// helper before any index could run past the shorter vector, and what plus the index names the
// failing element.
void expectNear(const Floats& actual, const Floats& expected, const std::string& what, float eps = 1e-6f) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], eps) << what << " [" << k << "]";
}

// The standard library is registered first and the trig library second, so every call here goes to
// index 1.
class TrigLibraryTest : public ::testing::Test {
protected:
    StandardLibrary standard{{}, std::make_shared<FakeClock>()};
    TrigLibrary trig;
    LibraryHarness h{{&standard, &trig}};

    // Non-fatal checks, so the result comes back even when the name is missing or the call errors.
    CallResult call(const std::string& name, const std::vector<Arg>& args) {
        CallResult r = h.call(1, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
    // Checks the result is one-dimensional and returns its elements.
    Floats vec(const std::string& name, const std::vector<Arg>& args) {
        CallResult r = call(name, args);
        EXPECT_EQ(r.dims.size(), 1u) << name;
        return r.array;
    }
    // Checks the result is 4 by 4 and returns its 16 elements in the library's column order.
    Floats mat(const std::string& name, const std::vector<Arg>& args) {
        CallResult r = call(name, args);
        EXPECT_EQ(r.dims, (std::vector<int32_t>{4, 4})) << name;
        return r.array;
    }
};

// None of the descriptions carries a flag such as conditional, and the library registers no
// constants; each overload is its own entry, in order.
TEST_F(TrigLibraryTest, RegistersEveryFunctionInOrderWithoutFlags) {
    const std::vector<std::string> expected = {
        "vec4(r,r,r,r)->r[1]", "vec3(r,r,r)->r[1]", "vec2(r,r)->r[1]", "matrixzero()->r[2]",
        "matrixidentity()->r[2]", "matrixscale(r)->r[2]", "matrixscale(r,r,r)->r[2]",
        "matrixtranslate(r,r,r)->r[2]", "matrixrotatex(r)->r[2]", "matrixrotatey(r)->r[2]",
        "matrixrotatez(r)->r[2]", "matrixrotate(r,r[1])->r[2]", "matrixbasis(r[1],r[1],r[1])->r[2]",
        "matrixperspective(r,r,r,r)->r[2]", "matrixcrossproduct(r[1])->r[2]",
        "crossproduct(r[1],r[1])->r[1]", "length(r[1])->r", "normalize(r[1])->r[1]", "determinant(r[2])->r",
        "transpose(r[2])->r[2]", "rtinvert(r[2])->r[2]", "invert(r[2])->r[2]", "orthonormalize(r[2])->r[2]",
        "operator*(r[1],r)->r[1]", "operator*(r,r[1])->r[1]", "operator*(r[2],r)->r[2]",
        "operator*(r,r[2])->r[2]", "operator/(r[1],r)->r[1]", "operator/(r[2],r)->r[2]",
        "operator*(r[2],r[1])->r[1]", "operator*(r[2],r[2])->r[2]", "operator*(r[1],r[1])->r",
        "operator+(r[1],r[1])->r[1]", "operator-(r[1],r[1])->r[1]", "operator+(r[2],r[2])->r[2]",
        "operator-(r[2],r[2])->r[2]", "operator-(r[1])->r[1]", "operator-(r[2])->r[2]",
    };
    EXPECT_EQ(describeFunctions(*h.manager.libraries[1]), expected);
    EXPECT_TRUE(h.manager.libraries[1]->constants.empty());
}

// The rows read as a table of the w rule: scaling a 4-element vector scales x, y and z and sets a
// nonzero w to 1 while a zero w stays 0, so {1,2,3,5} times 2 is {2,4,6,1} and times 0 is all
// zeros; 3-element and shorter vectors have no w to adjust.
TEST_F(TrigLibraryTest, VectorsAndScalarsFollowTheWRule) {
    const float inf = INFINITY;
    struct Row {
        const char* what;
        const char* name;
        std::vector<Arg> args;
        Floats expected;
    };
    // For sums and differences the longer operand sets the length, at most 4, and a missing
    // element reads as 0 except w, which reads as 1: {1,2,3} + {1,1,1,1} gives w 1 + 1 = 2, and
    // {1,2,3,4,5,6} + {1} is {1,2,3,4} + {1,0,0,1} = {2,2,3,5}.
    const Row rows[] = {
        {"vec4", "vec4", {R(1), R(2), R(3), R(4)}, {1, 2, 3, 4}},
        {"vec3", "vec3", {R(1), R(2), R(3)}, {1, 2, 3}},
        {"vec2", "vec2", {R(1), R(2)}, {1, 2}},
        {"3 times 2", "operator*", {V({1, 2, 3}), R(2)}, {2, 4, 6}},
        {"w 0 stays", "operator*", {V({1, 2, 3, 0}), R(2)}, {2, 4, 6, 0}},
        {"w becomes 1", "operator*", {V({1, 2, 3, 5}), R(2)}, {2, 4, 6, 1}},
        {"w times 0", "operator*", {V({1, 2, 3, 5}), R(0)}, {0, 0, 0, 0}},
        {"scalar first", "operator*", {R(-1), V({1, 2, 3, 5})}, {-1, -2, -3, 1}},
        {"divided", "operator/", {V({2, 4, 6, 8}), R(2)}, {1, 2, 3, 1}},
        {"divided by 0", "operator/", {V({1, -1, 2, 3}), R(0)}, {inf, -inf, inf, 1}},
        {"2 plus 3", "operator+", {V({1, 2}), V({1, 1, 1})}, {2, 3, 1}},
        {"3 plus 4", "operator+", {V({1, 2, 3}), V({1, 1, 1, 1})}, {2, 3, 4, 2}},
        {"4 minus 3", "operator-", {V({5, 5, 5, 5}), V({1, 2, 3})}, {4, 3, 2, 4}},
        {"longer than 4", "operator+", {V({1, 2, 3, 4, 5, 6}), V({1})}, {2, 2, 3, 5}},
        {"negated", "operator-", {V({1, -2, 3, 4})}, {-1, 2, -3, 4}},
        {"negated 3", "operator-", {V({1, -2, 3})}, {-1, 2, -3}},
        {"cross 3", "crossproduct", {V({1, 0, 0}), V({0, 1, 0})}, {0, 0, 1}},
        {"cross 4", "crossproduct", {V({1, 0, 0, 1}), V({0, 1, 0, 1})}, {0, 0, 1, 0}},
        {"cross 2", "crossproduct", {V({1, 0}), V({0, 1})}, {0, 0, 1}},
        {"cross empty", "crossproduct", {V({}), V({0, 1, 0})}, {0, 0, 0}},
        {"normalize", "normalize", {V({3, 4, 0, 7})}, {0.6f, 0.8f, 0, 7}},
        {"normalize 2", "normalize", {V({0, -2})}, {0, -1}},
        {"normalize empty", "normalize", {V({})}, {}},
        {"negate empty", "operator-", {V({})}, {}},
        {"translate times vec3", "operator*", {M(translate(5, 6, 7)), V({1, 1, 1})}, {6, 7, 8}},
        {"translate times direction", "operator*", {M(translate(5, 6, 7)), V({1, 1, 1, 0})}, {1, 1, 1, 0}},
        {"scale times vec2", "operator*", {M(scale(2, 3, 4)), V({1, 1})}, {2, 3}},
    };
    // In these rows cross products come back with 3 elements, or 4 with w 0 for 4-element inputs;
    // normalize divides x, y and z by their length, 5 for {3,4,0,7}, and keeps w; a matrix times a
    // 3-element vector adds the translation as for a point, while w 0 leaves a direction
    // untouched.
    for (const Row& row : rows) {
        Floats v = vec(row.name, row.args);
        // ASSERT on the length stops the test before the element loop could index past a short
        // result.
        ASSERT_EQ(v.size(), row.expected.size()) << row.what;
        for (size_t k = 0; k < v.size(); ++k) EXPECT_FLOAT_EQ(v[k], row.expected[k]) << row.what << " [" << k << "]";
    }
    // Every element is 0 divided by 0, so x is NaN and w must still come out as 1.
    Floats nanW = vec("operator/", {V({0, 0, 0, 0}), R(0)});
    EXPECT_TRUE(std::isnan(nanW[0]));
    EXPECT_EQ(nanW[3], 1.0f);   // not a number is not 0
}

// Dot products and lengths use only x, y and z: {1,2,3} and {4,5,6} give 4 + 10 + 18 = 32, {1,2}
// and {3,4,5} give 3 + 8 = 11 with the 5 unpaired, and {2,3,6,100} has length sqrt(4 + 9 + 36) =
// 7.
TEST_F(TrigLibraryTest, ScalarResultsOfVectorsAndMatrices) {
    struct Row {
        const char* what;
        const char* name;
        std::vector<Arg> args;
        float expected;
    };
    const Row rows[] = {
        {"dot", "operator*", {V({1, 2, 3}), V({4, 5, 6})}, 32},
        {"dot ignores w", "operator*", {V({1, 2, 3, 9}), V({4, 5, 6, 9})}, 32},
        {"dot with 2 elements", "operator*", {V({1, 2}), V({3, 4, 5})}, 11},
        {"length", "length", {V({3, 4})}, 5},
        {"length ignores w", "length", {V({2, 3, 6, 100})}, 7},
        {"determinant of scale 2", "determinant", {M(scale(2, 2, 2))}, 8},
        {"determinant of a translation", "determinant", {M(translate(4, 5, 6))}, 1},
        {"determinant singular", "determinant", {M(scale(1, 0, 1))}, 0},
    };
    // The determinant of scale 2 is 2 times 2 times 2 = 8, a translation gives 1, and a zero scale
    // factor gives 0.
    for (const Row& row : rows) EXPECT_FLOAT_EQ(call(row.name, row.args).r, row.expected) << row.what;
}

TEST_F(TrigLibraryTest, TransformationMatricesAreLaidOutColumnByColumn) {
    // Each expected matrix is written column by column, the same order as identity, translate and
    // scale above.
    expectNear(mat("matrixzero", {}), Floats(16, 0), "zero");
    expectNear(mat("matrixidentity", {}), identity(), "identity");
    expectNear(mat("matrixscale", {R(2)}), scale(2, 2, 2), "scale");
    expectNear(mat("matrixscale", {R(2), R(3), R(4)}), scale(2, 3, 4), "scale 3");
    expectNear(mat("matrixtranslate", {R(5), R(6), R(7)}), translate(5, 6, 7), "translate");
    // Each argument becomes one column read as x, y and z only: w 9 is dropped, the short {7} is
    // padded with 0, and the fourth column is {0,0,0,1}.
    expectNear(mat("matrixbasis", {V({1, 2, 3}), V({4, 5, 6, 9}), V({7})}),
               {1, 2, 3, 0, 4, 5, 6, 0, 7, 0, 0, 0, 0, 0, 0, 1}, "basis");

    // Rotations are right-handed: each axis turns the next one into the one after.
    struct Turn {
        const char* name;
        Floats from, to;
    };
    // Angles are in degrees: 90 about z takes x to y, about x takes y to z, and about y takes z to
    // x.
    for (const Turn& t : {Turn{"matrixrotatez", {1, 0, 0}, {0, 1, 0}}, Turn{"matrixrotatex", {0, 1, 0}, {0, 0, 1}},
                          Turn{"matrixrotatey", {0, 0, 1}, {1, 0, 0}}}) {
        Floats m = mat(t.name, {R(90)});
        expectNear(vec("operator*", {M(m), V(t.from)}), t.to, t.name);
    }
    // The axis {0,0,2} is normalised before use, so it matches the z rotation.
    expectNear(mat("matrixrotate", {R(90), V({0, 0, 2})}), mat("matrixrotatez", {R(90)}), "axis normalised");
    // Only the first three elements form the axis; the 5 is ignored.
    expectNear(mat("matrixrotate", {R(30), V({0, 1, 0, 5})}), mat("matrixrotatey", {R(30)}), "axis reads 3");
    Floats z30 = mat("matrixrotatez", {R(30)});
    // The expected values convert degrees to radians with the same factor as the angle arguments
    // need.
    const float c = std::cos(30 * 0.017453292f), s = std::sin(30 * 0.017453292f);
    // In column-major order the first column, the image of x, is {c, s, 0, 0}.
    expectNear(z30, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "rotation entries");

    // With near 1 and far 3, as the near = far case below places them, element 10 is (3 + 1)/(1 -
    // 3) = -2 and element 14 is 2 times 3 times 1 over (1 - 3) = -3; f is the tangent of half the
    // 90-degree angle, so 1/f = 1 and the aspect 2 divides the first entry.
    Floats p = mat("matrixperspective", {R(90), R(2), R(1), R(3)});
    const float f = std::tan(90 * 0.017453292f * 0.5f);
    expectNear(p, {1 / (f * 2), 0, 0, 0, 0, 1 / f, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}, "perspective");
    Floats flat = mat("matrixperspective", {R(90), R(1), R(2), R(2)});   // near = far
    // Equal near and far divide by zero in element 10, which must give an IEEE infinity or NaN
    // rather than an error.
    EXPECT_TRUE(std::isinf(flat[10]) || std::isnan(flat[10]));

    // The cross-product matrix times w is v cross w.
    Floats cm = mat("matrixcrossproduct", {V({1, 2, 3})});
    // For v = {1,2,3} the columns are {0,3,-2}, {-3,0,1} and {2,-1,0}, so times {4,5,6} they give
    // {-15 + 12, 12 - 6, -8 + 5} = {-3, 6, -3}.
    expectNear(cm, {0, 3, -2, 0, -3, 0, 1, 0, 2, -1, 0, 0, 0, 0, 0, 1}, "cross matrix");
    // w is 0 and the corner column is {0,0,0,1}, so w stays 0, matching the 4-element cross
    // product.
    Floats byMatrix = vec("operator*", {M(cm), V({4, 5, 6, 0})});
    Floats byProduct = vec("crossproduct", {V({1, 2, 3}), V({4, 5, 6, 0})});
    expectNear(byMatrix, byProduct, "cross matrix product");
}

TEST_F(TrigLibraryTest, InversesTransposesAndOrthonormalisation) {
    // Inverting a pure translation negates its offsets.
    expectNear(mat("rtinvert", {M(translate(1, 2, 3))}), translate(-1, -2, -3), "rtinvert translate");
    // A 40-degree rotation about {1,1,0} followed by a translation is rigid, the case rtinvert is
    // for; its result must undo rigid and equal the general invert within 1e-5.
    Floats rigid = mat("operator*", {M(translate(1, 2, 3)), M(mat("matrixrotate", {R(40), V({1, 1, 0})}))});
    Floats back = mat("rtinvert", {M(rigid)});
    expectNear(mat("operator*", {M(back), M(rigid)}), identity(), "rtinvert undoes", 1e-5f);
    expectNear(back, mat("invert", {M(rigid)}), "rtinvert is the inverse", 1e-5f);

    expectNear(mat("invert", {M(scale(2, 2, 2))}), scale(0.5f, 0.5f, 0.5f), "invert scale");
    // The zero matrix has determinant 0, so this is the singular case.
    Floats singular = mat("invert", {M(Floats(16, 0))});
    EXPECT_FALSE(std::isfinite(singular[0]));   // IEEE values, no error

    Floats m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Element r of column c moves to element c of column r: 2, at column 0 row 1, becomes element
    // 4.
    expectNear(mat("transpose", {M(m)}), {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}, "transpose");

    // The x column {1,0.2,0,9} and y column {0.3,2,0,9} are neither unit length nor perpendicular,
    // z is {0,0.1,3,9}, and the fourth column {4,5,6,1} is a translation.
    Floats skewed = {1, 0.2f, 0, 9, 0.3f, 2, 0, 9, 0, 0.1f, 3, 9, 4, 5, 6, 1};
    Floats o = mat("orthonormalize", {M(skewed)});
    // The x, y and z of column i, leaving w out.
    auto column = [&](int i) { return Floats{o[size_t(4 * i)], o[size_t(4 * i + 1)], o[size_t(4 * i + 2)]}; };
    auto dot = [](const Floats& a, const Floats& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // The first three columns must be unit length, perpendicular in pairs, and have w cleared to
    // 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dot(column(i), column(i)), 1, 1e-6) << i;
        EXPECT_EQ(o[size_t(4 * i + 3)], 0.0f) << i;
        for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(dot(column(i), column(j)), 0, 1e-6) << i << j;
    }
    // The length of z's {0,0.1,3}; z is only rescaled by it.
    const float len = std::sqrt(0.01f + 9);
    expectNear(column(2), {0, 0.1f / len, 3 / len}, "z keeps its direction");
    expectNear({o[12], o[13], o[14], o[15]}, {4, 5, 6, 1}, "column 3 unchanged");
}

TEST_F(TrigLibraryTest, MatrixArithmetic) {
    Floats a = translate(1, 2, 3), b = scale(2, 3, 4);
    // Column-major products apply the right matrix first: a times b scales then translates,
    // keeping offsets {1,2,3}, while b times a scales the offsets to {2,6,12}.
    expectNear(mat("operator*", {M(a), M(b)}), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}, "a times b");
    expectNear(mat("operator*", {M(b), M(a)}), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}, "b times a");
    Floats doubled = scale(4, 6, 8);
    // Multiplying by a scalar covers all 16 elements, so the corner 1 becomes 2; the tolerance 0
    // asks for exact equality.
    doubled[15] = 2;   // every element, the corner too
    expectNear(mat("operator*", {M(b), R(2)}), doubled, "times scalar", 0);
    Floats twice = mat("operator*", {R(2), M(identity())});
    EXPECT_EQ(twice[15], 2.0f);
    // Dividing by 4 turns the diagonal 1 at element 5 into 0.25.
    EXPECT_EQ(mat("operator/", {M(identity()), R(4)})[5], 0.25f);
    // Element-wise: 1 + 2 = 3 on the diagonal, 1 + 0 = 1 for the x offset, and 1 + 1 = 2 in the
    // corner.
    Floats sum = mat("operator+", {M(a), M(b)});
    EXPECT_EQ(sum[0], 3.0f);
    EXPECT_EQ(sum[12], 1.0f);
    EXPECT_EQ(sum[15], 2.0f);
    // 1 - 2 = -1 on the diagonal and the corners cancel to 0.
    Floats difference = mat("operator-", {M(a), M(b)});
    EXPECT_EQ(difference[0], -1.0f);
    EXPECT_EQ(difference[15], 0.0f);
    // Unlike vector negation, which keeps w, matrix negation changes every element: the y offset 2
    // becomes -2 and the corner becomes -1.
    Floats negated = mat("operator-", {M(a)});
    EXPECT_EQ(negated[13], -2.0f);
    EXPECT_EQ(negated[15], -1.0f);
}

}  // namespace

// Value types and the type library: comparison, sizes, layout flags and descriptions.
#include <gtest/gtest.h>

#include <climits>

#include "vm/haserrorstate.h"
#include "vm/vmtypelibrary.h"
#include "vm/vmvaltype.h"

namespace {

// Builds an array type from counts given outermost first. addDimension always puts the newest
// count at dims[0], so {4, 5} ends with dims[0] = 5 and dims[1] = 4, and arrayLevel equals the
// number of counts.
vmValType arrayOf(int32_t basic, std::initializer_list<int32_t> countsOuterFirst) {
    vmValType t(basic);
    for (int32_t c : countsOuterFirst) t.addDimension(c);  // each new one becomes the innermost
    return t;
}

// Takes the type by value, so the caller's type keeps its level. Each call adds one level, so
// pointerTo(pointerTo(t)) is a pointer to a pointer.
vmValType pointerTo(vmValType t) {
    t.pointerLevel++;
    return t;
}

}  // namespace

TEST(HasErrorState, KeepsTheLastTextAfterTheFlagIsCleared) {
    struct Component : HasErrorState {} c;
    EXPECT_FALSE(c.error);
    // setError sets the flag and replaces the text rather than adding to it.
    c.setError("first");
    c.setError("second");
    EXPECT_TRUE(c.error);
    c.error = false;
    EXPECT_EQ(c.getError(), "second");
}

TEST(VmValType, BasicTypeNames) {
    const std::pair<int32_t, const char*> rows[] = {
        {VTP_UNDEFINED, "UNDEFINED"}, {VTP_NULL, "NULL"}, {VTP_STRING, "STRING"}, {VTP_REAL, "REAL"},
        {VTP_INT, "INT"}, {VTP_FUNC_PTR, "FUNC_PTR"}, {VTP_VOID, "VOID"}, {VTP_UNTYPED_FUNC_PTR, "???"},
        {-9, "???"}, {0, "ADVANCED TYPE"}, {7, "ADVANCED TYPE"}};
    for (auto& [code, name] : rows) EXPECT_STREQ(basicTypeName(code), name) << code;
    // The instruction type byte is the same code as a signed byte.
    EXPECT_EQ(uint8_t(int8_t(VTP_INT)), 0xFB);
    // The basic codes are negative, so casting to int8_t and then to uint8_t wraps them: VTP_INT
    // becomes 0xFB.
    EXPECT_EQ(uint8_t(int8_t(VTP_REAL)), 0xFC);
    EXPECT_EQ(uint8_t(int8_t(VTP_STRING)), 0xFD);
    EXPECT_EQ(uint8_t(int8_t(VTP_FUNC_PTR)), 0xFA);
}

TEST(VmValType, LowerCaseIgnoresTheLocale) {
    EXPECT_EQ(toLowerCase("MyVar_1"), "myvar_1");
    // Only ASCII A to Z change; the bytes 0xC4 and 0xD6 pass through whatever locale is set.
    EXPECT_EQ(toLowerCase("\xC4\xD6"), "\xC4\xD6");  // Latin-1 capitals stay as they are
}

TEST(VmValType, AddDimensionMakesTheNewestInnermost) {
    vmValType t = arrayOf(VTP_INT, {4, 5});
    EXPECT_EQ(t.arrayLevel, 2);
    EXPECT_EQ(t.dims[0], 5);
    EXPECT_EQ(t.dims[1], 4);
    // elementType drops the outermost dimension, so a 4 by 5 array gives the one-level array of 5.
    EXPECT_EQ(t.elementType().arrayLevel, 1);
    EXPECT_EQ(t.elementType().dims[0], 5);
}

TEST(VmValType, EqualityRules) {
    vmValType a = arrayOf(VTP_INT, {3}), b = arrayOf(VTP_INT, {4});
    EXPECT_FALSE(a.equals(b));
    EXPECT_TRUE(pointerTo(a).equals(pointerTo(b)));  // dims do not matter behind a pointer
    vmValType f1(VTP_FUNC_PTR), f2(VTP_FUNC_PTR);
    f1.prototypeIndex = 1;
    f2.prototypeIndex = 2;
    EXPECT_FALSE(f1.equals(f2));
    vmValType i1(VTP_INT), i2(VTP_INT);
    i1.prototypeIndex = 1;
    EXPECT_TRUE(i1.equals(i2));  // only FUNC_PTR compares the prototype
    // A code of 0 is structure 0. byRefType on it sets byRef and one pointer level, so equals
    // matches a plain pointer to it, while equalsByRef also compares the byRef flag.
    vmValType s(0);
    vmValType ref = s.byRefType(), ptr = pointerTo(s);
    EXPECT_TRUE(ref.byRef);
    EXPECT_EQ(ref.pointerLevel, 1);
    EXPECT_TRUE(ref.equals(ptr));
    EXPECT_FALSE(ref.equalsByRef(ptr));
    EXPECT_FALSE(vmValType(VTP_INT).byRefType().byRef);  // basic types are copied unchanged
    // The result is true for a plain basic value or any pointer, and false for an array or
    // structure held directly.
    EXPECT_TRUE(vmValType(VTP_INT).isBasicOrPointer());
    EXPECT_FALSE(a.isBasicOrPointer());
    EXPECT_TRUE(pointerTo(a).isBasicOrPointer());
    EXPECT_FALSE(s.isBasicOrPointer());
}

// Each test gets a fresh, empty library.
class TypeLibraryTest : public ::testing::Test {
protected:
    vmTypeLibrary lib;
};

TEST_F(TypeLibraryTest, DataSizes) {
    // Each array level adds two header words to its elements: 3 INT words plus 2 make 5, and 11
    // such rows plus 2 make 57.
    EXPECT_EQ(lib.dataSize(arrayOf(VTP_INT, {11, 3})), 57);  // (1*3+2)*11+2
    // A pointer, a by-reference value and a string each take one word, whatever they refer to.
    EXPECT_EQ(lib.dataSize(pointerTo(arrayOf(VTP_INT, {11, 3}))), 1);
    EXPECT_EQ(lib.dataSize(arrayOf(VTP_INT, {11, 3}).byRefType()), 1);
    EXPECT_EQ(lib.dataSize(vmValType(VTP_STRING)), 1);
    lib.newStructure("Pair");
    lib.newField("a", VTP_INT);
    lib.newField("b", arrayOf(VTP_REAL, {2}));
    // Field a takes 1 word at offset 0; field b is 2 REAL words plus a 2-word header at offset 1,
    // so the structure takes 5 words.
    EXPECT_EQ(lib.structures[0].dataSize, 5);
    EXPECT_EQ(lib.fields[1].dataOffset, 1);
    // Three Pairs of 5 words plus the header: 3*5+2 = 17.
    EXPECT_EQ(lib.dataSize(arrayOf(0, {3})), 17);
}

TEST_F(TypeLibraryTest, TooBigNeverOverflows) {
    // The type's data size is checked against the limit: 57 words fit a limit of 57 but not 56.
    EXPECT_FALSE(lib.isTooBig(arrayOf(VTP_INT, {11, 3}), 57));
    EXPECT_TRUE(lib.isTooBig(arrayOf(VTP_INT, {11, 3}), 56));
    // Counts whose product would overflow 32 bits still report too big rather than a wrapped small
    // size.
    EXPECT_TRUE(lib.isTooBig(arrayOf(VTP_INT, {INT_MAX, INT_MAX, INT_MAX}), 0x3FFFFFFF));
    EXPECT_TRUE(lib.isTooBig(arrayOf(VTP_INT, {INT_MAX}), 0x3FFFFFFF));
    EXPECT_FALSE(lib.isTooBig(pointerTo(arrayOf(VTP_INT, {INT_MAX})), 1));
    EXPECT_TRUE(lib.isTooBig(vmValType(VTP_INT), 0));
    // An inner count of 0 gives 0*1+2 = 2 words, and the outer 2*0+2 = 2, well under 100.
    EXPECT_FALSE(lib.isTooBig(arrayOf(VTP_INT, {0, 0}), 100));  // counts of 0 divide by nothing
}

TEST_F(TypeLibraryTest, FlagsFollowOnlyDirectlyHeldValues) {
    lib.newStructure("inner");
    lib.newField("s", VTP_STRING);
    lib.newStructure("outer");
    // Structure 0 holds a string directly; outer only points at structure 0.
    lib.newField("p", pointerTo(vmValType(0)));
    const vmStructure& outer = lib.structures[1];
    EXPECT_FALSE(outer.containsString);  // a pointer to strings is not strings
    EXPECT_TRUE(outer.containsPointer);
    EXPECT_FALSE(outer.containsArray);
    lib.newStructure("holder");
    // Field i holds structure 0 by value, so its string counts for holder.
    lib.newField("i", vmValType(0));
    lib.newField("a", arrayOf(VTP_STRING, {2}));
    EXPECT_TRUE(lib.structures[2].containsString);
    EXPECT_TRUE(lib.structures[2].containsArray);
    EXPECT_FALSE(lib.structures[2].containsPointer);
    EXPECT_TRUE(lib.containsString(arrayOf(VTP_STRING, {2})));
    EXPECT_FALSE(lib.containsString(pointerTo(vmValType(VTP_STRING))));
    EXPECT_TRUE(lib.containsString(vmValType(0).byRefType()));  // by reference is still the value
}

TEST_F(TypeLibraryTest, NamesAndLookups) {
    // Names are stored and matched in lower case: "Point" is found as "POINT", and field "X" as
    // "x".
    lib.newStructure("Point");
    lib.newField("X", VTP_REAL);
    lib.newField("y", VTP_REAL);
    lib.newStructure("rect");
    EXPECT_EQ(lib.findStructure("POINT"), 0);
    EXPECT_EQ(lib.findStructure("nothing"), -1);
    EXPECT_EQ(lib.findField(0, "x"), 0);
    EXPECT_EQ(lib.findField(0, "Y"), 1);
    // Field lookups are per structure, and rect has no fields.
    EXPECT_EQ(lib.findField(1, "x"), -1);
    EXPECT_EQ(lib.selectStructure("point").name, "point");
    EXPECT_EQ(lib.currentStructure, 0);
    // clear removes the structures and sets currentStructure back to -1, the value for none.
    lib.clear();
    EXPECT_TRUE(lib.structures.empty());
    EXPECT_EQ(lib.currentStructure, -1);
}

TEST_F(TypeLibraryTest, Describe) {
    lib.newStructure("point");
    vmValType fn(VTP_FUNC_PTR);
    vmValType ten(VTP_INT);
    // Ten addDimension calls give ten array levels. nine keeps all ten dims but declares only nine
    // levels.
    for (int i = 0; i < 10; ++i) ten.addDimension(1);
    vmValType nine = ten;
    nine.arrayLevel = 9;
    // Each count n prints as n-1 and a count of 0 as empty parentheses. A pointer prints & before
    // the name and hides its counts. By reference prints like the value. Code 1 is invalid here,
    // since only structure 0 exists. Ten levels are rejected while nine print.
    const std::tuple<vmValType, std::string, std::string> rows[] = {
        {arrayOf(VTP_INT, {4, 5}), "a", "INT a(3)(4)"},
        {arrayOf(VTP_INT, {0, 5}), "a", "INT a()(4)"},
        {pointerTo(arrayOf(VTP_INT, {4, 5})), "a", "INT &a()()"},
        {arrayOf(VTP_INT, {4}).byRefType(), "a", "INT a(3)"},
        {pointerTo(pointerTo(vmValType(VTP_STRING))), "s", "STRING &&s"},
        {vmValType(0), "p", "point p"},
        {vmValType(VTP_REAL), "", "REAL"},
        {fn, "f", "FUNC_PTR f"},
        {vmValType(VTP_UNDEFINED), "u", "INVALID TYPE u"},
        {vmValType(-9), "u", "INVALID TYPE u"},
        {vmValType(1), "u", "INVALID TYPE u"},
        {ten, "t", "INVALID TYPE t"},
        {nine, "t", "INT t(0)(0)(0)(0)(0)(0)(0)(0)(0)"},
    };
    // An empty name prints the type alone.
    for (auto& [type, name, text] : rows) EXPECT_EQ(lib.describe(type, name), text);
}

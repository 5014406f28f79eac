// Arithmetic, logic, comparison and conversion opcodes: tables of operands and results,
// including wrap-around, the remainder sign rule, NaN, -0 and REAL to INT limits.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/vm/vmfixture.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Each helper rebuilds the machine, so every run starts from fresh registers, stacks and strings.
class Operators : public VmFixture {
protected:
    // reg2 := left, reg := right, then the operator; the outcome of running it.
    Outcome apply(uint8_t opcode, int8_t type, int32_t left, int32_t right) {
        machine(100000, 1000);
        a->op(OP_LOAD_CONST, VTP_INT, left);
        a->op(OP_PUSH, VTP_INT);
        a->op(OP_LOAD_CONST, VTP_INT, right);
        // OP_POP moves the pushed left operand into reg2 and leaves right in reg.
        a->op(OP_POP, VTP_INT);
        a->op(opcode, type);
        a->end();
        return runToEnd();
    }
    Outcome applyStrings(uint8_t opcode, const std::string& left, const std::string& right) {
        machine(100000, 1000);
        // binary emits the code that loads each string operand around the operator.
        a->binary(opcode, VTP_STRING, [&] { a->str(left); }, [&] { a->str(right); });
        a->end();
        return runToEnd();
    }
    Outcome unary(uint8_t opcode, int8_t type, int32_t value) {
        machine(100000, 1000);
        a->op(OP_LOAD_CONST, VTP_INT, value);
        a->op(opcode, type);
        a->end();
        return runToEnd();
    }
};

struct IntRow {
    uint8_t opcode;
    int32_t left, right, result;
};

TEST_F(Operators, IntegerArithmeticWraps) {
    // Division truncates toward zero (-7/2 = -3). For a remainder, a negative C remainder has the
    // divisor added: -7 % 3 = -1 gives 2, and -7 % -3 = -1 gives -4. For INT_MIN+1 and INT_MIN the
    // remainder is INT_MIN+1, and adding INT_MIN wraps it to 1.
    const IntRow rows[] = {
        {OP_OP_PLUS, 2, 3, 5},
        {OP_OP_PLUS, INT_MAX, 1, INT_MIN},
        {OP_OP_MINUS, INT_MIN, 1, INT_MAX},
        {OP_OP_MINUS, 3, 5, -2},
        {OP_OP_TIMES, 65536, 65536, 0},
        {OP_OP_TIMES, INT_MAX, 2, -2},
        {OP_OP_TIMES, -3, 7, -21},
        {OP_OP_DIV, 7, 2, 3},
        {OP_OP_DIV, -7, 2, -3},
        {OP_OP_DIV, 7, -2, -3},
        {OP_OP_DIV, INT_MIN, 1, INT_MIN},
        {OP_OP_DIV, INT_MIN, -1, INT_MIN},  // wraps as the negation does, without a fault
        {OP_OP_DIV, 7, -1, -7},
        {OP_OP_MOD, 7, 3, 1},
        {OP_OP_MOD, -7, 3, 2},
        {OP_OP_MOD, 7, -3, 1},
        {OP_OP_MOD, -7, -3, -4},
        {OP_OP_MOD, 6, -3, 0},
        {OP_OP_MOD, INT_MIN, 3, 1},
        {OP_OP_MOD, INT_MIN + 1, INT_MIN, 1},  // r + reg wraps
        {OP_OP_MOD, INT_MIN, -1, 0},
        {OP_OP_MOD, -7, -1, 0},
        {OP_OP_AND, 12, 10, 8},
        {OP_OP_OR, 12, 10, 14},
        {OP_OP_XOR, 12, 10, 6},
        {OP_OP_AND, -1, 0x7F, 0x7F},
    };
    for (const IntRow& r : rows) {
        Outcome o = apply(r.opcode, VTP_INT, r.left, r.right);
        EXPECT_FALSE(o.error) << opcodeName(r.opcode) << " " << r.left << " " << r.right;
        EXPECT_EQ(vm->reg, r.result) << opcodeName(r.opcode) << " " << r.left << " " << r.right;
    }
    // The bitwise operators ignore the type byte.
    apply(OP_OP_XOR, VTP_STRING, 5, 3);
    EXPECT_EQ(vm->reg, 6);
    apply(OP_OP_OR, 0, 5, 3);
    EXPECT_EQ(vm->reg, 7);
}

TEST_F(Operators, Negation) {
    // The comma expression runs the program first and then reads reg.
    EXPECT_EQ((unary(OP_OP_NEG, VTP_INT, 5), vm->reg), -5);
    EXPECT_EQ((unary(OP_OP_NEG, VTP_INT, INT_MIN), vm->reg), INT_MIN);
    // Negating a REAL flips the sign bit, so 0.0 becomes the bit pattern of -0.
    EXPECT_EQ((unary(OP_OP_NEG, VTP_REAL, realBits(0.0f)), vm->reg), int32_t(0x80000000));  // -0
    EXPECT_EQ((unary(OP_OP_NEG, VTP_REAL, realBits(-0.0f)), vm->reg), 0);
    EXPECT_EQ((unary(OP_OP_NEG, VTP_REAL, realBits(2.5f)), bitsReal(vm->reg)), -2.5f);
    // NOT is logical here: 0 gives -1, and any other value, including 7 and -1, gives 0.
    EXPECT_EQ((unary(OP_OP_NOT, VTP_INT, 0), vm->reg), -1);
    EXPECT_EQ((unary(OP_OP_NOT, VTP_INT, 7), vm->reg), 0);
    EXPECT_EQ((unary(OP_OP_NOT, VTP_INT, -1), vm->reg), 0);
}

struct RealRow {
    uint8_t opcode;
    float left, right, result;
};

TEST_F(Operators, RealArithmeticIsIeeeSinglePrecision) {
    const RealRow rows[] = {
        {OP_OP_PLUS, 1.5f, 2.25f, 3.75f},
        {OP_OP_PLUS, 16777216.0f, 1.0f, 16777216.0f},  // single precision
        {OP_OP_MINUS, 1.0f, 3.5f, -2.5f},
        {OP_OP_TIMES, 1.5f, -4.0f, -6.0f},
        {OP_OP_DIV, 1.0f, 0.0f, inf},
        {OP_OP_DIV, -1.0f, 0.0f, -inf},
        {OP_OP_DIV, 1.0f, 4.0f, 0.25f},
        {OP_OP_TIMES, 3e38f, 10.0f, inf},
    };
    for (const RealRow& r : rows) {
        Outcome o = apply(r.opcode, VTP_REAL, realBits(r.left), realBits(r.right));
        EXPECT_FALSE(o.error);
        EXPECT_EQ(bitsReal(vm->reg), r.result) << opcodeName(r.opcode) << " " << r.left << " " << r.right;
    }
    // 0/0 gives NaN; the test only checks that it is NaN, since NaN never equals itself.
    apply(OP_OP_DIV, VTP_REAL, realBits(0.0f), realBits(0.0f));
    EXPECT_TRUE(std::isnan(bitsReal(vm->reg)));
}

TEST_F(Operators, StringConcatenation) {
    applyStrings(OP_OP_PLUS, "ab", "cd");
    EXPECT_EQ(vm->regString, "abcd");
    applyStrings(OP_OP_PLUS, "", "x");
    EXPECT_EQ(vm->regString, "x");
}

// The type byte is checked per operator: function pointers, void, null and an unknown code such as
// 5 are refused by the comparisons.
TEST_F(Operators, TypesAnOperatorDoesNotSupport) {
    const std::pair<uint8_t, int8_t> rows[] = {
        {OP_OP_NEG, VTP_STRING},    {OP_OP_NEG, VTP_FUNC_PTR},  {OP_OP_PLUS, VTP_FUNC_PTR},
        {OP_OP_PLUS, 0},            {OP_OP_MINUS, VTP_STRING},  {OP_OP_TIMES, VTP_STRING},
        {OP_OP_DIV, VTP_STRING},    {OP_OP_MOD, VTP_REAL},      {OP_OP_MOD, VTP_STRING},
        {OP_OP_NOT, VTP_REAL},      {OP_OP_NOT, VTP_STRING},    {OP_OP_EQUAL, VTP_FUNC_PTR},
        {OP_OP_NOT_EQUAL, 0},       {OP_OP_GREATER, VTP_VOID},  {OP_OP_GREATER_EQUAL, VTP_FUNC_PTR},
        {OP_OP_LESS, VTP_NULL},     {OP_OP_LESS_EQUAL, 5},
    };
    for (auto& [opcode, type] : rows) {
        Outcome o = apply(opcode, type, 1, 2);
        EXPECT_EQ(o.text, "Operator cannot be applied to data type") << opcodeName(opcode) << " " << int(type);
        // The run stops at ip 4, the operator itself: the fifth instruction after two loads, a
        // push and a pop.
        EXPECT_EQ(o.ip, 4);
        // On this error reg still holds the right operand, 2.
        EXPECT_EQ(vm->reg, 2);  // unchanged
    }
}

struct CompareRow {
    int32_t left, right;
    int32_t eq, ne, gt, ge, lt, le;
};

const uint8_t comparisons[] = {OP_OP_EQUAL, OP_OP_NOT_EQUAL, OP_OP_GREATER, OP_OP_GREATER_EQUAL, OP_OP_LESS, OP_OP_LESS_EQUAL};

TEST_F(Operators, IntegerComparisonsAreSigned) {
    // A true result is -1 and a false one is 0. INT_MAX compares greater than INT_MIN, which shows
    // that the comparison is signed.
    const CompareRow rows[] = {
        {5, 5, -1, 0, 0, -1, 0, -1},
        {-1, 1, 0, -1, 0, 0, -1, -1},
        {INT_MAX, INT_MIN, 0, -1, -1, -1, 0, 0},
    };
    for (const CompareRow& r : rows) {
        const int32_t expected[] = {r.eq, r.ne, r.gt, r.ge, r.lt, r.le};
        for (int i = 0; i < 6; ++i) {
            apply(comparisons[i], VTP_INT, r.left, r.right);
            EXPECT_EQ(vm->reg, expected[i]) << opcodeName(comparisons[i]) << " " << r.left << " " << r.right;
        }
    }
}

TEST_F(Operators, RealComparisonsAreOrdered) {
    struct Row {
        float left, right;
        int32_t eq, ne, gt, ge, lt, le;
    };
    // -0 equals 0. A NaN operand makes every comparison false except not-equal. inf is greater
    // than 3e38.
    const Row rows[] = {
        {1.5f, 2.5f, 0, -1, 0, 0, -1, -1},
        {-0.0f, 0.0f, -1, 0, 0, -1, 0, -1},
        {nan, nan, 0, -1, 0, 0, 0, 0},
        {nan, 1.0f, 0, -1, 0, 0, 0, 0},
        {inf, 3e38f, 0, -1, -1, -1, 0, 0},
    };
    for (const Row& r : rows) {
        const int32_t expected[] = {r.eq, r.ne, r.gt, r.ge, r.lt, r.le};
        for (int i = 0; i < 6; ++i) {
            apply(comparisons[i], VTP_REAL, realBits(r.left), realBits(r.right));
            EXPECT_EQ(vm->reg, expected[i]) << opcodeName(comparisons[i]) << " " << r.left << " " << r.right;
        }
    }
}

TEST_F(Operators, StringComparisonsUseUnsignedBytes) {
    struct Row {
        std::string left, right;
        int32_t eq, ne, gt, ge, lt, le;
    };
    // Bytes compare as unsigned values: 0xE9 (233) is above 'z' (122), and 'B' (66) is below 'a'
    // (97).
    const Row rows[] = {
        {"abc", "abc", -1, 0, 0, -1, 0, -1},
        {"abc", "abd", 0, -1, 0, 0, -1, -1},
        {"ab", "abc", 0, -1, 0, 0, -1, -1},  // a proper prefix is smaller
        {"", "", -1, 0, 0, -1, 0, -1},
        {"\xE9", "z", 0, -1, -1, -1, 0, 0},  // byte 0xE9 is above 'z'
        {"B", "a", 0, -1, 0, 0, -1, -1},
    };
    for (const Row& r : rows) {
        const int32_t expected[] = {r.eq, r.ne, r.gt, r.ge, r.lt, r.le};
        for (int i = 0; i < 6; ++i) {
            applyStrings(comparisons[i], r.left, r.right);
            EXPECT_EQ(vm->reg, expected[i]) << opcodeName(comparisons[i]) << " '" << r.left << "' '" << r.right << "'";
        }
    }
}

TEST_F(Operators, ConversionsOfReg) {
    unary(OP_CONV_INT_REAL, 0, 3);
    EXPECT_EQ(bitsReal(vm->reg), 3.0f);
    // 16777217 is 2^24 + 1, which single precision cannot hold, so it becomes 16777216.
    unary(OP_CONV_INT_REAL, 0, 16777217);
    EXPECT_EQ(bitsReal(vm->reg), 16777216.0f);  // rounded to nearest
    unary(OP_CONV_INT_STRING, 0, -42);
    EXPECT_EQ(vm->regString, "-42");
    unary(OP_CONV_INT_STRING, 0, INT_MIN);
    EXPECT_EQ(vm->regString, "-2147483648");

    // The texts have at most six significant digits, with exponent form for large and very small
    // values, as %g formats them.
    const std::pair<float, const char*> texts[] = {
        {1.5f, "1.5"}, {1234567.0f, "1.23457e+06"}, {100000.0f, "100000"}, {0.0001f, "0.0001"},
        {0.00001f, "1e-05"}, {-2.0f, "-2"}, {1.0f / 3.0f, "0.333333"}, {inf, "inf"}};
    for (auto& [value, text] : texts) {
        unary(OP_CONV_REAL_STRING, 0, realBits(value));
        EXPECT_EQ(vm->regString, text);
    }

    // Conversion truncates toward zero. 2147483520 is the largest float below 2^31, and anything
    // outside the INT range, NaN and inf all give INT_MIN.
    const std::pair<float, int32_t> ints[] = {
        {2.9f, 2}, {-2.9f, -2}, {0.0f, 0}, {-2147483648.0f, INT_MIN}, {2147483520.0f, 2147483520},
        {2147483648.0f, INT_MIN}, {3e9f, INT_MIN}, {-3e9f, INT_MIN}, {nan, INT_MIN}, {inf, INT_MIN}};
    for (auto& [value, result] : ints) {
        unary(OP_CONV_REAL_INT, 0, realBits(value));
        EXPECT_EQ(vm->reg, result) << value;
    }
}

// The opcodes ending in 2 convert reg2 and leave reg alone.
TEST_F(Operators, ConversionsOfReg2) {
    struct Row {
        uint8_t opcode;
        int32_t value;
        int32_t reg2;
        const char* text;
    };
    const Row rows[] = {
        {OP_CONV_INT_REAL2, 3, realBits(3.0f), nullptr},
        {OP_CONV_REAL_INT2, realBits(-7.5f), -7, nullptr},
        {OP_CONV_REAL_INT2, realBits(nan), INT_MIN, nullptr},
        {OP_CONV_INT_STRING2, 12, 12, "12"},
        {OP_CONV_REAL_STRING2, realBits(0.5f), realBits(0.5f), "0.5"},
    };
    for (const Row& r : rows) {
        machine(100000, 1000);
        a->intConst(r.value);
        a->op(OP_PUSH, VTP_INT);
        a->intConst(99);
        // The pushed value goes to reg2 and reg holds 99, which lets the test see which register
        // the conversion touched.
        a->op(OP_POP, VTP_INT);
        a->op(r.opcode);
        a->end();
        runToEnd();
        EXPECT_EQ(vm->reg, 99) << opcodeName(r.opcode);  // reg untouched
        EXPECT_EQ(vm->reg2, r.reg2) << opcodeName(r.opcode);
        if (r.text) {
            EXPECT_EQ(vm->reg2String, r.text);
            // The string result goes to reg2String only; regString stays empty.
            EXPECT_EQ(vm->regString, "");
        }
    }
}

}  // namespace

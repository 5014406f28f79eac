// Number text in both directions, and Latin-1 conversion.
#include <gtest/gtest.h>

#include <climits>

#include "base/latin1.h"
#include "base/numbertext.h"

TEST(NumberText, IntToString) {
    EXPECT_EQ(intToString(0), "0");
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(intToString(INT_MIN), "-2147483648");
    EXPECT_EQ(intToString(INT_MAX), "2147483647");
}

TEST(NumberText, StringToInt) {
    struct Case { const char* text; int32_t value; } cases[] = {
        {"42", 42}, {"-17", -17}, {"+5", 5}, {"0", 0},
        {"0x1F", 31}, {"0X10", 16}, {"-0x10", -16}, {"-0X1f", -31},
        {"0xFFFFFFFF", -1}, {"0xFF00FF00", int32_t(0xFF00FF00u)}, {"0x80000000", INT_MIN},
        {"-2147483648", INT_MIN}, {"2147483647", INT_MAX},
        {"12abc", 12}, {"0x1G", 1}, {"7.5", 7}, {"abc", 0}, {"", 0},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(stringToInt(c.text), c.value) << c.text;
}

TEST(NumberText, StringToReal) {
    struct Case { const char* text; float value; } cases[] = {
        {"1.5", 1.5f}, {".25", 0.25f}, {"3", 3.0f}, {"-2.5", -2.5f}, {"1e3", 1000.0f},
        {"2.5x", 2.5f}, {"", 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(stringToReal(c.text), c.value) << c.text;
}

TEST(NumberText, RealToString) {
    struct Case { float value; const char* text; } cases[] = {
        {1.5f, "1.5"}, {100.0f, "100"}, {0.1f, "0.1"}, {3.14159265f, "3.14159"},
        {1234567.0f, "1.23457e+06"}, {0.00001f, "1e-05"}, {-0.5f, "-0.5"}, {0.0f, "0"},
        {123456.0f, "123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(realToString(c.value), c.text) << c.value;
}

TEST(Latin1, RoundTripAndOutsideCharacters) {
    EXPECT_EQ(latin1ToUtf8("caf\xe9"), "caf\xc3\xa9");
    EXPECT_EQ(utf8ToLatin1("caf\xc3\xa9"), "caf\xe9");
    EXPECT_EQ(utf8ToLatin1("\xe2\x82\xac 5"), "? 5");  // the euro sign is not Latin-1
    EXPECT_EQ(utf8ToLatin1("a\xff"), "a?");             // a broken sequence
}

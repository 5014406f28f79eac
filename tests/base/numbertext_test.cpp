// Number text in both directions, and Latin-1 conversion.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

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
        // More than 32 bits of hexadecimal are the largest word, 0xFFFFFFFF.
        {"0x100000000", -1}, {"-0x100000000", 1}, {"0x000000001", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(stringToInt(c.text), c.value) << c.text;
}

TEST(NumberText, StringToReal) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* text; float value; } cases[] = {
        {"1.5", 1.5f}, {".25", 0.25f}, {"3", 3.0f}, {"-2.5", -2.5f}, {"1e3", 1000.0f},
        {"2.5x", 2.5f}, {"", 0.0f}, {"3.1415927", 3.14159274f}, {"1e+06", 1e6f},
        // Beyond the largest single it is infinity, below the smallest 0; the texts the
        // writers give infinities are read back.
        {"340282346638528859811704183484516925440.0", 3.40282347e38f},
        {"1000000000000000000000000000000000000000.0", inf}, {"-1e39", -inf}, {"1e-50", 0.0f},
        {"inf", inf}, {"-inf", -inf},
    };
    for (const auto& c : cases) EXPECT_EQ(stringToReal(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isnan(stringToReal("nan")));
    EXPECT_TRUE(std::signbit(stringToReal("-nan")) && std::isnan(stringToReal("-nan")));
}

// val's rule: a number starts the text, or the text is worth 0. Hexadecimal is the 32-bit
// word stringToInt reads, the same in code, DATA and val.
TEST(NumberText, LeadingNumbers) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* text; float real; } cases[] = {
        {"  -1.5e2xyz", -150.0f}, {"+.25", 0.25f}, {"5.", 5.0f}, {"1e", 1.0f},
        {"1e+", 1.0f}, {"1.5.5", 1.5f}, {"0x10", 16.0f}, {"-0x1F", -31.0f},
        {"0x", 0.0f}, {"\t12", 12.0f},
        {"0xFFFFFFFF", -1.0f}, {"0x80000000", -2147483648.0f}, {"0xFF000000", -16777216.0f},
        {"0x7FFFFFFF", 2147483648.0f}, {"0x100000000", -1.0f}, {"-0xFFFFFFFF", 1.0f},
        {" -0x80000000", -2147483648.0f}, {"0x00000000FF", 255.0f},
        {"Nancy", 0.0f}, {"Info", 0.0f}, {"information", 0.0f}, {"inf", 0.0f},
        {"-infinity", 0.0f}, {"nan", 0.0f}, {".", 0.0f}, {"-", 0.0f}, {"", 0.0f},
        {"123456789", 123456792.0f}, {"16777217", 16777216.0f},
        {"2147483647", 2147483648.0f}, {"-99999999999", -99999999999.0f},
        {"12.9", 12.9f}, {"1e-3", 0.001f}, {"0.00000000000000000000012e25", 1200.0f},
        {"3.5e38", inf}, {"-1e39", -inf}, {"1e99999999999999", inf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leadingReal(c.text), c.real) << c.text;
        // A hexadecimal text is the word stringToInt reads.
        if (std::strstr(c.text, "0x") == c.text) {
            EXPECT_EQ(leadingReal(c.text), float(stringToInt(c.text))) << c.text;
        }
    }
}

TEST(NumberText, RealToString) {
    struct Case { float value; const char* text; } cases[] = {
        {1.5f, "1.5"}, {100.0f, "100"}, {0.1f, "0.1"}, {3.14159265f, "3.14159"},
        {1234567.0f, "1.23457e+06"}, {0.00001f, "1e-05"}, {-0.5f, "-0.5"}, {0.0f, "0"},
        {123456.0f, "123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(realToString(c.value), c.text) << c.value;
}

// The text a constant is put back as reads back to the same single, bit for bit.
TEST(NumberText, RealToExactStringReadsBackAsTheSameSingle) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { float value; const char* text; } cases[] = {
        {3.14159274f, "3.1415927"}, {2.71828175f, "2.7182817"}, {1234567.0f, "1234567"},
        {1.0f / 3, "0.33333334"}, {0.1f, "0.1"}, {1e6f, "1e+06"}, {1e-5f, "1e-05"},
        {3.40282347e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {-0.0f, "-0"}, {inf, "inf"}, {-inf, "-inf"},
        {-nan, "-nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(realToExactString(c.value), c.text) << c.text;
        const float back = stringToReal(realToExactString(c.value));
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.text;
    }
}

TEST(Latin1, RoundTripAndOutsideCharacters) {
    EXPECT_EQ(latin1ToUtf8("caf\xe9"), "caf\xc3\xa9");
    EXPECT_EQ(utf8ToLatin1("caf\xc3\xa9"), "caf\xe9");
    EXPECT_EQ(utf8ToLatin1("\xe2\x82\xac 5"), "? 5");  // the euro sign is not Latin-1
    EXPECT_EQ(utf8ToLatin1("a\xff"), "a?");             // a broken sequence
}

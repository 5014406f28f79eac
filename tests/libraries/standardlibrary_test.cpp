// The standard library through the real plug-in manager and runtime: its registration table,
// maths, strings, random numbers, arguments, array bounds and desktop facts.
#include "libraries/standardlibrary/standardlibrary.h"
#include "platform/systembeep.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Each test gets a fresh library whose program arguments are "first" and "second" and whose clock
// and desktop are fakes. Members initialise in declaration order, so clock exists before lib takes
// it and lib exists before the harness takes its address.
class StandardLibraryTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    StandardLibrary lib{{"first", "second"}, clock};
    LibraryHarness h{{&lib}};

    // The constructor takes only the arguments and the clock, so the fake desktop is attached
    // afterwards; ArgumentsArrayBoundsAndDesktop resets it to test the case with no desktop.
    StandardLibraryTest() { lib.desktop = desktop; }

    // Every call goes to library 0 and must be found and finish without a function error. A
    // failure is reported with the function's name, so one bad row in a table doesn't hide which
    // call it was.
    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(0, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
};

// The table is compared as a whole, so adding, removing or reordering a registration fails here.
TEST_F(StandardLibraryTest, RegistersEveryConstantAndFunctionInOrder) {
    const PluginLibrary& p = *h.manager.libraries[0];
    // Both forms of randomize are registered, one with an integer and one with none, and both are
    // nobrackets.
    const std::vector<std::string> expected = {
        "abs(r)->r", "asc(s)->i", "atn(r)->r", "chr$(i)->s", "cos(r)->r", "exp(r)->r", "int(r)->i",
        "left$(s,i)->s", "len(s)->i", "log(r)->r", "mid$(s,i,i)->s", "pow(r,r)->r", "right$(s,i)->s",
        "rnd()->i", "sgn(r)->i", "sin(r)->r", "sqrt(r)->r", "sqr(r)->r", "str$(r)->s", "val(s)->r",
        "tan(r)->r", "tanh(r)->r", "sind(r)->r", "cosd(r)->r", "tand(r)->r", "atand(r)->r", "atnd(r)->r",
        "atn2(r,r)->r", "atn2d(r,r)->r", "lcase$(s)->s", "ucase$(s)->s", "randomize(i) nobrackets",
        "argcount()->i", "arg(i)->s", "inittimer()", "waittimer(i) timeshare", "synctimer(i)->i",
        "synctimercatchup(i)", "tickcountelapsed(i,i)->i timeshare", "secondselapsed(r,r)->r timeshare",
        "randomize() nobrackets", "sleep(i) timeshare", "beep()", "tickcount()->i", "desktopwidth()->i",
        "desktopheight()->i", "arraymax(i[1])->i",
    };
    EXPECT_EQ(describeFunctions(p), expected);
    // back() is arraymax, the last entry above; its array parameter must be by reference.
    EXPECT_TRUE(p.registeredSpecs.back().params[0].byRef);   // the array is passed by reference

    struct Constant {
        const char* name;
        int32_t basicType;
        int32_t intValue;
        float realValue;
    };
    // true is -1, not 1. The reals are stored as floats, so they are written at float precision.
    const Constant constants[] = {
        {"true", VTP_INT, -1, 0}, {"false", VTP_INT, 0, 0}, {"rnd_max", VTP_INT, 32767, 0},
        {"m_pi", VTP_REAL, 0, 3.14159274f}, {"m_e", VTP_REAL, 0, 2.71828175f},
    };
    EXPECT_EQ(p.constants.size(), std::size(constants));
    for (const Constant& c : constants) {
        compConstant found;
        ASSERT_TRUE(h.manager.findConstant(c.name, found)) << c.name;
        EXPECT_EQ(found.basicType, c.basicType) << c.name;
        if (c.basicType == VTP_INT) EXPECT_EQ(found.intValue, c.intValue) << c.name;
        else EXPECT_EQ(found.realValue, c.realValue) << c.name;
    }
    // These two checks tie the float literals above to the library's M_PI and M_E rounded to
    // float, so the constant comparisons can use exact equality.
    EXPECT_EQ(3.14159274f, float(M_PI));
    EXPECT_EQ(2.71828175f, float(M_E));
}

// Each expected value is computed in double and rounded to float only at the comparison. A result
// passes only if it rounds to that same float.
TEST_F(StandardLibraryTest, RealFunctionsComputeInDoubleAndReturnFloats) {
    struct Row {
        const char* name;
        std::vector<Arg> args;
        double expected;
    };
    // The degree functions' expected values use this factor: for example, sind(30) expects sin(30
    // * rad), near 0.5.
    const double rad = 3.1415926535898 / 180.0;
    const Row rows[] = {
        {"abs", {R(-2.5f)}, 2.5},
        {"atn", {R(1)}, std::atan(1.0)},
        {"cos", {R(0.5f)}, std::cos(0.5)},
        {"exp", {R(2)}, std::pow(2.718281828459, 2.0)},
        {"log", {R(10)}, std::log(10.0)},
        {"pow", {R(2), R(10)}, 1024},
        {"pow", {R(9), R(0.5f)}, 3},
        {"sin", {R(0.5f)}, std::sin(0.5)},
        {"sqrt", {R(2)}, std::sqrt(2.0)},
        {"sqr", {R(2)}, std::sqrt(2.0)},
        {"tan", {R(0.5f)}, std::tan(0.5)},
        {"tanh", {R(0.5f)}, std::tanh(0.5)},
        {"sind", {R(30)}, std::sin(30 * rad)},
        {"cosd", {R(60)}, std::cos(60 * rad)},
        {"tand", {R(45)}, std::tan(45 * rad)},
        {"atand", {R(1)}, std::atan(1.0) / rad},
        {"atnd", {R(1)}, std::atan(1.0) / rad},
        {"atn2", {R(1), R(-1)}, std::atan2(1.0, -1.0)},   // y first
        {"atn2d", {R(-1), R(0)}, -90},
        {"val", {S("  -1.5e2xyz")}, -150},
        {"val", {S("+.25")}, 0.25},
        {"val", {S("0x10")}, 16},
        {"val", {S("abc")}, 0},
        {"val", {S("")}, 0},
    };
    for (const Row& row : rows) {
        CallResult r = call(row.name, row.args);
        // For example, atn2d(-1, 0) is atan2(-1, 0) = -pi/2, which is -90 degrees. val skips
        // leading blanks and stops at the first character that can't continue the number, so "
        // -1.5e2xyz" gives -150, "0x10" is read as hex 16, and text with no number gives 0.
        EXPECT_EQ(r.r, float(row.expected)) << row.name;
    }
    // Domain errors give the C library's values, not function errors.
    EXPECT_TRUE(std::isnan(call("sqrt", {R(-1)}).r));
    // log(0) is minus infinity, not an error.
    EXPECT_EQ(call("log", {R(0)}).r, -std::numeric_limits<float>::infinity());
}

// int rounds down (-1.5 gives -2). Any value that has no int32 result gives INT32_MIN. 2147483520
// is the largest float below 2^31 and still converts exactly. 2^31, NaN and both infinities fall
// outside and give INT32_MIN. sgn of NaN is 0.
TEST_F(StandardLibraryTest, IntAndSgnConvertWithoutUndefinedResults) {
    struct Row {
        const char* name;
        float x;
        int32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {"int", -1.5f, -2}, {"int", 1.5f, 1}, {"int", -0.0f, 0}, {"int", 2147483520.0f, 2147483520},
        {"int", 1e20f, INT32_MIN}, {"int", -1e20f, INT32_MIN}, {"int", 2147483648.0f, INT32_MIN},
        {"int", -2147483648.0f, INT32_MIN}, {"int", nan, INT32_MIN},
        {"int", std::numeric_limits<float>::infinity(), INT32_MIN},
        {"sgn", -0.5f, -1}, {"sgn", 0.0f, 0}, {"sgn", 3.0f, 1}, {"sgn", nan, 0},
    };
    // Each row reports both the function and its argument, so the failing case can be told apart.
    for (const Row& row : rows) EXPECT_EQ(call(row.name, {R(row.x)}).i, row.expected) << row.name << " " << row.x;
}

// chr$ keeps the code modulo 256, so 321 and -191 both give 65, "A"; code 0 (and so 256) gives an
// empty string. mid$ counts from 1, and its window may start before the string: mid$("abc", -2, 5)
// covers positions -2 to 2, of which 1 and 2 exist, giving "ab". The INT32 rows check that start
// plus length past the int32 range still clips correctly. The str$ texts have eight significant
// digits with no trailing zeros, in exponent form below 1e-4 or from 1e8. Case changes leave bytes
// above 127 as they are.
TEST_F(StandardLibraryTest, StringFunctionsKeepToTheirLimits) {
    struct Row {
        const char* name;
        std::vector<Arg> args;
        const char* expected;
    };
    const Row rows[] = {
        {"chr$", {I(65)}, "A"}, {"chr$", {I(321)}, "A"}, {"chr$", {I(0)}, ""}, {"chr$", {I(256)}, ""},
        {"chr$", {I(-191)}, "A"},
        {"left$", {S("abc"), I(0)}, ""}, {"left$", {S("abc"), I(-3)}, ""}, {"left$", {S("abc"), I(2)}, "ab"},
        {"left$", {S("abc"), I(5)}, "abc"}, {"left$", {S(""), I(1)}, ""},
        {"right$", {S("abc"), I(-1)}, ""}, {"right$", {S("abc"), I(2)}, "bc"}, {"right$", {S("abc"), I(9)}, "abc"},
        {"mid$", {S("abc"), I(3), I(1)}, "c"}, {"mid$", {S("abc"), I(4), I(1)}, ""},
        {"mid$", {S("abc"), I(-2), I(5)}, "ab"}, {"mid$", {S("hello"), I(0), I(3)}, "he"},
        {"mid$", {S("hello"), I(4), I(10)}, "lo"}, {"mid$", {S("hello"), I(2), I(0)}, ""},
        {"mid$", {S("hello"), I(2), I(-1)}, ""}, {"mid$", {S(""), I(1), I(1)}, ""},
        {"mid$", {S("hello"), I(INT32_MIN), I(INT32_MAX)}, ""},
        {"mid$", {S("hello"), I(2), I(INT32_MAX)}, "ello"},
        {"str$", {R(1.0f / 3.0f)}, "0.33333334"}, {"str$", {R(2.5f)}, "2.5"}, {"str$", {R(0)}, "0"},
        {"str$", {R(-1e20f)}, "-1e+20"}, {"str$", {R(1.17549435e-38f)}, "1.1754944e-38"},
        {"str$", {R(123456789.0f)}, "1.2345679e+08"}, {"str$", {R(-0.000125f)}, "-0.00012500001"}, {"str$", {R(0.0001f)}, "9.9999997e-05"},
        {"lcase$", {S("Hello, WORLD 9\xC0")}, "hello, world 9\xC0"},
        {"ucase$", {S("Hello, world 9\xE0")}, "HELLO, WORLD 9\xE0"},
    };
    for (const Row& row : rows) EXPECT_EQ(call(row.name, row.args).s, row.expected) << row.name;

    EXPECT_EQ(call("asc", {S("")}).i, 0);
    EXPECT_EQ(call("asc", {S("A")}).i, 65);
    // Bytes are unsigned, so \xFF is 255, not -1.
    EXPECT_EQ(call("asc", {S("\xFF")}).i, 255);   // bytes are unsigned
    EXPECT_EQ(call("len", {S("")}).i, 0);
    // len counts bytes: the single byte \xE9 makes "h\xE9llo" five long.
    EXPECT_EQ(call("len", {S("h\xE9llo")}).i, 5);
}

TEST_F(StandardLibraryTest, NumberTextIgnoresTheProcessLocale) {
    // The toolkit installs the user's numeric locale; a comma-decimal one must change nothing.
    const char* installed = nullptr;
    // The first locale the system has is used. If none is installed, the checks still run under
    // the C locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "C.UTF-8"})
        if ((installed = std::setlocale(LC_NUMERIC, name))) break;
    EXPECT_EQ(call("val", {S("1.5")}).r, 1.5f);
    EXPECT_EQ(call("str$", {R(0.5f)}).s, "0.5");
    // The C locale is put back so that later tests in the process aren't affected.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(StandardLibraryTest, RandomNumbersFollowTheirSeedAcrossRuns) {
    auto draw = [&](int n) {
        std::vector<int32_t> values;
        for (int k = 0; k < n; ++k) values.push_back(call("rnd").i);
        return values;
    };
    // Seed 7 is applied once. The twenty values drawn after reseeding must equal both runs' ten
    // values end to end, which shows the generator's state carries over endProgram and
    // startProgram.
    call("randomize", {I(7)});
    std::vector<int32_t> first = draw(10);
    for (int32_t v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    // A new run goes on with the process's sequence ...
    h.endProgram();
    ASSERT_TRUE(h.startProgram());
    std::vector<int32_t> second = draw(10);
    // ... and the same seed gives the same sequence again.
    call("randomize", {I(7)});
    std::vector<int32_t> again = draw(20);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(again, first);

    // Before any seed the generator is as if seeded with 1: the classic 41, 18467, 6334.
    seedStandardRandom(1);
    EXPECT_EQ(call("rnd").i, 41);
    EXPECT_EQ(call("rnd").i, 18467);
    EXPECT_EQ(call("rnd").i, 6334);

    // With no argument the sequence can't be predicted, so only the 0 to 32767 range of rnd_max is
    // checked.
    call("randomize", {});   // the calendar time: a new sequence, still in range
    int32_t v = call("rnd").i;
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
}

TEST_F(StandardLibraryTest, ArgumentsArrayBoundsAndDesktop) {
    EXPECT_EQ(call("argcount").i, 2);
    EXPECT_EQ(call("arg", {I(0)}).s, "first");
    EXPECT_EQ(call("arg", {I(1)}).s, "second");
    // Indexes past either end of the arguments give an empty string, not an error.
    EXPECT_EQ(call("arg", {I(2)}).s, "");
    EXPECT_EQ(call("arg", {I(-1)}).s, "");
    // arraymax gives the highest index, one less than the element count: 10 elements give 9 and 1
    // element gives 0.
    EXPECT_EQ(call("arraymax", {IA(std::vector<int32_t>(10))}).i, 9);
    EXPECT_EQ(call("arraymax", {IA({5})}).i, 0);
    EXPECT_EQ(call("desktopwidth").i, 1920);
    EXPECT_EQ(call("desktopheight").i, 1080);
    // With no desktop attached, both sizes read 0.
    lib.desktop.reset();
    EXPECT_EQ(call("desktopwidth").i, 0);
    EXPECT_EQ(call("desktopheight").i, 0);
}

TEST_F(StandardLibraryTest, BeepPlaysTheInstalledSoundOnly) {
    call("beep");   // nothing installed: silent
    int beeps = 0;
    // The installed callback counts the beeps. It is cleared again so that later tests stay
    // silent.
    setInformationBeep([&] { ++beeps; });
    call("beep");
    call("beep");
    setInformationBeep(nullptr);
    EXPECT_EQ(beeps, 2);
}

// instance follows the most recently constructed library. Destroying an older one leaves it alone,
// and destroying the current one sets it to null.
TEST(LibraryInstances, ADestructorClearsOnlyItsOwnInstance) {
    auto clock = std::make_shared<FakeClock>();
    auto first = std::make_unique<StandardLibrary>(std::vector<std::string>{}, clock);
    auto second = std::make_unique<StandardLibrary>(std::vector<std::string>{}, clock);
    EXPECT_EQ(StandardLibrary::instance, second.get());
    first.reset();
    EXPECT_EQ(StandardLibrary::instance, second.get());
    second.reset();
    EXPECT_EQ(StandardLibrary::instance, nullptr);
}

}  // namespace

// The library base: the error text a host reads back, the defaults every library keeps,
// and the REAL to INT conversion the libraries share.
#include "libraries/localplugin.h"
#include "tests/libraries/libraryharness.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

class BareLibrary final : public LocalPlugin {
public:
    bool loadResult = true;
    // Two names are registered on one callback, and a void function raises a function error. load
    // returns loadResult so a test can make loading fail.
    bool load(IDLL_Vornic_FunctionRegistry& r, bool) override {
        r.registerFunction("twice", twice, DLL_BASIC_INT);
        // Each addParam follows the registration it belongs to.
        r.addParam(DLL_BASIC_INT);
        r.registerFunction("double", twice, DLL_BASIC_INT);   // a synonym on the same callback
        r.addParam(DLL_BASIC_INT);
        r.registerVoidFunction("fail", fail);
        r.addParam(DLL_BASIC_STRING);
        return loadResult;
    }
    static void twice(IDLL_Vornic_Runtime& rt) { rt.setIntResult(rt.getIntParam(1) * 2); }
    static void fail(IDLL_Vornic_Runtime& rt) { rt.functionError(rt.getStringParam(1)); }
};

TEST(LocalPluginTest, ErrorTextIsCutTo1023Characters) {
    struct Row {
        size_t length;
        int expected;
    };
    // For example, 2000 characters and 1024 characters are both cut to 1023, while 0 gives an
    // empty copy.
    for (Row row : {Row{2000, 1023}, Row{1024, 1023}, Row{1023, 1023}, Row{5, 5}, Row{0, 0}}) {
        BareLibrary lib;
        // The cycling letters make a cut at the wrong place show up in the compared text.
        for (size_t k = 0; k < row.length; ++k) lib.errorText += char('a' + k % 26);
        char buffer[DLL_ERROR_BUFFER_SIZE];
        // The buffer is pre-filled with 'x', so the string comparison only passes if getError
        // writes its terminator right after the copied text.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(lib.getError(buffer), row.expected) << row.length;
        EXPECT_EQ(std::string(buffer), lib.errorText.substr(0, size_t(row.expected))) << row.length;
    }
}

TEST(LocalPluginTest, TheHostSeesTheDefaultsAndTheLoadFailureText) {
    BareLibrary lib;
    // A library that overrides only load still answers start with true, and the other hooks can be
    // called.
    EXPECT_TRUE(lib.start());
    lib.unload();
    lib.end();
    lib.resume();
    lib.delayedResume();
    lib.processIdle();

    BareLibrary broken;
    broken.loadResult = false;
    broken.errorText = "no device";
    PluginManager manager(true);
    EXPECT_FALSE(manager.addLibrary(&broken));
    // When load returns false, the library's own error text appears in the manager's error text.
    EXPECT_NE(manager.errorText.find("no device"), std::string::npos) << manager.errorText;
}

TEST(LocalPluginTest, SynonymsShareTheirCallbackAndFunctionErrorsStopTheProgram) {
    BareLibrary lib;
    LibraryHarness h{{&lib}};
    EXPECT_EQ(h.call(0, "twice", {I(21)}).i, 42);
    EXPECT_EQ(h.call(0, "double", {I(21)}).i, 42);
    CallResult r = h.call(0, "fail", {S("bad argument")});
    EXPECT_TRUE(r.error);
    // The library's message reaches the caller with the "Function error: " prefix.
    EXPECT_EQ(r.errorText, "Function error: bad argument");
}

TEST(LocalPluginTest, TruncationGivesTheIndefiniteIntegerOutOfRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float value;
        int expected;
    };
    // Values are truncated toward zero, so -0.9 gives 0 and -1.5 gives -1. 2147483520 is the
    // largest float below 2^31. Anything from 2^31 up, anything below the INT range, NaN and both
    // infinities give INT_MIN.
    const Row rows[] = {
        {0.0f, 0}, {-0.9f, 0}, {0.9f, 0}, {-1.5f, -1}, {2147483520.0f, 2147483520},
        {-2147483648.0f, INT_MIN}, {2147483648.0f, INT_MIN}, {1e20f, INT_MIN}, {-1e20f, INT_MIN},
        {nan, INT_MIN}, {inf, INT_MIN}, {-inf, INT_MIN},
    };
    for (const Row& row : rows) EXPECT_EQ(truncateToInt(row.value), row.expected) << row.value;
    // With these double arguments, 2147483647.9 is expected to give INT_MAX and -2147483648.9 to
    // give INT_MIN.
    EXPECT_EQ(truncateToInt(2147483647.9), INT_MAX);
    EXPECT_EQ(truncateToInt(-2147483648.9), INT_MIN);
    // A true condition is -1, the value the BASIC programs print for true.
    EXPECT_EQ(truth(true), -1);
    EXPECT_EQ(truth(false), 0);
}

}  // namespace

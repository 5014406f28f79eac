// The platform information and mobile-misc libraries without a window: their registration
// tables, the phone's events as the main window reports them, and where the background
// colour goes.
#include "libraries/mobilemisclibrary/mobilemisclibrary.h"
#include "libraries/platforminfolibrary/platforminfolibrary.h"
#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

#include <array>

namespace {

class MobileMiscLibraryTest : public ::testing::Test {
protected:
    // Each background colour the library sends is kept here as three fractions.
    std::vector<std::array<float, 3>> colours;
    PlatformInfoLibrary platform;
    MobileMiscLibrary misc{[this](float r, float g, float b) { colours.push_back({r, g, b}); }};
    // The platform library is index 0 and the mobile-misc library index 1. call and value always
    // go to index 1.
    LibraryHarness h{{&platform, &misc}};

    CallResult call(const std::string& name, const std::vector<Arg>& args = {}) {
        CallResult r = h.call(1, name, args);
        EXPECT_TRUE(r.found) << name;
        EXPECT_FALSE(r.error) << name << ": " << r.errorText;
        return r;
    }
    int value(const std::string& name) { return call(name).i; }
};

TEST_F(MobileMiscLibraryTest, BothRegisterTheirFunctionsInOrderWithoutFlags) {
    EXPECT_EQ(describeFunctions(*h.manager.libraries[0]),
              (std::vector<std::string>{"platformname$()->s", "platformismobile()->i", "platformisdesktop()->i",
                                        "platformisweb()->i"}));
    EXPECT_EQ(describeFunctions(*h.manager.libraries[1]),
              (std::vector<std::string>{"backgroundcolor(i,i,i)", "wasprogramsuspended()->i", "isnewglcontext()->i",
                                        "glcontextindex()->i"}));
}

TEST_F(MobileMiscLibraryTest, EventsAreTakenOnceAndAProgramStartClearsThem) {
    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(value("wasprogramsuspended"), 0);
    // Repeated suspension reports still count as one event. Reading it returns -1 once and then 0.
    mobileNotifyProgramSuspended(true);
    mobileNotifyProgramSuspended(true);   // still one suspension to report
    EXPECT_EQ(value("wasprogramsuspended"), -1);
    EXPECT_EQ(value("wasprogramsuspended"), 0);
    mobileNotifyProgramSuspended(true);
    // A false report after a true one withdraws the pending suspension.
    mobileNotifyProgramSuspended(false);
    EXPECT_EQ(value("wasprogramsuspended"), 0);

    // After a program start the index is 1. Each true report adds one, so two reports give 3.
    // isnewglcontext reports the change once, while the index stays.
    EXPECT_EQ(value("glcontextindex"), 1);
    mobileNotifyNewGLContext(true);
    mobileNotifyNewGLContext(true);
    EXPECT_EQ(value("glcontextindex"), 3);
    EXPECT_EQ(value("isnewglcontext"), -1);
    EXPECT_EQ(value("isnewglcontext"), 0);
    EXPECT_EQ(value("glcontextindex"), 3);
    mobileNotifyNewGLContext(false);   // counts no context
    EXPECT_EQ(value("glcontextindex"), 3);
    EXPECT_EQ(value("isnewglcontext"), 0);

    mobileNotifyProgramSuspended(true);
    mobileNotifyNewGLContext(true);
    h.endProgram();
    // Events left over from the last run are dropped, and the context index goes back to 1.
    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(value("wasprogramsuspended"), 0);
    EXPECT_EQ(value("isnewglcontext"), 0);
    EXPECT_EQ(value("glcontextindex"), 1);
}

TEST_F(MobileMiscLibraryTest, TheBackgroundColourGoesToTheWindowAsFractions) {
    call("backgroundcolor", {I(255), I(51), I(0)});
    ASSERT_EQ(colours.size(), 1u);
    // Each component is divided by 255, so 255 becomes 1.0 and 51 becomes 0.2.
    EXPECT_FLOAT_EQ(colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(colours[0][1], 0.2f);
    EXPECT_FLOAT_EQ(colours[0][2], 0.0f);

    // No window to colour: nothing happens.
    MobileMiscLibrary alone(nullptr);
    LibraryHarness bare{{&alone}};
    // With a null callback the call only has to finish without error.
    EXPECT_FALSE(bare.call(0, "backgroundcolor", {I(1), I(2), I(3)}).error);
}

}  // namespace

// The desktop standard library: no arguments, the real clock, and GLFW's primary screen.
#include "libraries/standardlibrary/standardlibrarywindows.h"
#include "tests/libraries/libraryharness.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(StandardLibraryWindowsTest, ANewProgramSeesNoArgumentsAndTheRealClock) {
    StandardLibraryWindows lib(nullptr, {});
    EXPECT_EQ(StandardLibrary::instance, &lib);
    EXPECT_EQ(StandardLibraryWindows::instance, &lib);
    LibraryHarness h{{&lib}};
    ASSERT_TRUE(h.startProgram());
    EXPECT_EQ(h.call(0, "argcount", {}).i, 0);
    EXPECT_EQ(h.call(0, "arg", {I(0)}).s, "");
    int32_t before = h.call(0, "tickcount", {}).i;
    EXPECT_GE(before, 0);
    EXPECT_LT(before, 1000);

    // The primary screen under a display (the test X server's), 0 without one.
    int width = h.call(0, "desktopwidth", {}).i, height = h.call(0, "desktopheight", {}).i;
    if (std::getenv("DISPLAY")) {
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    } else {
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
}

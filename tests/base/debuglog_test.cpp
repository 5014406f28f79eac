// Debug-log lines and their sink.
#include <gtest/gtest.h>

#include "base/debuglog.h"

// Joining what the sink receives shows that each line arrives with its own trailing newline and
// that only the error line gets the prefix.
TEST(DebugLog, LinesEndWithBreakAndErrorsArePrefixed) {
    std::string captured;
    setDebugSink([&](const std::string& line) { captured += line; });
    debugOutput("Loading charset");
    debugOutputError("Bad shader");
    setDebugSink(nullptr);
    EXPECT_EQ(captured, "Loading charset\nERROR: Bad shader\n");
}

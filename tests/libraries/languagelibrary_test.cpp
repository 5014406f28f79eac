// The language library's registration table; its lookups run as BASIC scripts.
#include "libraries/languagelibrary/languagelibrary.h"

#include "tests/libraries/libraryharness.h"
#include "tests/libraries/specdescription.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageLibrary, RegistersItsLookupsWithoutFlags) {
    LanguageLibrary lib(nullptr);
    LibraryHarness h{{&lib}};
    lib.vm = h.vm.get();
    EXPECT_EQ(describeFunctions(*h.manager.libraries[0]),
              (std::vector<std::string>{"getcodeblockbyname(s)->i", "getfunctionbyname(s)->ref",
                                        "getfunctionbyname(s,i)->ref"}));
    // A machine without a program has no function to find and only the main block.
    EXPECT_EQ(h.call(0, "getfunctionbyname", {S("f")}).i, 0);
    EXPECT_EQ(h.call(0, "getfunctionbyname", {S("f"), I(1)}).errorText,
              "Function error: Invalid code block index");
}

}  // namespace

// docs/functions.md against the libraries' registrations: the committed page is what the
// generator writes, and every function has exactly one meaning line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/libraries/functionreference.h"

namespace {

// Reads the whole file in binary mode so the committed page's line endings are compared byte for
// byte; a file that cannot be opened gives an empty string, which then fails the comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the problems list is checked here; the page itself is discarded and is compared in the next
// test.
TEST(FunctionReference, EveryFunctionHasOneMeaningAndNoMeaningIsLeftOver) {
    std::vector<std::string> problems;
    functionReference(VORNIC_SOURCE_DIR, problems);
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << "add or remove the line in the library's meanings.txt:" << all;
}

TEST(FunctionReference, TheCommittedPageIsTheGeneratedOne) {
    std::vector<std::string> problems;
    const std::string generated = functionReference(VORNIC_SOURCE_DIR, problems);
    const std::string committed = readFile(std::string(VORNIC_SOURCE_DIR) + "/docs/functions.md");
    if (committed == generated) return;
    std::istringstream a(committed), b(generated);
    std::string lineA, lineB;
    int line = 1;
    for (;; ++line) {
        const bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
        if (!moreA) lineA = "(the end)";
        if (!moreB) lineB = "(the end)";
        if (!moreA || !moreB || lineA != lineB) break;
    }
    ADD_FAILURE() << "docs/functions.md differs from the libraries' registrations at line " << line
                  << ":\n  committed: " << lineA << "\n  generated: " << lineB
                  << "\nRegenerate it from the checkout with: " << regenerateCommand;
}

}  // namespace

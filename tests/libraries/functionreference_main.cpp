// vornic-function-reference: writes the function reference (docs/functions.md) to standard
// output from the built-in libraries' registrations and the meanings in the checkout.
//
// usage: vornic-function-reference SOURCE_DIR > docs/functions.md
//   exit 0 written, 1 a meaning is missing or left over (each named on standard error), 64 usage
#include <cstdio>

#include "tests/libraries/functionreference.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vornic-function-reference SOURCE_DIR > docs/functions.md\n");
        return 64;
    }
    std::vector<std::string> problems;
    const std::string page = functionReference(argv[1], problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!problems.empty()) return 1;
    std::fputs(page.c_str(), stdout);
    return 0;
}

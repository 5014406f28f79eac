// The function reference, docs/functions.md: every constant and function the built-in
// libraries register, as their load registers them, with the one-line meanings kept beside
// each library in libraries/<folder>/meanings.txt.
#pragma once

#include <string>
#include <vector>

// The whole page. sourceDir is the checkout, where the meanings are read; each function name
// without a meaning line, each meaning line naming no function, and each meaning file that
// cannot be read is added to problems as one sentence.
std::string functionReference(const std::string& sourceDir, std::vector<std::string>& problems);

// The names each library on the page registers, in plug-in index order, as they are written:
// its constants, then its functions (an overloaded name once). For the test that holds the
// page's libraries to those the IDE registers.
struct RegisteredNames {
    std::vector<std::string> constants, functions;
};
std::vector<RegisteredNames> documentedLibraryNames();

// What to run to write the page again, for failure messages.
extern const char* const regenerateCommand;

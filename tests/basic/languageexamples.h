// The examples of the language page, docs/language.md. Every fenced block is BASIC unless its
// fence names another language: "```" or "```basic" is a program run through vornic-run,
// "```basic window" a program that needs the output window, "```basic NAME.inc" a file that
// lies beside every program while it runs, and "```sh" or "```text" is no program. Any other
// fence ("``` basic", "```BASIC", "```basic windows") is one the tests cannot place: a problem.
#pragma once

#include <string>
#include <vector>

struct LanguageExample {
    enum Kind { Program, Window, File, OtherLanguage };
    Kind kind = Program;
    std::string fileName;   // a File's name
    std::string source;     // the block's lines, each ended by a line end
    int line = 0;           // the page's line of the block's first source line
};

struct LanguagePageBlocks {
    std::vector<LanguageExample> examples;   // in page order, other languages' blocks too
    std::vector<std::string> problems;       // "language.md:LINE: ..." for each fence not placed
};

// The page's blocks; a page that cannot be read is a problem.
LanguagePageBlocks readLanguagePage(const std::string& pagePath);

// The page's examples of one kind, in page order.
std::vector<LanguageExample> languageExamples(const std::string& pagePath, LanguageExample::Kind kind);

// The text after marker on the line ("' expect: 3" after "' expect:" is "3"), without one
// leading space; false when the line has no marker.
bool textAfter(const std::string& line, const std::string& marker, std::string& text);

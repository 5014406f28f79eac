// The examples of the language page, docs/language.md: every fenced block whose info string
// starts with "basic". A block "```basic" is a program run through vornic-run; "```basic window"
// a program that needs the output window; "```basic NAME.inc" a file that lies beside every
// program while it runs.
#pragma once

#include <string>
#include <vector>

struct LanguageExample {
    enum Kind { Program, Window, File };
    Kind kind = Program;
    std::string fileName;   // a File's name
    std::string source;     // the block's lines, each ended by a line end
    int line = 0;           // the page's line of the block's first source line
};

// The page's examples in page order; empty when the page cannot be read.
std::vector<LanguageExample> readLanguageExamples(const std::string& pagePath);

// The text after marker on the line ("' expect: 3" after "' expect:" is "3"), without one
// leading space; false when the line has no marker.
bool textAfter(const std::string& line, const std::string& marker, std::string& text);

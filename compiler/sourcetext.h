// How a source file's bytes become the engine's Latin-1 lines, the same for disk files and
// editor tabs: UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark skipped),
// else the bytes taken as Latin-1; lines end in LF, CR LF or a lone CR.
#pragma once

#include <string>
#include <vector>

bool isValidUtf8(const std::string& bytes);

// The file's text as Latin-1; characters outside Latin-1 become '?'.
std::string decodeSourceText(const std::string& bytes);

// One entry per line, without line ends; text ending in a line end yields a final empty line,
// and empty text one empty line (as an editor shows them).
std::vector<std::string> splitSourceLines(const std::string& text);

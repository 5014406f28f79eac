// The engine's byte strings are Latin-1; text from outside (UTF-8) is converted at the edge.
#pragma once

#include <string>

std::string latin1ToUtf8(const std::string& latin1);
std::string utf8ToLatin1(const std::string& utf8);  // characters outside Latin-1 become '?'

// Latin-1 and UTF-8 conversions: the same rules as the file system's names use.
#include "base/latin1.h"

#include "platform/linuxfiles.h"

std::string latin1ToUtf8(const std::string& latin1) { return platform::osName(latin1); }

std::string utf8ToLatin1(const std::string& utf8) { return platform::fromOsName(utf8); }

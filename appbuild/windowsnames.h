// The names a Windows file system holds as they are: an installer run there drops or changes
// any other (a '"' vanishes, a trailing dot goes, "CON" opens a device), so the program would
// not find its file under the name it uses.
#pragma once

#include <QString>

// A name that Windows takes as one file in the program's folder (so also one word of the
// installer script): no folder, none of Windows' reserved characters, a base name of its own.
bool isWindowsFileName(const QString& name);
// Why Windows cannot hold name (one part of a path) as it is, as the end of a sentence
// ("a Windows name may not hold '\"'"); empty when it can.
QString whyWindowsCannotHold(const QString& name);
// The same for each part of a path with '/' separators: the first part's reason.
QString whyWindowsCannotHoldPath(const QString& path);

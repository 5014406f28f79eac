// The user's special folders. Linux has no all-users Documents folder: the personal one
// stands in for it.
#pragma once

#include <string>

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;

std::string specialFolderPath(int csidl);  // "" when unknown
std::string documentsFolder(bool common);

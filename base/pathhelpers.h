// Path helpers and the file key: one canonical text for a file path, used wherever the
// system must recognise one file under different spellings (includes, breakpoints, tabs).
#pragma once

#include <string>
#include <vector>

bool fileExists(const std::string& path);   // can be opened for reading
std::string currentDirectory();
std::string environmentVariable(const std::string& name);  // exact name, else any case; "" when unset

// Absolute form relative to the current folder; lexical, so the file need not exist and
// symbolic links are not followed. Backslashes count as separators, so paths written on
// Windows name the same file.
std::string fullPath(const std::string& path);

// Appends the separator '/' unless the path is empty or already ends in '/' or '\'.
std::string withTrailingBackslash(const std::string& path);

// ASCII capitals lowered and every backslash turned into '/'; other bytes unchanged.
std::string lowerCaseFilename(const std::string& path);

// The file key: the lower-cased full path relative to the current folder, with one "../"
// for every folder of the current folder that the path does not share.
std::string relativeToCurrentDirectory(const std::string& path);

// The real path on disk that a file key (or any path) names, matching each part exactly
// first, else case-insensitively. Use it whenever a key must be opened.
std::string resolveExistingPath(const std::string& path);
// The same for relative below folder, which is taken as it is written: case is matched only
// in relative's parts.
std::string resolveExistingPathBelow(const std::string& folder, const std::string& relative);
// Every real path on disk that relative names so below folder (twin folders differing only in
// case each count), the exact spelling first; empty when there is none.
std::vector<std::string> resolveExistingPathsBelow(const std::string& folder, const std::string& relative);

// Linux path rules and folder creation for the sandbox: '/' separators, exact name
// comparison, symbolic links followed to where they really lead.
#pragma once

#include "platform/ipathroutines.h"

class LinuxPathRoutines final : public IPathRoutines {
public:
    // Leading backslashes are dropped (such a path stays relative), every other one becomes '/'.
    std::string normaliseSeparators(std::string path) override;
    bool isRelativePath(std::string path) override;  // absolute only with a leading '/'
    char separator() override { return '/'; }
    // Byte for byte: on a case-sensitive file system "Game" and "game" are two folders.
    bool namesEqual(std::string a, std::string b) override { return a == b; }
    // Compares the real paths: the path itself when it exists, else its deepest existing
    // ancestor, followed by the parts still to be created. A dangling link is never inside.
    bool placedInside(std::string path, std::string root) override;
};

class LinuxPathCreationRoutines final : public IPathCreationRoutines {
public:
    bool folderExists(std::string path) override;
    void createFolder(std::string path) override;
};

// The platform's path rules and folder creation as the sandbox sees them (separators, relative
// paths, name comparison, where links lead, creating folders).
#pragma once

#include <string>

class IPathRoutines {
public:
    virtual std::string normaliseSeparators(std::string path) = 0;
    virtual bool isRelativePath(std::string path) = 0;
    virtual char separator() = 0;
    virtual bool namesEqual(std::string a, std::string b) = 0;
    // True when the file system, following its links, places path inside root. Both are
    // full paths with "." and ".." already folded away from path; routines without links
    // answer true.
    virtual bool placedInside(std::string path, std::string root) = 0;

protected:
    ~IPathRoutines() = default;
};

class IPathCreationRoutines {
public:
    virtual bool folderExists(std::string path) = 0;
    virtual void createFolder(std::string path) = 0;  // failures are only logged

protected:
    ~IPathCreationRoutines() = default;
};

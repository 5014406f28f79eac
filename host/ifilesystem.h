// The sandboxed file system as programs' libraries see it: every path resolves below the
// sandbox folder or is refused; the caller owns the streams it gets.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

class IReadOnlyFileSystem {
public:
    virtual std::unique_ptr<std::istream> openForInput(std::string path) = 0;  // null with the error set
    virtual std::string getError() = 0;

protected:
    ~IReadOnlyFileSystem() = default;
};

class IFileSystem : public IReadOnlyFileSystem {
public:
    // Creates missing folders and replaces an existing file; null with the error set.
    virtual std::unique_ptr<std::ostream> openForOutput(std::string path) = 0;

protected:
    ~IFileSystem() = default;
};

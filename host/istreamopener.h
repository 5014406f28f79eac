// Opening a resolved path as a binary stream; the caller owns what it gets.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

class IReadOnlyStreamOpener {
public:
    virtual std::unique_ptr<std::istream> GetInputStream(std::string path) = 0;  // null on failure

protected:
    ~IReadOnlyStreamOpener() = default;
};

class IStreamOpener : public IReadOnlyStreamOpener {
public:
    virtual std::unique_ptr<std::ostream> GetOutputStream(std::string path) = 0;  // null on failure

protected:
    ~IStreamOpener() = default;
};

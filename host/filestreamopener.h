// Opens resolved paths as binary file streams (regular files only), logging each attempt.
#pragma once

#include "host/istreamopener.h"

class FileStreamOpener final : public IStreamOpener {
public:
    std::unique_ptr<std::istream> GetInputStream(std::string path) override;
    std::unique_ptr<std::ostream> GetOutputStream(std::string path) override;  // truncates
};

// A provider of source files by name: the editor tabs, or the disk.
#pragma once

#include <string>

#include "compiler/isourcefile.h"

class ISourceFileServer {
public:
    virtual ~ISourceFileServer() = default;
    // The file, or nullptr when this provider cannot supply the name.
    virtual ISourceFile* openSourceFile(const std::string& name) = 0;
};

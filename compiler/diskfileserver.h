// The disk as a provider of source files, opened by file key.
#pragma once

#include "compiler/isourcefileserver.h"

class DiskFileServer : public ISourceFileServer {
public:
    // Keys are lower-cased identities: the file is found case-insensitively on disk, and the
    // opened file keeps the name it was asked for.
    ISourceFile* openSourceFile(const std::string& name) override;
};

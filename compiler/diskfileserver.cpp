// Opening source files from disk.
#include "compiler/diskfileserver.h"

#include "base/pathhelpers.h"
#include "compiler/diskfile.h"

// An empty key gives nullptr. Otherwise the file is opened under the key as given, from the path
// found on disk.
ISourceFile* DiskFileServer::openSourceFile(const std::string& name) {
    if (name.empty()) return nullptr;
    return DiskFile::open(name, resolveExistingPath(name));
}

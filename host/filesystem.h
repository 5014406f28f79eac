// The sandboxed file system: resolves a program's path below the sandbox folder, then opens it.
#pragma once

#include "host/filepathresolver.h"
#include "host/ifilesystem.h"
#include "host/istreamopener.h"
#include "platform/ipathroutines.h"
#include "vm/haserrorstate.h"

#include <memory>

// HasErrorState holds the error of the last open call, and getError forwards IFileSystem's query
// to it.
class FileSystem : public HasErrorState, public IFileSystem {
public:
    // The resolver decides which paths are allowed and the stream opener opens them. The folder
    // creator is used only when opening for output.
    FileSystem(std::shared_ptr<FilePathResolver> resolver, std::shared_ptr<IStreamOpener> streamOpener,
               std::shared_ptr<IPathCreationRoutines> folderCreator);

    std::unique_ptr<std::istream> openForInput(std::string path) override;
    std::unique_ptr<std::ostream> openForOutput(std::string path) override;
    std::string getError() override { return HasErrorState::getError(); }

    std::shared_ptr<FilePathResolver> resolver;
    std::shared_ptr<IStreamOpener> streamOpener;
    std::shared_ptr<IPathCreationRoutines> folderCreator;

private:
    // Runs the resolver and takes over its error on refusal, so callers only ever ask this object.
    bool resolveOrTakeError(const std::string& path, std::string& resolved,
                            std::shared_ptr<IPathCreationRoutines> creator);
};

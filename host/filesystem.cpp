// Opening sandboxed paths; a refused path takes over the resolver's error.
#include "host/filesystem.h"

#include "base/latin1.h"

FileSystem::FileSystem(std::shared_ptr<FilePathResolver> resolver,
                       std::shared_ptr<IStreamOpener> streamOpener,
                       std::shared_ptr<IPathCreationRoutines> folderCreator)
    : resolver(std::move(resolver)), streamOpener(std::move(streamOpener)),
      folderCreator(std::move(folderCreator)) {}

// On refusal, the resolver's flag and text are copied here so that getError on this object
// explains why. On success this object's error is left untouched.
bool FileSystem::resolveOrTakeError(const std::string& path, std::string& resolved,
                                    std::shared_ptr<IPathCreationRoutines> creator) {
    if (resolver->resolve(path, resolved, std::move(creator))) return true;
    error = resolver->error;
    errorText = resolver->errorText;
    return false;
}

std::unique_ptr<std::istream> FileSystem::openForInput(std::string path) {
    // Cleared first so that an error from an earlier call does not outlive a successful open.
    error = false;
    std::string resolved;
    // No creator is passed, so reading never makes folders.
    if (!resolveOrTakeError(path, resolved, nullptr)) return nullptr;
    std::unique_ptr<std::istream> stream = streamOpener->GetInputStream(resolved);
    if (!stream) setError("Failed to open " + utf8ToLatin1(resolved) + " for input");
    return stream;
}

std::unique_ptr<std::ostream> FileSystem::openForOutput(std::string path) {
    error = false;
    std::string resolved;
    // With folderCreator, each missing folder along the full path is made before opening. For
    // example, root /home/u/box and path out/a.txt check /home, /home/u, /home/u/box and
    // /home/u/box/out in turn.
    if (!resolveOrTakeError(path, resolved, folderCreator)) return nullptr;
    std::unique_ptr<std::ostream> stream = streamOpener->GetOutputStream(resolved);
    if (!stream) setError("Failed to open " + utf8ToLatin1(resolved) + " for output");
    return stream;
}

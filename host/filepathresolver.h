// Turns a program's path into a full path below the sandbox folder, or refuses it.
#pragma once

#include "platform/ipathroutines.h"
#include "vm/haserrorstate.h"

#include <memory>
#include <string>

class FilePathResolver : public HasErrorState {
public:
    FilePathResolver(std::shared_ptr<IPathRoutines> pathRoutines, std::string root);

    // path is the program's own name (Latin-1), each character above 127 taken as its UTF-8
    // form. True when it lies inside the root; resolvedPath gets the folded full path in the
    // file system's bytes either way, but must only be used on success. With a creator,
    // missing folders on the way are made. The error text shows the paths as Latin-1.
    virtual bool resolve(std::string path, std::string& resolvedPath,
                         std::shared_ptr<IPathCreationRoutines> creator);

    std::shared_ptr<IPathRoutines> pathRoutines;
    // The file system's bytes, as the folder is named on disk; assigned by the IDE whenever
    // the program folder changes.
    std::string root;
};

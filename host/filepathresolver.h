// Turns a program's path into a full path below the sandbox folder, or refuses it.
#pragma once

#include "platform/ipathroutines.h"
#include "vm/haserrorstate.h"

#include <memory>
#include <string>

class FilePathResolver : public HasErrorState {
public:
    FilePathResolver(std::shared_ptr<IPathRoutines> pathRoutines, std::string root);

    // True when path lies inside the root; resolvedPath gets the folded full path either way,
    // but must only be used on success. With a creator, missing folders on the way are made.
    virtual bool resolve(std::string path, std::string& resolvedPath,
                         std::shared_ptr<IPathCreationRoutines> creator);

    std::shared_ptr<IPathRoutines> pathRoutines;
    std::string root;  // assigned by the IDE whenever the program folder changes
};

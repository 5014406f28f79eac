// A folder of the user's alone beside a file, for a tool to write that file's new version in
// (the key tool's new store): "." + the file's name + ".new-XXXXXX", locked while it is in use;
// and the ones a run cut short left (the IDE killed while the tool ran), removed by the next.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ToolFolder {
public:
    // Makes the folder beside the file, mode 0700, and holds its lock for as long as this lives.
    explicit ToolFolder(const std::string& besideFile);
    // The folder goes with whatever the tool wrote in it (no link followed), then its lock.
    ~ToolFolder();
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    // "" when none could be made, error() then saying why (an errno).
    const std::string& path() const { return madePath; }
    int error() const { return madeError; }

private:
    std::string madePath;
    int lockFd = -1;
    int madeError = 0;
};

// Removes every folder of that form in folder that a run cut short left: the user's own, mode
// 0700, its lock free (no run uses it), holding nothing, or the file it is named for alone, a
// regular file (no link is followed). Anything else there is left as it is. Answers the paths
// of the folders removed.
std::vector<std::string> removeLeftToolFolders(const std::string& folder);

}  // namespace platform

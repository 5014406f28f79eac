// Programs started on their own: not the IDE's children, in a session of their own, with the
// signals of a fresh process; a browser or a built program goes on when the IDE ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts the program file (a path) with the arguments (the first being the program's name as
// it sees it) and the process's environment, in the folder (empty: the current one). Answers 0
// once it runs, or the errno of the step that failed (the folder, the program, a fork).
int startOnItsOwn(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder);

}  // namespace platform

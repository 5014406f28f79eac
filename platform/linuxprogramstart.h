// Whether a program can be started by this user, answered before it is started as its exec
// would answer it.
#pragma once

#include <string>

namespace platform {

// 0 when the file at osPath can be executed by this user; else the error its exec would give:
// ENOENT or ENOTDIR where nothing is there, EACCES where it may not be executed, EISDIR for a
// folder (which exec refuses as EACCES).
int whyNotExecutable(const std::string& osPath);

// The system's text for an error number ("Permission denied").
std::string systemReason(int error);

}  // namespace platform

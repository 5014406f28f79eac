// The signals of a program the IDE starts, as a fresh process has them: nothing the IDE
// catches, ignores or blocks reaches it.
#pragma once

#include <string>

namespace platform {

// In a child before exec: every signal back to its default action, then none blocked. A program
// would otherwise keep what the IDE ignores (SIGXFSZ, and SIGPIPE, which Qt ignores) and what
// its thread blocks, and until its exec would run the IDE's own handlers. Async-signal-safe.
void restoreDefaultSignals();
// The actions alone, the mask left as it is.
void restoreDefaultSignalActions();

// The system's name for a signal's effect ("Killed", "Terminated").
std::string signalName(int signal);

}  // namespace platform

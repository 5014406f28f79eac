// SIGTERM, SIGHUP and SIGINT (a kill, the session ending or the terminal closing, Ctrl+C in the
// terminal) as bytes on a pipe: a signal handler can safely do little more, and an event loop
// can watch the pipe.
#pragma once

namespace platform {

// Installs the handlers once; answers the pipe's read end (the same on every call), or -1
// when no pipe could be made: the signals then keep their default, ending the process. A
// signal the process was started with ignored (nohup, a script's background job) stays
// ignored. In a child forked from the process, until its exec, the signals end the child
// instead.
int watchQuitSignals();
// Takes whatever has arrived on the read end, without waiting; true when something had.
bool takeQuitSignals(int readEnd);

}  // namespace platform

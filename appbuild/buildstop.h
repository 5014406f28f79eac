// A build told to stop because the IDE is quitting: its own steps (copying, writing, patching)
// look between their chunks and end it as a failed build, within a moment even in the middle
// of a large file. Each build has its flag; a build's thread finds it without it being handed
// down (the steps also run outside any build, and then never stop).
#pragma once

#include <atomic>

// The message a stopped build fails with.
extern const char* const buildStoppedText;  // "The build was stopped: Vornic Mobile was asked to quit"

// While it lives, the build steps of this thread follow the flag.
class BuildStopScope {
public:
    explicit BuildStopScope(const std::atomic<bool>& stopRequested);
    ~BuildStopScope();
    BuildStopScope(const BuildStopScope&) = delete;
    BuildStopScope& operator=(const BuildStopScope&) = delete;

private:
    const std::atomic<bool>* previous;
};

// Whether the build on this thread has been told to stop (false outside a build).
bool buildStopRequested();
// Throws buildStoppedText as a std::runtime_error when it has: between steps.
void stopIfBuildStopped();

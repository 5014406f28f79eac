// The running build's stop flag, per thread.
#include "appbuild/buildstop.h"

#include <stdexcept>

const char* const buildStoppedText = "The build was stopped: Vornic Mobile was asked to quit";

namespace {

thread_local const std::atomic<bool>* currentStop = nullptr;

}  // namespace

// The previous flag is kept so that scopes nest: the destructor puts back the outer build's flag,
// or null outside any build.
BuildStopScope::BuildStopScope(const std::atomic<bool>& stopRequested) : previous(currentStop) {
    currentStop = &stopRequested;
}

BuildStopScope::~BuildStopScope() { currentStop = previous; }

// With no scope on this thread the pointer is null, so the steps never stop there.
bool buildStopRequested() { return currentStop && currentStop->load(); }

void stopIfBuildStopped() {
    if (buildStopRequested()) throw std::runtime_error(buildStoppedText);
}

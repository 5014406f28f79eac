// The runner's library table: the libraries that need no window, at their plug-in indexes.
#include "tests/runner/runnerlibraries.h"

#include "libraries/standardlibrary/standardlibrary.h"
#include "libraries/triglibrary/triglibrary.h"
#include "platform/linuxclock.h"
#include "tests/runner/capturelibrary.h"

namespace {

constexpr int LIBRARY_COUNT = 13;

template <typename T>
RunnerLibrary own(T* library) {
    return RunnerLibrary(library, [](IDLL_Vornic_Plugin* plugin) { delete static_cast<T*>(plugin); });
}

// One row per library that needs no window, as libraries/CMakeLists.txt lists them, and the
// capture library in the text I/O library's place. No output window and no desktop: the
// standard library's screen functions answer 0.
const struct {
    int index;
    RunnerLibrary (*make)();
} LIBRARIES[] = {
    {0, [] { return own(new StandardLibrary({}, std::make_shared<LinuxClock>())); }},
    {1, [] { return own(new TrigLibrary); }},
    {2, [] { return own(new CaptureLibrary); }},
};

}  // namespace

std::vector<RunnerLibrary> makeRunnerLibraries() {
    std::vector<RunnerLibrary> libraries;
    for (int i = 0; i < LIBRARY_COUNT; ++i) libraries.push_back(own(new EmptyLibrary));
    for (const auto& row : LIBRARIES) libraries[size_t(row.index)] = row.make();
    return libraries;
}
